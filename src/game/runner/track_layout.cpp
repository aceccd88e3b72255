/*
 * Reports level measurements, with a computed arena entry when the marker is unset.
 */
#include "game/runner/track_layout.hpp"

namespace magnetar {

float TrackLayout::ArenaEntryZ() const {
    if (const Transform* entry = arenaEntry.Get()) return entry->position().z;
    // Measured from this object's own z: a root at 100 with trackLength 80 gives 180.
    return transform().position().z + trackLength;
}

void TrackLayout::Fields(FieldTable<TrackLayout>& t) {
    t.add("trackLength", &TrackLayout::trackLength)
        .add("halfWidth", &TrackLayout::halfWidth)
        .add("arenaEntry", &TrackLayout::arenaEntry)
        .add("arenaCenter", &TrackLayout::arenaCenter);
}

}  // namespace magnetar
