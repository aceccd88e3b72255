// Game-facing analytics: set-up and mission events appended as JSON lines in the data folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace magnetar {

/// Process-wide, thread-safe. Each event is one JSON line such as
/// {"event":"mission_started","mission":3,"params":{"levelStart":3},"session":"<uuid>","t":<unix s>}
/// appended and flushed at once. Write failures are logged once and never thrown.
class Analytics {
public:
    using Params = std::map<std::string, int>;

    /// Records a "setup" line; the game calls it at every scene load. The first call (or the first
    /// event, whichever comes first) starts the session: one identifier for the whole run.
    static void Initialize();
    static void MissionStarted(int missionNumber, const Params& params = {});
    /// Completed/failed lines carry the number of the last started mission when there is one.
    static void MissionCompleted(const Params& params = {});
    static void MissionFailed(const Params& params = {});

    /// Writes to `file` from now on; an empty path goes back to
    /// `<CurrentDataFolder()>/analytics.jsonl`, which follows SetDataFolder.
    static void SetFile(const std::filesystem::path& file);
    /// This run's session identifier (empty before Initialize).
    static std::string Session();
};

}  // namespace magnetar
