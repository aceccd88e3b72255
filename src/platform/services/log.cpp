/*
 * Turns each message into one tagged line and sends it to stderr, a file and a bounded history,
 * all under one mutex. Write prints first, then lets EnsureFile open or switch the file, then
 * stores the line. The target path is worked out again on every write, so a changed data folder
 * takes effect at the next line. Helpers that run with the mutex held must not call the public Log
 * functions, because the mutex is not recursive.
 */
#include "platform/services/log.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/services/paths.hpp"

namespace magnetar {
namespace fs = std::filesystem;

namespace {

struct LogState {
    std::mutex mutex;
    std::deque<std::string> recent;
    std::optional<fs::path> chosenFile;  // set by SetFile; otherwise the data folder's log
    fs::path openPath;                   // the file `file` was opened from (or tried)
    std::FILE* file = nullptr;
    bool quiet = false;
};

// Never destroyed: other statics may still log while the program shuts down.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

void Remember(LogState& s, std::string line) {
    // Makes room before adding, so the history never holds more than kRecentLines.
    if (s.recent.size() >= Log::kRecentLines) s.recent.pop_front();
    s.recent.push_back(std::move(line));
}

void ToStderr(const LogState& s, const std::string& line) {
    if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

std::FILE* OpenRotated(const fs::path& target) {
    std::error_code ec;
    // On an error such as a missing file, file_size returns the largest possible value, so the
    // size test alone would pass; checking ec afterwards prevents a pointless rename.
    if (fs::file_size(target, ec) > Log::kRotateBytes && !ec) {
        fs::path old = target;
        old += ".old";
        // An earlier .old file is replaced, so one previous log is kept at most. If the rename
        // fails, logging carries on at the end of the large file.
        fs::rename(target, old, ec);
    }
    return std::fopen(target.c_str(), "a");
}

// Called with the mutex held. Reopens when the target changed (SetFile / SetDataFolder).
std::FILE* EnsureFile(LogState& s) {
    const fs::path target = s.chosenFile ? *s.chosenFile : CurrentDataFolder() / "magnetar.log";
    // This also returns the null file of a target that failed to open, so it is not retried on
    // every line; a new path or SetFile leads to another attempt.
    if (target == s.openPath) return s.file;
    if (s.file) std::fclose(s.file);
    s.openPath = target;
    s.file = OpenRotated(target);
    if (!s.file) {
        // Reported once per target: the history and stderr still carry every line.
        std::string line = "[warn] cannot open log file " + target.string() + ": " +
                           std::strerror(errno);
        // Stored directly because Log::Warn would lock the mutex that is already held.
        Remember(s, line);
        ToStderr(s, line);
    }
    return s.file;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void Write(const char* level, std::string_view message) {
    std::string line = std::string("[") + level + "] ";
    line.append(message);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    ToStderr(s, line);
    // If the open fails here, its warning enters the history ahead of this line, although on
    // stderr it comes after.
    if (std::FILE* f = EnsureFile(s)) {
        std::fprintf(f, "%s %s\n", Timestamp().c_str(), line.c_str());
        std::fflush(f);
    }
    Remember(s, std::move(line));
}

}  // namespace

void Log::Info(std::string_view message) { Write("info", message); }
void Log::Warn(std::string_view message) { Write("warn", message); }
void Log::Error(std::string_view message) { Write("error", message); }

void Log::SetFile(const fs::path& file) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.openPath.clear();  // so a target that failed before is tried again
    if (file.empty()) {
        s.chosenFile.reset();
    } else {
        s.chosenFile = file;
    }
}

void Log::SetQuiet(bool quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

std::vector<std::string> Log::Recent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return {s.recent.begin(), s.recent.end()};
}

void Log::ClearRecent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.recent.clear();
}

bool Log::RecentContains(std::string_view text) {
    // Recent returns a copy, so the mutex is not held during the search.
    for (const std::string& line : Recent()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace magnetar
