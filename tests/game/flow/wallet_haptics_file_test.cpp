// The coin wallet, haptic series timings and the save file.
#include <fstream>

#include "flow_fixture.hpp"
#include "game/flow/coin_manager.hpp"
#include "game/flow/file_manager.hpp"
#include "game/flow/taptic_manager.hpp"
#include "platform/services/paths.hpp"

namespace magnetar::testing {
namespace {

// ---- wallet ----

class WalletTest : public FlowTest {
protected:
    void SetUp() override {
        wallet = World().MakeWith<CoinManager>("Wallet");
        // UpdateCoinText is shared by all wallets, so this one handler also counts the raises of
        // wallets that a test makes itself.
        id = CoinManager::UpdateCoinText.Subscribe([this] { ++raised; });
    }
    // The handler captures this fixture, while the static notification lives on after the test.
    // Left subscribed, it would be called with a dangling pointer by a later raise.
    void TearDown() override { CoinManager::UpdateCoinText.Unsubscribe(id); }
    CoinManager* wallet = nullptr;
    uint64_t id = 0;
    int raised = 0;
};

TEST_F(WalletTest, UpdateCoinFlagsTable) {
    // increase adds to the coins of the current level and save adds to the stored total; the two
    // are independent. With 100 stored, 5 with both flags gives level 5 and total 105, and 30 with
    // only save gives level 0 and total 130. A negative amount spends: -40 leaves 60.
    const struct {
        int coin;
        bool increase, save;
        int levelAfter;
        int64_t totalAfter;
    } cases[] = {{1, true, false, 1, 100}, {30, false, true, 0, 130}, {5, true, true, 5, 105}, {5, false, false, 0, 100},
                 {-40, false, true, 0, 60}};
    for (const auto& c : cases) {
        // A new wallet starts its level coins at 0, but the stored total is shared between wallets
        // and has to be put back to 100 for each row.
        CoinManager fresh;  // a new play's wallet
        Stored().SetInt64("Coin", 100);
        raised = 0;
        fresh.UpdateCoin(c.coin, c.increase, c.save);
        EXPECT_EQ(fresh.LevelCoin(), c.levelAfter) << c.coin;
        EXPECT_EQ(fresh.GetTotalCoin(), c.totalAfter) << c.coin;
        // The text update is raised exactly once per call, also when neither flag is set and no
        // count changes.
        EXPECT_EQ(raised, 1) << c.coin;
    }
}

TEST_F(WalletTest, FreshInstallHasNoCoinsAndMultiplierOne) {
    EXPECT_EQ(wallet->GetTotalCoin(), 0);
    EXPECT_EQ(wallet->LevelCoin(), 0);
    EXPECT_EQ(wallet->Multiplier(), 1);
    // Asking for the total must not write the key.
    EXPECT_FALSE(Stored().HasKey("Coin"));
}

TEST_F(WalletTest, TotalsPastThirtyTwoBitsAreKeptAndSaturate) {
    // The braces widen the value to 64 bits before 10 is added; the same sum in int would
    // overflow.
    const int64_t big = int64_t{std::numeric_limits<int>::max()} + 10;
    Stored().SetInt64("Coin", big);
    wallet->UpdateCoin(1000, false, true);
    EXPECT_EQ(wallet->GetTotalCoin(), big + 1000);
    // One below the limit, so adding 1000 has to stop at the maximum instead of wrapping to a
    // negative total.
    Stored().SetInt64("Coin", std::numeric_limits<int64_t>::max() - 1);
    wallet->UpdateCoin(1000, false, true);
    EXPECT_EQ(wallet->GetTotalCoin(), std::numeric_limits<int64_t>::max());
    // Level coins are a plain int and are still 0 here, as the calls above only saved. The first
    // round reaches the maximum and the other two must stay on it.
    for (int i = 0; i < 3; ++i) wallet->UpdateCoin(std::numeric_limits<int>::max(), true, false);
    EXPECT_EQ(wallet->LevelCoin(), std::numeric_limits<int>::max());
}

TEST_F(WalletTest, NotificationStartsWithOneEmptyHandlerAndSurvivesUnsubscribingWhileRaised) {
    Notification n;
    EXPECT_EQ(n.Count(), 1u);
    n.Raise();  // only the built-in handler: nothing happens
    int a = 0, b = 0;
    // Declared ahead of the first handler, which captures it by reference. It gets its real id
    // only from the second Subscribe, before anything is raised.
    uint64_t second = 0;
    n.Subscribe([&] {
        ++a;
        n.Unsubscribe(second);
    });
    second = n.Subscribe([&] { ++b; });
    n.Raise();
    EXPECT_EQ(a, 1);
    // The first handler removed the second during the raise, so the second must be skipped in that
    // same raise. The count is then 1 built in, plus 2 added, minus 1 removed.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(n.Count(), 2u);
}

// ---- haptics ----

class TapticTest : public FlowTest {
protected:
    // Every call makes a new object with its own manager, so a test keeps the reference it got.
    TapticManager& Taptic() { return *World().MakeWith<TapticManager>("Taptic"); }
    static constexpr float kDt = 0.01f;
};

TEST_F(TapticTest, SeriesPlaysItsTapsDelayApart) {
    RecordingHaptics& rec = RecordHaptics();
    TapticManager& t = Taptic();
    World().Step(1, kDt);
    // Read after a step and right before the call, so the stamps are measured from the frame in
    // which the series is asked for.
    const double start = Time::time;
    t.Impact(HapticTypes::HeavyImpact, 0.2f, 3);
    World().Run(1.0, kDt);
    ASSERT_EQ(rec.Played().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rec.Played()[i].preset, HapticPreset::HeavyImpact);
        // The taps are due at 0, 0.2 and 0.4 seconds. They can only fall on a frame, hence the
        // tolerance of one frame.
        EXPECT_NEAR(rec.Played()[i].stamp - start, 0.2 * static_cast<double>(i), kDt + 1e-6) << i;
    }
}

TEST_F(TapticTest, CountsAndPatterns) {
    // The success pattern is five light taps 0.1 seconds apart, so four gaps make its span of 0.4.
    // Failure is a single tap of its own preset and a light impact has no pattern at all. A value
    // outside the enum falls back to a light tap.
    const struct {
        const char* what;
        std::function<void(TapticManager&)> call;
        std::vector<HapticPreset> expected;
        double span;  // seconds from the first tap to the last
    } cases[] = {
        {"one medium", [](TapticManager& t) { t.Impact(HapticTypes::MediumImpact, 0, 1); }, {HapticPreset::MediumImpact}, 0},
        {"zero count", [](TapticManager& t) { t.Impact(HapticTypes::Success, 0, 0); }, {}, 0},
        {"negative count", [](TapticManager& t) { t.Impact(HapticTypes::Success, 0.1f, -3); }, {}, 0},
        {"success pattern", [](TapticManager& t) { t.ImpactPattern(HapticTypes::Success); },
         std::vector<HapticPreset>(5, HapticPreset::LightImpact), 0.4},
        {"failure pattern", [](TapticManager& t) { t.ImpactPattern(HapticTypes::Failure); }, {HapticPreset::Failure}, 0},
        {"light pattern", [](TapticManager& t) { t.ImpactPattern(HapticTypes::LightImpact); }, {}, 0},
        {"out of range", [](TapticManager& t) { t.Impact(static_cast<HapticTypes>(9), 0, 1); }, {HapticPreset::LightImpact}, 0},
    };
    for (const auto& c : cases) {
        RecordingHaptics& rec = RecordHaptics();
        TapticManager& t = Taptic();
        c.call(t);
        World().Run(1.0, kDt);
        std::vector<HapticPreset> played;
        for (const auto& e : rec.Played()) played.push_back(e.preset);
        EXPECT_EQ(played, c.expected) << c.what;
        // Rows without taps have no front or back to read, and a single tap has no span.
        if (played.size() > 1) {
            EXPECT_NEAR(rec.Played().back().stamp - rec.Played().front().stamp, c.span, kDt + 1e-6) << c.what;
        }
    }
}

TEST_F(TapticTest, ZeroDelayPlaysOneTapPerFrame) {
    // Stamps are frame numbers here instead of seconds, so a difference of exactly 1 means the
    // very next frame.
    auto frames = std::make_unique<RecordingHaptics>([] { return static_cast<double>(Time::frameCount); });
    // The reference is taken before ownership moves to the haptics service. Moving a unique_ptr
    // leaves the object where it is, so the reference stays good while that backend is installed.
    RecordingHaptics& rec = *frames;
    Haptics::SetBackend(std::move(frames));
    TapticManager& t = Taptic();
    World().Step();
    t.Impact(HapticTypes::LightImpact, 0, 3);
    World().Step(5);
    ASSERT_EQ(rec.Played().size(), 3u);
    EXPECT_EQ(rec.Played()[1].stamp, rec.Played()[0].stamp + 1);
    EXPECT_EQ(rec.Played()[2].stamp, rec.Played()[0].stamp + 2);
}

TEST_F(TapticTest, UnsupportedDeviceStartsNoSeries) {
    RecordingHaptics& rec = RecordHaptics(false);
    TapticManager& t = Taptic();
    // Comparing the number of routines shows that no series was started at all, not merely that
    // one ran without being felt.
    const size_t before = World().scene().routineCount();
    t.Impact(HapticTypes::HeavyImpact, 0.1f, 3);
    t.ImpactPattern(HapticTypes::Success);
    EXPECT_EQ(World().scene().routineCount(), before);
    World().Run(1.0);
    EXPECT_TRUE(rec.Played().empty());
}

TEST_F(TapticTest, SeriesEndsWithItsObject) {
    RecordingHaptics& rec = RecordHaptics();
    TapticManager& t = Taptic();
    t.Impact(HapticTypes::LightImpact, 0.1f, 10);
    // The taps at 0 and 0.1 seconds fall inside this run. The one due at 0.2 must never come, and
    // the second run is long enough for all the remaining eight to show up if the series had
    // outlived its object.
    World().Run(0.15, kDt);
    World().scene().Destroy(&t.gameObject());
    World().Run(1.0, kDt);
    EXPECT_EQ(rec.Played().size(), 2u);
}

// ---- save file ----

class SaveFileTest : public FlowTest {
protected:
    std::filesystem::path File() { return DataDir() / "file.data"; }
    // The step completes the manager's start, so the file has been opened or created by the time
    // this returns.
    void StartManager() {
        World().MakeWith<FileManager>("Files");
        World().Step();
    }
};

TEST_F(SaveFileTest, FirstStartCreatesAnEmptyFile) {
    ASSERT_FALSE(FileExists(File()));
    StartManager();
    ASSERT_TRUE(FileExists(File()));
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);
}

