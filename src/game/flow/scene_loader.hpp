// The loading screen: loads the next scene of the build order in the background behind a filling bar.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"

namespace magnetar {

/// In the loading scene, which comes directly before the game scene in assets/scenes/build.json.
class SceneLoader : public Component {
    MAGNETAR_COMPONENT(SceneLoader)
public:
    Ref<CanvasGroup> canvasGroup;  ///< not used by the loader
    Ref<Image> loadingSlider;      ///< filled image showing the progress 0..1

    void Start() override { StartCoroutine(StartLoad()); }
    /// Loads build index + 1, the bar full at 0.9 progress, then lets the new scene take over.
    /// Without a next scene (or when it fails to load) the error is logged and the screen stays.
    Coroutine StartLoad();

    static void Fields(FieldTable<SceneLoader>& t) {
        t.add("canvasGroup", &SceneLoader::canvasGroup).add("loadingSlider", &SceneLoader::loadingSlider);
    }
};

}  // namespace magnetar
