// Makes the runner's component types known to data files by name.
#pragma once

namespace magnetar {

/// Registers Player02, Movement, ControllerFollowFinger, the machine-model parts, Gun and TrackLayout.
void RegisterRunnerTypes();

}  // namespace magnetar