TEST_F(SaveFileTest, ExistingFileIsOpenedButNotTouched) {
    // No manager has run yet and ofstream does not create folders, so the folder is made by hand.
    // The stream is a temporary that closes at the end of its statement, which puts the text on
    // disk before the manager starts.
    std::filesystem::create_directories(DataDir());
    std::ofstream(File()) << "written elsewhere";
    StartManager();
    EXPECT_EQ(ReadWholeFile(File()).value_or(""), "written elsewhere");
    // An explicit Save, unlike the start, replaces the old content, and what it writes is empty.
    World().scene().FindObjectOfType<FileManager>()->Save();
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);
}

TEST_F(SaveFileTest, LoadWithoutTheFileLogsAndGoesOn) {
    StartManager();
    FileManager& fm = *World().scene().FindObjectOfType<FileManager>();
    EXPECT_TRUE(fm.Delete());
    EXPECT_TRUE(fm.Delete());  // already gone: still fine
    // Clearing the log here makes sure that the message found below comes from Load.
    Log::ClearRecent();
    fm.Load();
    EXPECT_TRUE(Log::RecentContains("save file"));
    // A failed load must not leave a new file behind.
    EXPECT_FALSE(FileExists(File()));
}

TEST_F(SaveFileTest, UnwritableFolderLogsTheError) {
    StartManager();
    FileManager& fm = *World().scene().FindObjectOfType<FileManager>();
    // The parent folder does not exist, so creating the file fails and Save has to report it and
    // return.
    fm.dataPath = "/missing-folder/file.data";
    Log::ClearRecent();
    fm.Save();
    EXPECT_TRUE(Log::RecentContains("cannot create"));
}

}  // namespace
}  // namespace magnetar::testing
