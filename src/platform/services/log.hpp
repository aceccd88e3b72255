// Leveled log lines to stderr, to <data folder>/magnetar.log and to a short in-memory history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace magnetar {

/// Process-wide log. Thread-safe. Each line is written as "[level] message"; the file copy
/// also carries a UTC timestamp and is flushed at once so a crash loses nothing.
class Log {
public:
    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);

    /// Sends the file copy to `file` (opened lazily, appended to). An empty path goes back to
    /// the default, `<CurrentDataFolder()>/magnetar.log`, which follows SetDataFolder.
    static void SetFile(const std::filesystem::path& file);
    /// Quiet keeps stderr silent (tests); the file and the history still get every line.
    static void SetQuiet(bool quiet);

    /// The last kRecentLines lines, oldest first, e.g. "[error] settings: ...".
    static std::vector<std::string> Recent();
    static void ClearRecent();
    /// True when some recent line contains `text`.
    static bool RecentContains(std::string_view text);

    static constexpr std::size_t kRecentLines = 64;
    /// A log file larger than this at open is moved to `<file>.old` so it cannot grow forever.
    static constexpr std::uintmax_t kRotateBytes = 1u << 20;
};

}  // namespace magnetar
