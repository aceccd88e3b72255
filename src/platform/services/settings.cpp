/*
 * Keeps a map of integers in memory and mirrors it to a JSON file on each change. The constructor
 * calls Load, which takes the main file if it parses and passes its checksum, else the .bak copy,
 * else starts empty. Setters and deletes change values_ first and then call Save, which writes a
 * temp file, keeps the current main file as the backup and renames the temp file into place.
 * mainIsGood_ ties the two halves together: until a main file has been read or written
 * successfully, Save leaves the backup alone. Current and OpenCurrent share one heap-allocated
 * slot for the process-wide object.
 */
#include "platform/services/settings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"

namespace magnetar {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

enum class FileState { Missing, Damaged, Good };

struct ReadResult {
    FileState state = FileState::Missing;
    std::map<std::string, std::int64_t, std::less<>> values;
    std::string problem;  // why a damaged file was refused
};

// Hashes the compact dump of the parsed values, so the file's own spacing doesn't count, and json
// objects keep their keys sorted, so reader and writer hash the same text. The buffer holds 16 hex
// digits plus the terminator.
std::string ChecksumText(const json& values) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(Fnv1a64(values.dump())));
    return text;
}

ReadResult Damaged(std::string problem) {
    ReadResult r;
    r.state = FileState::Damaged;
    r.problem = std::move(problem);
    return r;
}

ReadResult ParseSettings(const std::string& text) {
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Damaged("is not valid JSON (truncated or garbage)");
    if (!doc.is_object()) return Damaged("is not a JSON object");
    const auto version = doc.find("version");
    if (version == doc.end() || *version != kFormatVersion) return Damaged("has an unknown version");
    const auto values = doc.find("values");
    const auto checksum = doc.find("checksum");
    if (values == doc.end() || !values->is_object()) return Damaged("has no values object");
    if (checksum == doc.end() || !checksum->is_string()) return Damaged("has no checksum");
    if (*checksum != ChecksumText(*values)) return Damaged("fails its checksum");
    ReadResult r;
    for (const auto& [key, value] : values->items()) {
        if (!value.is_number_integer()) return Damaged("holds a non-integer value for '" + key + "'");
        // The parser stores non-negative integers as unsigned. 9223372036854775807 passes, while
        // 9223372036854775808 is refused here, as converting it to int64 would turn it negative.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
            return Damaged("holds an out-of-range value for '" + key + "'");
        }
        r.values.emplace(key, value.get<std::int64_t>());
    }
    r.state = FileState::Good;
    return r;
}

ReadResult ReadSettingsFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) return Damaged("cannot be read");
    return ParseSettings(*text);
}

std::string SerializeSettings(const std::map<std::string, std::int64_t, std::less<>>& values) {
    json object = json::object();
    for (const auto& [key, value] : values) object[key] = value;
    json doc = {{"version", kFormatVersion}, {"values", object}, {"checksum", ChecksumText(object)}};
    return doc.dump(1) + "\n";
}

