// Checks every level template under assets/levels and the player's machines; with --play the bot runs each level.
//
// usage: magnetar_check_levels [--assets DIR] [--play] [--scene NAME] [--max-frames N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/autoplay.hpp"
#include "game/install.hpp"
#include "game/runner/controller_follow_finger.hpp"
#include "game/runner/machine_model.hpp"
#include "game/runner/player02.hpp"
#include "game/runner/track_layout.hpp"
#include "platform/core/engine.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input_module.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "platform/services/settings.hpp"
#include "platform/ui/ui_system.hpp"

using namespace magnetar;
namespace fs = std::filesystem;

namespace {

// Gathers failures instead of stopping at the first, so one run lists them all. main prints the
// list and returns 1 unless it is empty.
struct Report {
    std::vector<std::string> problems;
    // The message is built whether or not the check passes, so everything used in it must be valid
    // before the call.
    void Check(bool ok, const std::string& what) {
        if (!ok) problems.push_back(what);
    }
};

struct Args {
    fs::path assets = fs::path(MAGNETAR_SOURCE_DIR) / "assets";
    bool play = false;
    std::string scene = "Game";
    long maxFrames = 60L * 240;
};

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage message.
        const bool hasValue = i + 1 < argc;
        if (arg == "--play") a.play = true;
        else if (arg == "--assets" && hasValue) a.assets = argv[++i];
        else if (arg == "--scene" && hasValue) a.scene = argv[++i];
        else if (arg == "--max-frames" && hasValue) a.maxFrames = std::atol(argv[++i]);
        else return false;
    }
    // atol gives 0 for text that does not start with a number, so this turns down "--max-frames
    // abc" as well as zero and negative counts.
    return a.maxFrames > 0;
}

