// Where the game keeps its files, and small file helpers that report failure instead of throwing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace magnetar {

/// Picks the data folder without touching the disk: the override if given (made absolute),
/// else `<xdgDataHome>/magnetar` when that is an absolute path, else
/// `<home>/.local/share/magnetar`, else `./magnetar-data`. Null, empty or relative
/// environment values are ignored, as the XDG base-directory rules ask.
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& overrideDir,
                                        const char* xdgDataHome, const char* home);

/// Resolves the data folder from $XDG_DATA_HOME / $HOME and creates it. Never throws; when the
/// folder cannot be created the path is still returned and later writes report the failure.
std::filesystem::path DataFolder(const std::optional<std::filesystem::path>& overrideDir);

/// Re-points the process-wide data folder (e.g. from --data-dir) and creates it.
void SetDataFolder(const std::filesystem::path& folder);

/// The process-wide data folder; resolved with DataFolder(std::nullopt) on first use.
/// The reference stays valid until the next SetDataFolder call.
const std::filesystem::path& CurrentDataFolder();

/// True when `file` names an existing regular file.
bool FileExists(const std::filesystem::path& file);

/// Creates `file` empty (truncating it if present). False on failure.
bool CreateEmptyFile(const std::filesystem::path& file);

/// The whole contents of `file`, or nullopt when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

/// Deletes `file`. True when no file is left behind (deleting a missing file succeeds).
bool RemoveFile(const std::filesystem::path& file);

/// Writes `contents` to `file` and fsyncs it before returning. Not atomic on its own; see
/// WriteFileDurably. On failure returns false and, if `error` is given, says why.
bool WriteFileSynced(const std::filesystem::path& file, std::string_view contents,
                     std::string* error = nullptr);

/// Fsyncs a folder so renames inside it survive a power cut.
bool SyncDirectory(const std::filesystem::path& folder);

/// Replaces `file` atomically: writes `<file>.tmp`, fsyncs it, renames it over `file` and
/// fsyncs the folder. After a crash `file` holds either the old or the new contents.
bool WriteFileDurably(const std::filesystem::path& file, std::string_view contents,
                      std::string* error = nullptr);

}  // namespace magnetar
