// The HUD of the run: coin total, level label, mission-start report, and the first hold that starts the run.
#pragma once

#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/ui/text.hpp"

namespace magnetar {

/// On the HUD panel object. The tip is shown until the first pointer hold of the HUD's life.
class HUDPanel : public Component {
    MAGNETAR_COMPONENT(HUDPanel)
public:
    Ref<Text> coinText;
    Ref<Text> currentLevelText;  ///< "Level " and the number
    Ref<Text> nextLevelText;     ///< never written; the scene decides what it shows
    Ref<GameObject> tip;

    /// Writes the stored coin total into coinText; subscribed to CoinManager::UpdateCoinText while enabled.
    void UpdateCoinText();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Fields(FieldTable<HUDPanel>& t) {
        t.add("coinText", &HUDPanel::coinText)
            .add("currentLevelText", &HUDPanel::currentLevelText)
            .add("nextLevelText", &HUDPanel::nextLevelText)
            .add("tip", &HUDPanel::tip);
    }

private:
    bool hideTip = false;
    uint64_t subscription_ = 0;
};

}  // namespace magnetar
