/*
 * Runs the scene change as a coroutine that polls the background load once per frame, moves the
 * bar, and holds the new scene back until the bar is set to full.
 */
#include "game/flow/scene_loader.hpp"

#include <algorithm>

#include "platform/services/log.hpp"

namespace magnetar {

namespace {

constexpr float kReadyProgress = 0.9f;  // a load waiting at its activation gate reports this

void ShowProgress(const Ref<Image>& bar, float fill) {
    if (Image* image = bar.Get()) image->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

}  // namespace

Coroutine SceneLoader::StartLoad() {
    Engine& engine = Engine::Get();
    const int next = gameObject().scene().buildIndex() + 1;
    const auto& build = engine.buildList();
    // A build index of -1 gives 0 and is refused, as is the last scene of the list.
    if (next <= 0 || next >= static_cast<int>(build.size())) {
        Log::Error("loading screen: no scene after \"" + gameObject().scene().name() + "\" in the build order");
        co_return;
    }
    auto op = engine.LoadSceneAsync(build[static_cast<size_t>(next)]);
    // Closed before the first wait, so the scene cannot take over until the loop opens the gate.
    op->allowSceneActivation = false;
    while (!op->isDone) {
        // Stretches the range up to the gate over the whole bar: progress 0.45 shows as 0.5.
        ShowProgress(loadingSlider, op->progress / kReadyProgress);
        if (op->progress >= kReadyProgress) {
            ShowProgress(loadingSlider, 1);
            op->allowSceneActivation = true;
        }
        co_await NextFrame{};
    }
}

}  // namespace magnetar
