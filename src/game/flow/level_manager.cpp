/*
 * Picks the level to spawn when the scene starts and turns a win into the progress the next load
 * reads. SpawnLevel settles isBonusLevel through CheckBonusLevel, and both FindLevelIndex and
 * SaveLevel rely on that flag afterwards, so it has to be decided first. Progress is kept in
 * Settings and read back on each query rather than cached in the component.
 */
#include "game/flow/level_manager.hpp"

#include <algorithm>
#include <limits>

#include "platform/services/random.hpp"
#include "platform/services/settings.hpp"

namespace magnetar {

namespace {

constexpr const char* kLevel = "Level";
constexpr const char* kLevelIndex = "LevelIndex";
constexpr const char* kSession = "Session";
constexpr const char* kLevelUp = "LevelUp";

int SaturatingIncrement(int v) { return v == std::numeric_limits<int>::max() ? v : v + 1; }

}  // namespace

bool LevelManager::BonusLevelsUsable() const {
    // A step below 1 has no meaning (and 0 would divide by zero); an empty list has nothing to pick.
    return hasBonusLevel && bonusLevelStep >= 1 && !bonusLevels.empty();
}

bool LevelManager::CheckBonusLevel() {
    // With a step of 3, sessions 3, 6 and 9 are bonus plays. The usable test stands first because
    // it keeps a zero step away from the modulo.
    isBonusLevel = BonusLevelsUsable() && GetSession() % bonusLevelStep == 0;
    return isBonusLevel;
}

void LevelManager::SpawnLevel() {
    if (levels.empty()) return;
    if (CheckBonusLevel()) {
        if (GameObject* bonus = bonusLevels[FindLevelIndex()].Get()) Spawn(*bonus);
        return;
    }
    if (GameObject* level = Engine::Get().resources().LoadTemplate("levels/" + levels[GetLevelIndex()]))
        Spawn(*level);
}

void LevelManager::Spawn(const GameObject& level) {
    spawned_ = Instantiate(level, Vec3{0}, Quat{1, 0, 0, 0}, nullptr);
}

int LevelManager::FindLevelIndex() {
    if (isBonusLevel) return Rng().Range(0, static_cast<int>(bonusLevels.size()));
    return GetLevelIndex();
}

int LevelManager::GetSession() const { return Settings::Current().GetInt(kSession, 1); }

int LevelManager::GetLevelIndex() const {
    const int stored = Settings::Current().GetInt(kLevelIndex, 0);
    const int n = static_cast<int>(levels.size());
    if (n == 0) return 0;
    // An index from an older, longer list (or a damaged file) wraps round instead of leaving the list.
    const int wrapped = stored % n;
    // The remainder takes the sign of the stored value: with 5 levels, -1 stays -1 and becomes 4
    // here.
    return wrapped < 0 ? wrapped + n : wrapped;
}

int LevelManager::GenerateRandomIndex() const {
    const int n = static_cast<int>(levels.size());
    if (n == 0) return 0;
    const int low = std::clamp(randomIndex, 0, n - 1);
    const int last = GetLevelIndex();
    const bool lastInRange = last >= low;
    const int candidates = (n - low) - (lastInRange ? 1 : 0);
    // Nothing but the level just played: replay it rather than search for ever.
    if (candidates <= 0) return last;
    // Draws from a range one short and steps over the last level, so no redraw is needed. With 5
    // levels, low 1 and last 2 there are 3 candidates: a draw of 1 stays, 2 becomes 3 and 3
    // becomes 4.
    int r = low + Rng().Range(0, candidates);
    if (lastInRange && r >= last) ++r;
    return r;
}

void LevelManager::SaveLevel() {
    Settings& s = Settings::Current();
    if (!isBonusLevel) {
        s.SetInt(kLevel, SaturatingIncrement(GetLevel()));
        const int level = GetLevel();
        // GetLevel already returns the raised number. With 3 levels, winning level 2 gives number
        // 3 and index 2; winning level 3 gives 4, past the list, so the random pick takes over.
        const int index = level > static_cast<int>(levels.size()) ? GenerateRandomIndex() : GetLevelIndex() + 1;
        s.SetInt(kLevelIndex, index);
    }
    s.SetInt(kSession, SaturatingIncrement(GetSession()));
    LevelUp(true);
}

int LevelManager::GetLevel() const { return Settings::Current().GetInt(kLevel, 1); }

void LevelManager::LevelUp(bool state) { Settings::Current().SetInt(kLevelUp, state ? 1 : 0); }

bool LevelManager::IsLevelUp() const { return Settings::Current().GetInt(kLevelUp, 0) == 1; }

}  // namespace magnetar
