#include "platform/services/analytics.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "platform/services/random.hpp"

namespace magnetar {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct AnalyticsState {
    std::mutex mutex;
    bool initialized = false;
    std::string session;
    std::optional<int> mission;          // last started, for completed/failed lines
    std::optional<fs::path> chosenFile;  // set by SetFile; otherwise the data folder's file
    fs::path openPath;
    std::FILE* file = nullptr;
    bool failureReported = false;
};

AnalyticsState& State() {
    static auto* state = new AnalyticsState;  // never destroyed: events may come at shutdown
    return *state;
}

void ReportOnce(AnalyticsState& s, const std::string& what) {
    if (s.failureReported) return;
    s.failureReported = true;
    Log::Error("analytics: " + what + ": " + std::strerror(errno) + "; events are not recorded");
}

// With the mutex held. A failed open is retried at the next event (events are rare).
std::FILE* EnsureFile(AnalyticsState& s) {
    const fs::path target = s.chosenFile ? *s.chosenFile : CurrentDataFolder() / "analytics.jsonl";
    if (target == s.openPath && s.file) return s.file;
    if (s.file) std::fclose(s.file);
    s.openPath = target;
    s.file = std::fopen(target.c_str(), "a");
    if (!s.file) ReportOnce(s, "cannot open " + target.string());
    return s.file;
}

void Append(AnalyticsState& s, json line) {
    line["session"] = s.session;
    line["t"] = static_cast<std::int64_t>(std::time(nullptr));
    // Parameter names come from game code; bad UTF-8 is replaced rather than thrown.
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::FILE* f = EnsureFile(s);
    if (!f) return;
    if (std::fputs(text.c_str(), f) < 0 || std::fflush(f) != 0) {
        ReportOnce(s, "cannot write " + s.openPath.string());
        std::clearerr(f);
    }
}

void StartSession(AnalyticsState& s) {
    if (s.initialized) return;
    s.initialized = true;
    // Its own entropy-seeded source: a --seed run must still get a unique session, and the
    // game's random sequence must not shift because analytics drew from it.
    s.session = Random().Uuid();
    Append(s, {{"event", "setup"}});
}

// `started` is set for a mission start; other events repeat the last started mission.
void Event(const char* name, std::optional<int> started, const Analytics::Params& params) {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    StartSession(s);
    if (started) s.mission = started;
    json line = {{"event", name}, {"params", params}};
    if (s.mission) line["mission"] = *s.mission;
    Append(s, std::move(line));
}

}  // namespace

void Analytics::Initialize() {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.initialized) {
        Append(s, {{"event", "setup"}});
        return;
    }
    StartSession(s);
}

void Analytics::MissionStarted(int missionNumber, const Params& params) {
    Event("mission_started", missionNumber, params);
}

void Analytics::MissionCompleted(const Params& params) {
    Event("mission_completed", std::nullopt, params);
}

void Analytics::MissionFailed(const Params& params) {
    Event("mission_failed", std::nullopt, params);
}

void Analytics::SetFile(const fs::path& file) {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.openPath.clear();
    s.failureReported = false;
    if (file.empty()) {
        s.chosenFile.reset();
    } else {
        s.chosenFile = file;
    }
}

std::string Analytics::Session() {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    return s.session;
}

}  // namespace magnetar
