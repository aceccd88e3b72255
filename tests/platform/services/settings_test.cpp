/*
 * Checks that stored settings survive reopening, odd keys, failed writes, damaged files and a
 * killed process. Most tests write through one Settings object and open another on the same path,
 * so what they see has come from disk. The damage tests rely on a main file and a backup that hold
 * different values, which shows which copy was loaded. Log messages are part of the result: a
 * fallback must be reported, and a normal start must stay silent.
 */
#include "platform/services/settings.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "temp_dir.hpp"

namespace magnetar {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearRecent(); }
    testing::TempDir dir;
    // Must stay below dir, because members are initialised in declaration order and this one uses
    // it.
    fs::path file = dir / "settings.json";
};

// A missing or empty file counts as not JSON, since parsing an empty string fails.
bool ParsesAsJson(const fs::path& path) {
    return !json::parse(ReadWholeFile(path).value_or(""), nullptr, false).is_discarded();
}

TEST_F(SettingsTest, ValuesSurviveReopening) {
    {
        Settings s(file);
        EXPECT_EQ(s.GetInt("coins", 7), 7);
        s.SetInt("coins", 120);
        s.SetInt("level", -3);
        s.SetInt64("totalMarbles", 5'000'000'000);
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
    }
    Settings s(file);
    EXPECT_EQ(s.GetInt("coins", 0), 120);
    EXPECT_EQ(s.GetInt("level", 0), -3);
    EXPECT_EQ(s.GetInt64("totalMarbles", 0), 5'000'000'000);
    EXPECT_EQ(s.GetInt("totalMarbles", 0), INT_MAX) << "a 64-bit total read as int saturates";
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(s.Count(), 3u);

    s.DeleteAll();
    // Opened while s is still alive, so the deletion must already be on disk and not wait for the
    // destructor.
    EXPECT_EQ(Settings(file).Count(), 0u);
    EXPECT_FALSE(Log::RecentContains("settings:"));
}

TEST_F(SettingsTest, KeysWithOddCharactersRoundTrip) {
    // Covers keys that need JSON escaping, an embedded zero kept by its explicit length of 8, and
    // "version" and "checksum", which must not collide with the file's own fields of those names.
    const std::string keys[] = {
        "", "with space", "quote\"inside", "back\\slash", "new\nline\ttab", "ünïcödé 漢字 🎲",
        std::string("nul\0byte", 8), std::string(2000, 'k'), "{\"looks\":\"like json\"}",
        "../../etc/passwd", "version", "checksum",
    };
    {
        Settings s(file);
        int i = 0;
        for (const std::string& key : keys) s.SetInt(key, ++i);
    }
    Settings s(file);
    ASSERT_EQ(s.Count(), std::size(keys));
    int i = 0;
    for (const std::string& key : keys) EXPECT_EQ(s.GetInt(key, 0), ++i) << key;
}

TEST_F(SettingsTest, KeyThatIsNotTextIsRefusedAndLogged) {
    Settings s(file);
    s.SetInt("good", 1);
    s.SetInt("\xff\xfe bad", 2);
    EXPECT_FALSE(s.HasKey("\xff\xfe bad"));
    EXPECT_TRUE(Log::RecentContains("[error] settings: refused a key"));
    EXPECT_EQ(Settings(file).GetInt("good", 0), 1);
}

TEST_F(SettingsTest, FailedWriteIsLoggedOnceAndValueKeptInMemory) {
    ASSERT_TRUE(CreateEmptyFile(dir / "plainfile"));
    Settings s(dir / "plainfile" / "settings.json");  // its folder can never be created
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    EXPECT_EQ(s.GetInt("a", 0), 1);
    int errors = 0;
    for (const auto& line : Log::Recent()) errors += line.find("settings: not saved") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// Main file holds {a:3,b:2}; its backup holds the previous good state {a:1,b:2}.
void WriteTwoGenerations(const fs::path& file) {
    Settings s(file);
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    // Changing a last is what separates the copies: reading 3 means the main file was used,
    // reading 1 means the backup was.
    s.SetInt("a", 3);
}

// Builds a file whose version and checksum are right for the given values, so that a rejection can
// come only from the values themselves. The checksum is the FNV-1a hash of the dumped values as 16
// zero-padded hex digits, hence 17 characters with the terminator.
std::string ValidFileWith(const json& values) {
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx",
                  static_cast<unsigned long long>(Fnv1a64(values.dump())));
    return json{{"version", 1}, {"values", values}, {"checksum", sum}}.dump();
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

// Each entry harms the main file and leaves the backup alone, so the same expected result fits
// every case.
const Damage kDamages[] = {
    {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    {"zero length", [](const fs::path& f) { fs::resize_file(f, 0); }},
    {"garbage", [](const fs::path& f) { WriteFileDurably(f, "\x01\x02 not settings \xff"); }},
    {"checksum mismatch",
     [](const fs::path& f) {
         json doc = json::parse(*ReadWholeFile(f));
         doc["values"]["a"] = 999;  // edited without updating the checksum
         WriteFileDurably(f, doc.dump());
     }},
    {"non-integer value", [](const fs::path& f) { WriteFileDurably(f, ValidFileWith(json::object({{"a", "x"}}))); }},
    {"future version",
     [](const fs::path& f) {
         json doc = json::parse(*ReadWholeFile(f));
         // The values and their checksum still match, so the version alone must cause the refusal.
         doc["version"] = 2;
         WriteFileDurably(f, doc.dump());
     }},
    {"deleted", [](const fs::path& f) { fs::remove(f); }},
};

TEST_F(SettingsTest, DamagedFileFallsBackToBackupAndLogs) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // A new folder for each case keeps backups and set-aside files of an earlier case from
        // affecting the next.
        testing::TempDir caseDir;
        const fs::path f = caseDir / "settings.json";
        WriteTwoGenerations(f);
        damage.apply(f);
        Log::ClearRecent();

        Settings restored(f);
        EXPECT_EQ(restored.GetInt("a", -1), 1);
        EXPECT_EQ(restored.GetInt("b", -1), 2);
        EXPECT_TRUE(Log::RecentContains("[error] settings: " + f.string()));
        // The two values are a and b from the backup.
        EXPECT_TRUE(Log::RecentContains("restored 2 values"));

        // The restored copy was written back: the next start is clean and sees the same values.
        Log::ClearRecent();
        Settings again(f);
        EXPECT_EQ(again.GetInt("a", -1), 1);
        EXPECT_FALSE(Log::RecentContains("settings:"));
    }
}

TEST_F(SettingsTest, DamagedFileIsKeptAsideForInspection) {
    WriteTwoGenerations(file);
    WriteFileDurably(file, "garbage");
    Settings restored(file);
    EXPECT_EQ(ReadWholeFile(dir / "settings.json.damaged"), "garbage");
}

TEST_F(SettingsTest, BothCopiesDamagedStartsEmptyAndLogs) {
    WriteTwoGenerations(file);
    WriteFileDurably(file, "{\"version\":1,");
    WriteFileDurably(dir / "settings.json.bak", "nonsense");

    Settings s(file);
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_TRUE(Log::RecentContains("its backup"));
    EXPECT_TRUE(Log::RecentContains("starting with no stored values"));

    s.SetInt("fresh", 5);
    // The second write means a good state exists before the latest one, ready to take the place of
    // the bad backup.
    s.SetInt("fresh", 6);
    EXPECT_EQ(Settings(file).GetInt("fresh", 0), 6);
    EXPECT_TRUE(ParsesAsJson(dir / "settings.json.bak")) << "the bad backup was replaced";
}

TEST_F(SettingsTest, FirstRunIsQuiet) {
    Settings s(file);
    EXPECT_EQ(s.Count(), 0u);
    // With no backup either, a missing file is an ordinary first start; the "deleted" case above
    // has a backup and must log.
    EXPECT_TRUE(Log::Recent().empty());
}

TEST_F(SettingsTest, OpenCurrentRepointsInPlace) {
    Settings& current = Settings::OpenCurrent(dir / "one.json");
    current.SetInt("x", 11);
    Settings& other = Settings::OpenCurrent(dir / "two.json");
    EXPECT_EQ(&other, &current) << "held references stay valid";
    EXPECT_FALSE(Settings::Current().HasKey("x"));
    // Going back to the first path finds x again, so switching files neither lost the value nor
    // carried it into the other file.
    EXPECT_EQ(Settings::OpenCurrent(dir / "one.json").GetInt("x", 0), 11);
}

// The child writes keys in a loop and reports each finished write through a pipe; it is
// killed mid-loop. Every reported value must be found afterwards, without any fallback.
TEST_F(SettingsTest, ValuesReportedBeforeSigkillSurvive) {
    std::map<std::string, int> reported;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // From here on this is the child, which leaves the loop only by being killed or
            // through _exit, so it never returns into the test runner.
            Settings s(file);
            for (int i = 0;; ++i) {
                s.SetInt("r" + std::to_string(round) + "/k" + std::to_string(i), i * 7 + round);
                // Written after the numbered key, so a stored last of i implies that key i was
                // stored before it.
                s.SetInt("last", i);
                // Sent once both calls have returned; a number in the pipe is therefore a claim
                // that its values are saved.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // Runs from 5 to 68 reports over the eight rounds, so the kill lands at different points.
        // The parent has closed its write end, so its reads stop once the child is dead.
        const int killAfter = 5 + round * 9;
        int last = -1, i = 0;
        while (last < killAfter && ::read(fds[0], &i, sizeof i) == sizeof i) last = i;
        ::kill(pid, SIGKILL);
        while (::read(fds[0], &i, sizeof i) == sizeof i) last = i;  // reports sent before death
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Confirms the child died from the signal and did not stop on its own after a failed pipe
        // write.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        for (int k = 0; k <= last; ++k) {
            // Entries accumulate over the rounds, so keys from earlier kills are checked again. In
            // round 2, key 3 must hold 3 * 7 + 2 = 23.
            reported["r" + std::to_string(round) + "/k" + std::to_string(k)] = k * 7 + round;
        }
        Log::ClearRecent();
        Settings s(file);
        EXPECT_FALSE(Log::RecentContains("settings:")) << "main file was torn in round " << round;
        EXPECT_TRUE(ParsesAsJson(file));
        // May exceed the last report, because the child can save a value and die before reporting
        // it.
        EXPECT_GE(s.GetInt("last", -1), last);
        for (const auto& [key, value] : reported) ASSERT_EQ(s.GetInt(key, -1), value) << key;
    }
}

}  // namespace
}  // namespace magnetar