std::vector<std::string> LevelNames(const fs::path& assets) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an empty list rather than an
    // exception, and main reports the empty list as a problem.
    for (const auto& e : fs::directory_iterator(assets / "levels", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified, yet order matters twice: CheckLevel compares each track with
    // the one before, and main numbers the levels for the bot by position. The sort is by text, so
    // Level10 would come before Level2.
    std::sort(names.begin(), names.end());
    return names;
}

/// Half-width of the widest finished machine, and checks that each machine is bigger than the last.
float CheckMachines(const Player02& player, Report& r) {
    r.Check(player.machineModels.size() == player.machinePos.size() && player.machineModels.size() == player.machineOrder.size(),
            "player: the three machine lists differ in length");
    r.Check(std::is_sorted(player.machineOrder.begin(), player.machineOrder.end()), "player: thresholds do not rise");
    // Starting at 0 makes the first machine need at least one marble. A broken template leaves
    // this untouched, so the next machine is compared with the last usable one.
    size_t previous = 0;
    float widest = 0;
    for (const auto& assembly : player.machineModels) {
        const SmoothPart* smooth = assembly ? assembly->GetComponent<SmoothPart>() : nullptr;
        const ModelMagnets* parts = smooth && smooth->model ? smooth->model->GetComponent<ModelMagnets>() : nullptr;
        if (!parts) {
            r.problems.push_back("player: a machine template without an assembly and finished model");
            continue;
        }
        r.Check(parts->models.size() > previous, smooth->model->name + ": not bigger than the machine before it");
        r.Check(smooth->marbleObject.size() == parts->models.size(), smooth->model->name + ": assembly and model differ");
        previous = parts->models.size();
        // A marble's outer edge is its centre distance plus half its scale: a wheel marble at x
        // 1.05 with scale 0.3 reaches 1.2. Empty entries are skipped here, though they still count
        // in the sizes compared above.
        for (const auto& m : parts->models)
            if (m) widest = std::max(widest, std::abs(m->transform().localPosition().x) + 0.5f * m->transform().localScale().x);
    }
    return widest;
}

// previousLength carries from one call to the next, so levels must be passed in playing order. A
// level that fails to load or has no TrackLayout returns early and leaves it unchanged.
void CheckLevel(Engine& engine, const std::string& name, float reach, float& previousLength, Report& r) {
    GameObject* level = engine.resources().LoadTemplate("levels/" + name);
    if (!level) {
        r.problems.push_back(name + ": " + engine.resources().lastError());
        return;
    }
    const TrackLayout* track = level->GetComponent<TrackLayout>();
    if (!track) {
        r.problems.push_back(name + ": no TrackLayout on the level root");
        return;
    }
    r.Check(track->trackLength > previousLength, name + ": not longer than the level before it");
    // Updated even after a failed comparison, so lengths of 100, 80 and 90 report the 80 but not
    // the 90.
    previousLength = track->trackLength;
    r.Check(track->arenaEntry && std::abs(track->arenaEntry->localPosition().z - track->trackLength) < 1e-3f,
            name + ": the arena entry marker is not at the end of the track");
    r.Check(reach <= track->halfWidth, name + ": the biggest machine at full steer reaches past the rails");
    // Measures the rail's inner face, not its centre: a rail at x -3.1 with scale 0.2 has its face
    // at 3.0, which just fits a halfWidth of 3.
    for (const char* rail : {"Track/RailLeft", "Track/RailRight"}) {
        const Transform* t = level->transform().Find(rail);
        r.Check(t && t->gameObject().GetComponent<MeshRenderer>() &&
                    std::abs(t->localPosition().x) - 0.5f * t->localScale().x >= track->halfWidth - 1e-3f,
                name + ": " + rail + " missing or inside the track");
    }
    // Compares the floor's near edge: centred at z 110 with scale 20 it starts at 100, which suits
    // a track of length 100.
    const Transform* floor = level->transform().Find("Arena/Floor");
    r.Check(floor && floor->position().z - 0.5f * floor->localScale().z >= track->trackLength - 1e-3f,
            name + ": no arena floor beyond the arena entry");
}

/// Keeps the bot's progress keys out of the player's own data folder.
void UseScratchData() {
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("magnetar-check-levels-" + std::to_string(::getpid()));
    SetDataFolder(dir);
    Settings::OpenCurrent(dir / "settings.json");
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: magnetar_check_levels [--assets DIR] [--play] [--scene NAME] [--max-frames N]\n");
        return 2;
    }
    // Comes before the engine is built, so the data folder and settings are already redirected
    // when it starts.
    UseScratchData();
    Engine engine(EngineConfig{args.assets, true});
    InstallAll(engine);

    Report report;
    // Stays 0 if the player prefab is unusable, so that one fault does not also show up as a rail
    // problem in the levels.
    float reach = 0;
    if (GameObject* holder = engine.resources().LoadTemplate("prefabs/HolderPlayer")) {
        const auto* player = holder->GetComponentInChildren<Player02>(true);
        const auto* steer = holder->GetComponentInChildren<ControllerFollowFinger>(true);
        report.Check(player && steer, "prefabs/HolderPlayer: no Player02 or ControllerFollowFinger");
        // Half the steering step to one side plus the widest half-machine: a step of 4 and a
        // half-width of 1.2 give a reach of 3.2.
        if (player && steer) reach = 0.5f * std::abs(steer->moveStepUnit.x) + CheckMachines(*player, report);
    } else {
        report.problems.push_back("prefabs/HolderPlayer: " + engine.resources().lastError());
    }
    const auto levels = LevelNames(args.assets);
    report.Check(!levels.empty(), "no level templates under levels/");
    float length = 0;
    for (const std::string& name : levels) CheckLevel(engine, name, reach, length, report);

    for (const std::string& p : report.problems) std::printf("problem: %s\n", p.c_str());
    std::printf("%zu level(s), %zu problem(s)\n", levels.size(), report.problems.size());
    bool allFinished = true;
    if (args.play) {
        for (size_t i = 0; i < levels.size(); ++i) {
            app::AutoplayOptions o;
            // The bot's level numbers start at 1, so the first sorted name is played as level 1.
            o.level = static_cast<int>(i) + 1;
            o.scene = args.scene;
            o.maxFrames = args.maxFrames;
            const app::AutoplayResult result = app::RunAutoplay(engine, o);
            std::printf("%s %s\n", levels[i].c_str(), result.ToJson().c_str());
            // RunAutoplay has already run by this point, so the remaining levels are still played
            // after one fails.
            allFinished = allFinished && result.result == "completed";
        }
    }
    // Without --play allFinished stays true, and the template checks alone decide the exit code.
    return report.problems.empty() && allFinished ? 0 : 1;
}
