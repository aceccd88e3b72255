// The level sequence: list order, random picks after the list, bonus sessions and the stored keys.
#include <set>

#include "flow_fixture.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/services/random.hpp"

namespace magnetar::testing {
namespace {

// Every manager built in a test reads the same stored keys, so a row of managers stands for a row
// of plays: a win is SaveLevel on one, and the next picks up from what it stored.
class LevelManagerTest : public FlowTest {
protected:
    void SetUp() override {
        // Each asset's name equals its file name, L0 to L4 for the list and B0 and B1 for the
        // bonuses, so the name of a spawned object tells which level was picked.
        for (int i = 0; i < 5; ++i) WriteAsset("levels/L" + std::to_string(i) + ".json", R"({ "name": "L)" + std::to_string(i) + R"(" })");
        for (int i = 0; i < 2; ++i) WriteAsset("levels/B" + std::to_string(i) + ".json", R"({ "name": "B)" + std::to_string(i) + R"(" })");
        // A fixed seed gives the same random picks on every run.
        Rng().Seed(7);
    }

    /// One scene load's level manager: fields as the scene would set them. Its object stays
    /// inactive so the test decides when the level is spawned.
    LevelManager& Manager(int count = 5, int randomIndex = 2, bool bonus = true, int step = 3) {
        GameObject* go = World().Make("LevelManager");
        go->SetActive(false);
        auto* lm = go->AddComponent<LevelManager>();
        for (int i = 0; i < count; ++i) lm->levels.push_back("L" + std::to_string(i));
        if (bonus) {
            // Bonus levels are handed over as loaded templates, while the list above holds bare
            // names that the manager has to resolve under the levels folder itself.
            for (const char* b : {"levels/B0", "levels/B1"})
                lm->bonusLevels.push_back(World().engine.resources().LoadTemplate(b));
        }
        lm->randomIndex = randomIndex;
        lm->hasBonusLevel = bonus;
        lm->bonusLevelStep = step;
        return *lm;
    }
    /// Spawns as before the first frame; returns the spawned level's name ("" for none) and removes it.
    std::string Play(LevelManager& lm) {
        lm.SpawnLevel();
        GameObject* level = lm.SpawnedLevel();
        // The name is copied out before the level object is destroyed. The play ends without
        // SaveLevel, so Play leaves the progress as a lost run would.
        std::string name = level ? level->name : "";
        if (level) World().scene().Destroy(level);
        World().scene().Destroy(&lm.gameObject());
        World().Step();
        return name;
    }
};

TEST_F(LevelManagerTest, FreshInstallDefaultsAndFirstLevel) {
    // This manager is left active, unlike those from Manager(), because the test wants the first
    // step to do the spawning.
    auto& lm = *World().MakeWith<LevelManager>("LevelManager");
    lm.levels = {"L0", "L1"};
    EXPECT_EQ(lm.GetLevel(), 1);
    EXPECT_EQ(lm.GetLevelIndex(), 0);
    EXPECT_EQ(lm.GetSession(), 1);
    EXPECT_FALSE(lm.IsLevelUp());
    World().Step();  // Start spawns
    ASSERT_NE(lm.SpawnedLevel(), nullptr);
    EXPECT_EQ(lm.SpawnedLevel()->name, "L0");
    EXPECT_EQ(lm.SpawnedLevel()->transform().position(), Vec3(0));
}

// Five levels, random picks from index 2, a bonus level every third session; every play won.
TEST_F(LevelManagerTest, EightPlaysWithBonusLevels) {
    struct Row {
        int session, levelShown;
        const char* played;  // "bonus", "random", or the list level
    };
    // Sessions 3 and 6 are multiples of the step 3 and so are bonus turns. A bonus win does not
    // raise the level number, which is why 3 is shown in sessions 3 and 4. Session 8 shows level
    // 6, one more than the list holds, so its level is drawn at random.
    const Row rows[] = {{1, 1, "L0"}, {2, 2, "L1"}, {3, 3, "bonus"}, {4, 3, "L2"},
                        {5, 4, "L3"}, {6, 5, "bonus"}, {7, 5, "L4"}, {8, 6, "random"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.session);
        LevelManager& lm = Manager();
        EXPECT_EQ(lm.GetSession(), row.session);
        EXPECT_EQ(lm.GetLevel(), row.levelShown);
        lm.SpawnLevel();
        std::string played = lm.SpawnedLevel() ? lm.SpawnedLevel()->name : "";
        if (std::string(row.played) == "bonus") {
            EXPECT_TRUE(lm.IsBonusLevel());
            EXPECT_TRUE(played == "B0" || played == "B1") << played;
        } else if (std::string(row.played) == "random") {
            // The play before this one was L4, index 4. Picks start at index 2, which leaves 2, 3
            // and 4, and the last played is excluded, so only L2 and L3 remain.
            EXPECT_TRUE(played == "L2" || played == "L3") << played;
        } else {
            EXPECT_FALSE(lm.IsBonusLevel());
            EXPECT_EQ(played, row.played);
        }
        // The win moves the stored keys on. The next row makes a new manager that reads its
        // session and level from them, so the rows depend on their order.
        lm.SaveLevel();
        EXPECT_TRUE(lm.IsLevelUp());
        World().scene().Destroy(lm.SpawnedLevel());
        World().scene().Destroy(&lm.gameObject());
        World().Step();
    }
}

TEST_F(LevelManagerTest, RandomPicksNeverRepeatAndStayFromRandomIndex) {
    // Level 6 is past the end of a five-entry list, so each save below draws at random instead of
    // stepping to the next index.
    Stored().SetInt("Level", 6);
    std::set<int> seen;
    int last = 4;
    Stored().SetInt("LevelIndex", last);
    for (int i = 0; i < 200; ++i) {
        LevelManager& lm = Manager(5, 2, false);
        lm.SaveLevel();
        int next = lm.GetLevelIndex();
        EXPECT_NE(next, last);
        EXPECT_GE(next, 2);
        EXPECT_LT(next, 5);
        seen.insert(next);
        last = next;
        World().scene().Destroy(&lm.gameObject());
    }
    // With three candidates and 200 draws, all of them should turn up, which shows that the
    // exclusion of the last index does not shut one out for good.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(LevelManagerTest, CompletingTheLastButOneStillAdvancesInOrder) {
    // Level counts from 1 and LevelIndex from 0, so level 4 goes with index 3. Winning it leads to
    // level 5 at index 4, the last entry, which is still played in order before any random pick.
    Stored().SetInt("Level", 4);
    Stored().SetInt("LevelIndex", 3);
    Manager(5, 2, false).SaveLevel();
    EXPECT_EQ(Stored().GetInt("Level", 0), 5);
    EXPECT_EQ(Stored().GetInt("LevelIndex", 0), 4);
}

TEST_F(LevelManagerTest, CompletingABonusLevelRaisesOnlySessionAndLevelUp) {
    Stored().SetInt("Session", 3);
    Stored().SetInt("Level", 3);
    Stored().SetInt("LevelIndex", 2);
    LevelManager& lm = Manager();
    // Session 3 with step 3 is a bonus turn. Play does not save, so the session is still 3 for the
    // second manager and it gets a bonus level as well.
    EXPECT_EQ(Play(lm).substr(0, 1), "B");
    LevelManager& again = Manager();
    again.SpawnLevel();
    ASSERT_TRUE(again.IsBonusLevel());
    again.SaveLevel();
    EXPECT_EQ(Stored().GetInt("Session", 0), 4);
    EXPECT_EQ(Stored().GetInt("Level", 0), 3);
    EXPECT_EQ(Stored().GetInt("LevelIndex", 0), 2);
    EXPECT_EQ(Stored().GetInt("LevelUp", 0), 1);
}

TEST_F(LevelManagerTest, WithoutBonusLevelsSessionStillCounts) {
    Stored().SetInt("Session", 3);
    // Session 3 would be a bonus turn with the default step, but hasBonusLevel is false, so the
    // first list entry is played.
    LevelManager& lm = Manager(5, 2, false);
    EXPECT_EQ(Play(lm), "L0");
    LevelManager& next = Manager(5, 2, false);
    next.SaveLevel();
    EXPECT_FALSE(next.IsBonusLevel());
    EXPECT_EQ(Stored().GetInt("Session", 0), 4);
    EXPECT_EQ(Stored().GetInt("LevelIndex", 0), 1);
}

TEST_F(LevelManagerTest, EmptyListOrUnknownNameSpawnsNothing) {
    // Session 1 is not a bonus turn, so the bonus templates do not step in for the empty list.
    LevelManager& empty = Manager(0, 0, true);
    EXPECT_EQ(Play(empty), "");
    Stored().SetInt("LevelIndex", 0);
    LevelManager& unknown = Manager(0, 0, false);
    unknown.levels = {"Missing"};
    EXPECT_EQ(Play(unknown), "");
    LevelManager& escaping = Manager(0, 0, false);
    // A name that climbs out of the levels folder must find nothing, just like an unknown one.
    escaping.levels = {"../scenes/FlowScene"};
    EXPECT_EQ(Play(escaping), "");
}

// Damaged or outdated stored progress and scene data outside the sensible limits.
TEST_F(LevelManagerTest, StoredIndexOutsideTheListWrapsIntoIt) {
    // The wrap is a true modulo of the list length 5: 7 gives 2, and -6 gives 4 because -6 + 10 =
    // 4. The C++ remainder of a negative number is zero or negative, so it needs the length added
    // before it can serve as an index.
    const struct {
        int stored, expected;
    } cases[] = {{5, 0}, {7, 2}, {-1, 4}, {-6, 4}, {1000000007, 2}};
    for (const auto& c : cases) {
        Stored().SetInt("LevelIndex", c.stored);
        LevelManager& lm = Manager(5, 2, false);
        EXPECT_EQ(lm.GetLevelIndex(), c.expected) << c.stored;
        EXPECT_EQ(Play(lm), "L" + std::to_string(c.expected)) << c.stored;
    }
}

TEST_F(LevelManagerTest, RandomPickWithNoOtherCandidateEnds) {
    // In the first three rows the last played index is the only candidate, so it has to be
    // returned again; drawing until the result differs would never end. A start of 9 is held to
    // the last index, 4. In the final row, last index 2 is excluded from 0 to 2, and -1 marks that
    // either 0 or 1 is right.
    const struct {
        int count, randomIndex, last, expected;
    } cases[] = {{1, 0, 0, 0}, {5, 4, 4, 4}, {5, 9, 4, 4}, {5, 9, 1, 4}, {3, -5, 2, -1}};
    for (const auto& c : cases) {
        Stored().SetInt("LevelIndex", c.last);
        LevelManager& lm = Manager(c.count, c.randomIndex, false);
        int r = lm.GenerateRandomIndex();
        if (c.expected >= 0)
            EXPECT_EQ(r, c.expected) << c.count << " " << c.randomIndex;
        else
            EXPECT_TRUE(r == 0 || r == 1) << r;  // a negative start counts from 0
        World().scene().Destroy(&lm.gameObject());
    }
}

TEST_F(LevelManagerTest, BonusStepBelowOneOrNoBonusTemplatesPlaysTheOrdinaryLevel) {
    // A session number cannot be divided by a step of 0, so a step below one has to mean that
    // there are no bonus turns.
    for (int step : {0, -3}) {
        LevelManager& lm = Manager(5, 2, true, step);
        EXPECT_EQ(Play(lm), "L0") << step;
    }
    // Session 3 is a bonus turn by its number, but with no template to spawn the ordinary level
    // takes its place.
    Stored().SetInt("Session", 3);
    LevelManager& none = Manager(5, 2, true, 3);
    none.bonusLevels.clear();
    EXPECT_EQ(Play(none), "L0");
    // The play before saved nothing, so this is session 3 again. Level going from its default 1 to
    // 2 proves the ordinary path, since a bonus win would leave it alone.
    LevelManager& saved = Manager(5, 2, true, 3);
    saved.bonusLevels.clear();
    saved.SpawnLevel();
    saved.SaveLevel();
    EXPECT_EQ(Stored().GetInt("Level", 0), 2);  // counted as an ordinary win
}

TEST_F(LevelManagerTest, CountersSaturateInsteadOfWrapping) {
    // Adding one to the largest int is undefined behaviour in C++, so both counters have to stop
    // there.
    Stored().SetInt("Level", std::numeric_limits<int>::max());
    Stored().SetInt("Session", std::numeric_limits<int>::max());
    Manager(5, 2, false).SaveLevel();
    EXPECT_EQ(Stored().GetInt("Level", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(Stored().GetInt("Session", 0), std::numeric_limits<int>::max());
}

TEST_F(LevelManagerTest, LosingChangesNoKey) {
    LevelManager& lm = Manager();
    EXPECT_EQ(Play(lm), "L0");
    // Not even the defaults are written when keys are read or a level is spawned, so the store is
    // still empty and the next play starts at L0 again.
    EXPECT_EQ(Stored().Count(), 0u);
    EXPECT_EQ(Play(Manager()), "L0");
}

}  // namespace
}  // namespace magnetar::testing
