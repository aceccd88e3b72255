// Engine core figures: per-frame hooks, instantiate/destroy churn, scene file loading.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/services/log.hpp"

using namespace magnetar;
using Clock = std::chrono::steady_clock;

namespace {

// Times three core costs of the engine, one after another, each in a headless engine of its own. A
// small component that moves its object stands for per-frame work, and one without hooks carries
// an object reference into the cloned template and the scene file. Both types are registered in
// main before any part runs, since the generated scene names one of them as text.
class Drifter : public Component {
    MAGNETAR_COMPONENT(Drifter)
public:
    Vec3 step{0.001f, 0, 0};
    static void Fields(FieldTable<Drifter>& t) { t.add("step", &Drifter::step); }
    void Update() override { transform().SetLocalPosition(transform().localPosition() + step); }
};

class Inert : public Component {  // no hooks: must cost nothing per frame
    MAGNETAR_COMPONENT(Inert)
public:
    Ref<GameObject> link;
    static void Fields(FieldTable<Inert>& t) { t.add("link", &Inert::link); }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void PerFrameHooks() {
    Engine engine(EngineConfig{std::filesystem::temp_directory_path(), true});
    constexpr int kObjects = 10000, kFrames = 600;
    for (int i = 0; i < kObjects; ++i) engine.scene().CreateGameObject("o")->AddComponent<Drifter>();
    for (int i = 0; i < kObjects; ++i) engine.scene().CreateGameObject("still")->AddComponent<Inert>();
    engine.Frame(1.0f / 60);  // starts
    auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) engine.Frame(1.0f / 60);
    double s = Seconds(t0, Clock::now());
    // The time per object is divided by the updating objects only, though the frames also contain
    // the still ones. A total of 0.06 s over 10,000 x 600 updates gives 10 ns per object and 0.1
    // ms per frame.
    std::printf("per-frame hooks: %d objects with Update (+%d without), %d frames: %.1f ns per object per frame, %.3f ms per frame\n",
                kObjects, kObjects, kFrames, s * 1e9 / (double(kObjects) * kFrames), s * 1e3 / kFrames);
}

GameObject* BuildTemplate(Scene& store) {
    GameObject* root = store.NewObject("Machine", nullptr);
    root->AddComponent<Inert>();
    GameObject* parent = root;
    for (int i = 1; i < 50; ++i) {
        // Each part hangs below the previous one, except that every seventh starts a new branch at
        // the root: 1 to 6 form one chain, 7 to 13 the next, and 49 stands alone. With the root
        // that makes 50 objects.
        GameObject* g = store.NewObject("part", &(i % 7 == 0 ? root : parent)->transform());
        g->AddComponent<Inert>()->link = root;
        g->transform().SetLocalPosition({0.1f * i, 0, 0});
        parent = g;
    }
    return root;
}

void InstantiateChurn() {
    Engine engine(EngineConfig{std::filesystem::temp_directory_path(), true});
    GameObject* tmpl = BuildTemplate(engine.resources().store());
    constexpr int kRounds = 10000;
    auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        GameObject* g = Instantiate(*tmpl, Vec3(float(i), 0, 0), math::Identity());
        Destroy(g);
        // Up to ten clones, 500 objects, wait for removal at once. These 1,000 frames are inside
        // the timed span, so each round's figure includes a tenth of a frame.
        if (i % 10 == 9) engine.Frame(1.0f / 60);  // destroys take effect at the end of a frame
    }
    // Round 9,999 has already run a frame; this one catches leftovers if kRounds stops being a
    // multiple of ten.
    engine.Frame(1.0f / 60);
    double s = Seconds(t0, Clock::now());
    std::printf("instantiate+destroy: 50-object template x %d: %.2f us per template (%zu objects left)\n", kRounds,
                s * 1e6 / kRounds, engine.scene().objectCount());
}

std::filesystem::path WriteBigScene() {
    auto dir = std::filesystem::temp_directory_path() / "magnetar-bench-assets";
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Big.json");
    out << "{\"name\": \"Big\", \"objects\": [\n";
    for (int i = 0; i < 1000; ++i) {
        // Objects fill rows of 40 and link to the object at half their index: obj85 sits at (5, 0,
        // 2) and links to obj42, while obj0 links to itself. The comma goes before every entry but
        // the first, since JSON allows no trailing one.
        out << (i ? ",\n" : "") << "{\"name\": \"obj" << i << "\", \"position\": [" << i % 40 << ", 0, " << i / 40
            << "], \"components\": [{\"type\": \"Inert\", \"link\": \"obj" << (i / 2) << "\"}]}";
    }
    out << "\n]}\n";
    return dir;
}

void SceneLoad() {
    auto dir = WriteBigScene();
    Engine engine(EngineConfig{dir, true});
    constexpr int kLoads = 20;
    auto t0 = Clock::now();
    for (int i = 0; i < kLoads; ++i)
        if (!engine.LoadSceneNow("Big")) return;
    double s = Seconds(t0, Clock::now());
    std::printf("scene file load: 1,000 objects with references: %.2f ms per load (incl. unloading the previous)\n",
                s * 1e3 / kLoads);
}

}  // namespace

int main() {
    Log::SetQuiet(true);
    Register<Drifter, Inert>();
    PerFrameHooks();
    InstantiateChurn();
    SceneLoad();
    return 0;
}