// Runs the serializer that Save uses: dump throws on invalid UTF-8. Such a key must not reach
// values_, where it would make later saves throw.
bool IsValidKey(std::string_view key) {
    try {
        (void)json(std::string(key)).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Keeps a damaged file for inspection instead of letting the next write erase it.
void MoveAside(const fs::path& file) {
    std::error_code ec;
    // Replaces an earlier .damaged file, so just the latest one is kept; a failed rename is
    // ignored.
    fs::rename(file, WithSuffix(file, ".damaged"), ec);
}

struct CurrentSlot {
    std::unique_ptr<Settings> settings;
    bool chosenFile = false;  // OpenCurrent was called; stop following the data folder
};

CurrentSlot& Slot() {
    static CurrentSlot* slot = new CurrentSlot;  // never destroyed: usable during shutdown
    return *slot;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Bytes are taken as unsigned so that those from 0x80 up are not sign-extended before the XOR,
    // which would change the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

Settings::Settings(fs::path file) : file_(std::move(file)) { Load(); }

void Settings::Load() {
    const ReadResult main = ReadSettingsFile(file_);
    if (main.state == FileState::Good) {
        values_ = main.values;
        mainIsGood_ = true;
        return;
    }
    const fs::path backupFile = WithSuffix(file_, ".bak");
    const ReadResult backup = ReadSettingsFile(backupFile);
    if (main.state == FileState::Missing && backup.state == FileState::Missing) return;  // first run

    const std::string mainProblem =
        main.state == FileState::Missing ? std::string("is missing") : main.problem;
    // Must come before Save below, whose rename would otherwise replace the damaged file.
    if (main.state == FileState::Damaged) MoveAside(file_);
    if (backup.state == FileState::Good) {
        values_ = backup.values;
        Log::Error("settings: " + file_.string() + " " + mainProblem + "; restored " +
                   std::to_string(values_.size()) + " values from " + backupFile.string());
        // mainIsGood_ is still false here, so Save skips KeepBackup and the good .bak stays as it
        // is.
        Save();  // the restored copy becomes the main file again
        return;
    }
    const std::string backupProblem =
        backup.state == FileState::Missing ? std::string("is missing") : backup.problem;
    Log::Error("settings: " + file_.string() + " " + mainProblem + " and its backup " +
               backupFile.string() + " " + backupProblem + "; starting with no stored values");
}

// Builds the new backup under a staging name and renames it over .bak, so that .bak is at each
// moment either the old or the new complete copy. Linking straight to .bak would fail once that
// file exists.
bool Settings::KeepBackup() const {
    const fs::path backupFile = WithSuffix(file_, ".bak");
    const fs::path staging = WithSuffix(file_, ".bak.tmp");
    ::unlink(staging.c_str());  // a crash may have left one behind
    // A hard link costs no copy: the main file is only ever replaced by rename, never rewritten.
    if (::link(file_.c_str(), staging.c_str()) != 0) {
        const std::optional<std::string> text = ReadWholeFile(file_);
        if (!text || !WriteFileSynced(staging, *text)) return false;
    }
    return ::rename(staging.c_str(), backupFile.c_str()) == 0;
}

bool Settings::Save() {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const fs::path temp = WithSuffix(file_, ".tmp");
    std::string error;
    bool ok = WriteFileSynced(temp, SerializeSettings(values_), &error);
    // The backup is made after the new text is written and before the rename, while file_ still
    // holds the previous values. If it fails, the save goes on with just a warning.
    if (ok && mainIsGood_ && FileExists(file_) && !KeepBackup()) {
        Log::Warn("settings: could not keep a backup of " + file_.string());
    }
    if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) {
        error = "cannot rename " + temp.string() + ": " + std::strerror(errno);
        ok = false;
    }
    // The main file has not been replaced on this path, so it still holds the last saved values,
    // while values_ keeps the new ones.
    if (!ok) {
        ::unlink(temp.c_str());
        if (!saveFailing_) Log::Error("settings: not saved: " + error);
        saveFailing_ = true;
        return false;
    }
    SyncDirectory(file_.parent_path());
    mainIsGood_ = true;
    saveFailing_ = false;
    return true;
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Clamping avoids a wrapped result: a stored 3000000000 reads as 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(it->second, INT_MIN, INT_MAX));
}

void Settings::SetInt(std::string_view key, int value) { SetInt64(key, value); }

std::int64_t Settings::GetInt64(std::string_view key, std::int64_t defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::SetInt64(std::string_view key, std::int64_t value) {
    if (!IsValidKey(key)) {
        Log::Error("settings: refused a key that is not valid UTF-8 text");
        return;
    }
    const auto it = values_.find(key);
    // After a failed write the value may be in memory alone, so setting it again, even unchanged,
    // tries another save.
    if (it != values_.end() && it->second == value && !saveFailing_) return;  // already on disk
    values_.insert_or_assign(std::string(key), value);
    Save();
}

bool Settings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Save();
}

void Settings::DeleteAll() {
    // With mainIsGood_ false, even an empty map is written, which puts a valid main file in place.
    if (values_.empty() && !saveFailing_ && mainIsGood_) return;
    values_.clear();
    Save();
}

Settings& Settings::Current() {
    CurrentSlot& slot = Slot();
    // Worked out on each call so that a changed data folder is noticed; assigning into the
    // existing object keeps its address.
    const fs::path wanted = CurrentDataFolder() / "settings.json";
    if (!slot.settings) {
        slot.settings = std::make_unique<Settings>(wanted);
    } else if (!slot.chosenFile && slot.settings->File() != wanted) {
        *slot.settings = Settings(wanted);  // --data-dir arrived after first use
    }
    return *slot.settings;
}

Settings& Settings::OpenCurrent(const fs::path& file) {
    CurrentSlot& slot = Slot();
    slot.chosenFile = true;
    if (slot.settings) {
        *slot.settings = Settings(file);
    } else {
        slot.settings = std::make_unique<Settings>(file);
    }
    return *slot.settings;
}

}  // namespace magnetar
