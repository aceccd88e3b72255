/*
 * Checks haptics and analytics through their static interfaces, judging them by recorded plays,
 * the log history and the lines an event file ends up with. The haptics backend, the analytics
 * file and the log history are shared by the whole process, so a test installs what it needs first
 * and clears the log before counting messages in it. The analytics tests send events to a file in
 * a temporary folder, then read it back as one JSON value per line.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "platform/services/analytics.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "temp_dir.hpp"

namespace magnetar {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

TEST(Haptics, WithoutDeviceIsUnsupportedAndSaysSoOnce) {
    Haptics::SetBackend(std::make_unique<NullHaptics>());
    Log::ClearRecent();
    EXPECT_FALSE(Haptics::Supported());
    Haptics::Play(HapticPreset::HeavyImpact);
    Haptics::Play(HapticPreset::Success);
    ASSERT_EQ(Log::Recent().size(), 1u);
    EXPECT_TRUE(Log::RecentContains("haptics: no rumble device"));
}

TEST(Haptics, RecordingBackendStampsByClockOrCounter) {
    auto counted = std::make_unique<RecordingHaptics>();
    // Keeps a plain pointer because ownership moves into Haptics on the next line; it may be read
    // only while that backend stays installed.
    const RecordingHaptics* record = counted.get();
    Haptics::SetBackend(std::move(counted));
    EXPECT_TRUE(Haptics::Supported());
    Haptics::Play(HapticPreset::LightImpact);
    Haptics::Play(HapticPreset::Failure);
    ASSERT_EQ(record->Played().size(), 2u);
    EXPECT_EQ(record->Played()[1].preset, HapticPreset::Failure);
    // Without a clock the stamp is a play counter from zero, so the second play carries 1.0.
    EXPECT_EQ(record->Played()[1].stamp, 1.0);

    double now = 2.5;
    // The lambda captures now by reference, so changing the variable moves the clock: the second
    // play is stamped 4.0, not 2.5.
    RecordingHaptics clocked([&] { return now; });
    clocked.Play(HapticPreset::MediumImpact);
    now = 4.0;
    clocked.Play(HapticPreset::Success);
    EXPECT_EQ(clocked.Played()[1].stamp, 4.0);

    Haptics::SetBackend(nullptr);
    EXPECT_FALSE(Haptics::Supported()) << "nullptr goes back to the no-device backend";
}

// A missing file yields no lines, and a line that is not JSON becomes a discarded value instead of
// an exception, so callers can assert on both.
std::vector<json> ReadLines(const fs::path& file) {
    std::vector<json> lines;
    std::istringstream text(ReadWholeFile(file).value_or(""));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(json::parse(line, nullptr, false));
    }
    return lines;
}

TEST(Analytics, EventsAreJsonLinesWithSessionAndTime) {
    testing::TempDir dir;
    const fs::path file = dir / "analytics.jsonl";
    Analytics::SetFile(file);
    const auto before = static_cast<std::int64_t>(std::time(nullptr));

    Analytics::Initialize();
    Analytics::Initialize();
    Analytics::MissionStarted(3, {{"levelStart", 3}});
    Analytics::MissionCompleted({{"coins", 12}, {"marbles", 40}});
    Analytics::MissionFailed({});

    const auto after = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 5u) << "a setup line for each call, as at every scene load";
    EXPECT_EQ(lines[0]["event"], "setup");
    EXPECT_EQ(lines[1]["event"], "setup");
    EXPECT_EQ(lines[0]["session"], lines[1]["session"]) << "one session for the whole run";
    // Drops the two setup lines, leaving three mission events. Only the first was given number 3,
    // so the mission check below also proves that the later events inherit it.
    lines.erase(lines.begin(), lines.begin() + 2);
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (const json& line : lines) {
        ASSERT_FALSE(line.is_discarded());
        EXPECT_EQ(line["session"], Analytics::Session());
        EXPECT_TRUE(std::regex_match(line["session"].get<std::string>(), uuid));
        EXPECT_GE(line["t"].get<std::int64_t>(), before);
        EXPECT_LE(line["t"].get<std::int64_t>(), after);
        EXPECT_EQ(line["mission"], 3);
    }
    EXPECT_EQ(lines[0]["event"], "mission_started");
    EXPECT_EQ(lines[0]["params"], json({{"levelStart", 3}}));
    EXPECT_EQ(lines[1]["event"], "mission_completed");
    EXPECT_EQ(lines[1]["params"]["marbles"], 40);
    EXPECT_EQ(lines[2]["event"], "mission_failed");
    EXPECT_TRUE(lines[2]["params"].is_object());
    Analytics::SetFile({});
}

TEST(Analytics, UnwritableFileIsLoggedOnceNeverThrown) {
    testing::TempDir dir;
    Log::ClearRecent();
    Analytics::SetFile(dir / "no-folder" / "analytics.jsonl");
    Analytics::MissionStarted(1, {});
    Analytics::MissionFailed({});
    int errors = 0;
    // Each comparison adds 0 or 1, so the sum counts matching lines; two failed events must give
    // 1.
    for (const auto& line : Log::Recent()) errors += line.find("[error] analytics:") != std::string::npos;
    EXPECT_EQ(errors, 1);

    Analytics::SetFile(dir / "analytics.jsonl");
    // The byte 0xff can't occur in UTF-8, and the JSON library throws on such text by default when
    // it writes it out.
    Analytics::MissionCompleted({{"bad \xff name", 1}});
    const std::vector<json> lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].is_discarded()) << "bad text in a name is replaced, not thrown";
    Analytics::SetFile({});
}

}  // namespace
}  // namespace magnetar
