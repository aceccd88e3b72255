// Stored integer settings by text key, written durably on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace magnetar {

/// Integers stored by text key in one JSON file, {"version":1,"values":{..},"checksum":".."}.
/// Every change is on disk when the call returns (temp file, fsync, rename, folder fsync).
/// The previous good file is kept as `<file>.bak`; a damaged file falls back to it and the
/// fallback is logged with Log::Error. A damaged file is moved aside to `<file>.damaged`.
/// Use from one thread.
class Settings {
public:
    /// Opens (or starts) the settings stored in `file`; the folder is created on first write.
    explicit Settings(std::filesystem::path file);

    /// The stored value or `defaultValue` when absent. A value stored by SetInt64 beyond the
    /// int range reads saturated to INT_MIN / INT_MAX.
    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);
    /// For totals that may pass 2^31.
    std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue) const;
    /// Stores and writes at once. Keys must be valid UTF-8 text; others are refused and logged.
    /// A failed write is logged (once until a write succeeds); the value is kept in memory.
    void SetInt64(std::string_view key, std::int64_t value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::size_t Count() const { return values_.size(); }
    const std::filesystem::path& File() const { return file_; }

    /// The process-wide settings, `<CurrentDataFolder()>/settings.json` unless OpenCurrent
    /// chose another file. The returned object lives for the whole program; OpenCurrent and a
    /// changed data folder re-point it in place, so held references stay valid.
    static Settings& Current();
    /// Re-points Current() at `file` (tests, --data-dir) and returns it.
    static Settings& OpenCurrent(const std::filesystem::path& file);

private:
    using Values = std::map<std::string, std::int64_t, std::less<>>;
    void Load();
    bool Save();
    bool KeepBackup() const;

    std::filesystem::path file_;
    Values values_;
    bool mainIsGood_ = false;   // the main file on disk is one we read or wrote successfully
    bool saveFailing_ = false;  // the last write failed; logged once until one succeeds
};

/// FNV-1a, 64-bit: the checksum over the canonical values text of a settings file.
std::uint64_t Fnv1a64(std::string_view text);

}  // namespace magnetar
