// A fresh data folder and a headless engine per test, with optional assets written by the test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/install.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "platform/services/settings.hpp"
#include "platform/services/temp_dir.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {

class FlowTest : public ::testing::Test {
protected:
    FlowTest() {
        Log::SetQuiet(true);
        SetDataFolder(dir_ / "data");
        Settings::OpenCurrent(dir_ / "data" / "settings.json");
        Analytics::SetFile({});
        Haptics::SetBackend(nullptr);
    }
    ~FlowTest() override {
        world_.reset();
        Haptics::SetBackend(nullptr);
    }

    /// The engine, made on first use from the test's own assets folder (or the game's, if asked).
    TestWorld& World() {
        if (!world_) {
            world_ = std::make_unique<TestWorld>(useGameAssets_ ? AssetsDir() : dir_ / "assets");
            InstallGame(world_->engine);
        }
        return *world_;
    }
    void UseGameAssets() { useGameAssets_ = true; }

    /// Writes a file under the test's assets folder, e.g. ("levels/L0.json", "{...}").
    void WriteAsset(const std::string& relative, const std::string& text) {
        auto path = dir_ / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    /// An object by slash path from a root, active or not (Scene::Find sees active ones only).
    GameObject* FindAny(std::string_view path) {
        const size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (GameObject* r : World().scene().roots()) {
            if (r->name != rootName) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }
    Settings& Stored() { return Settings::Current(); }
    std::filesystem::path DataDir() const { return dir_ / "data"; }
    std::string AnalyticsText() const { return ReadWholeFile(dir_ / "data" / "analytics.jsonl").value_or(""); }

    /// Installs a haptics recorder stamped with game time; owned by the haptics service.
    RecordingHaptics& RecordHaptics(bool supported = true) {
        auto rec = std::make_unique<RecordingHaptics>([] { return Time::time; }, supported);
        RecordingHaptics& ref = *rec;
        Haptics::SetBackend(std::move(rec));
        return ref;
    }

private:
    TempDir dir_;
    bool useGameAssets_ = false;
    std::unique_ptr<TestWorld> world_;
};

}  // namespace magnetar::testing
