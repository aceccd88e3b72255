// A level's measurements for tools and the bot: where the track runs and where its arena begins.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// On the root of each level template. Pure data: nothing runs per frame.
/// The track runs from z = 0 along +Z to `arenaEntry`, between rails at x = ±halfWidth (level space).
class TrackLayout : public Component {
    MAGNETAR_COMPONENT(TrackLayout)
public:
    float trackLength = 0;        ///< world units from the start line to the arena entry
    float halfWidth = 0;          ///< distance from the centre line to the inner face of a rail
    Ref<Transform> arenaEntry;    ///< marker at the start of the arena floor
    Ref<Transform> arenaCenter;   ///< marker in the middle of the arena floor, where the fight will stand

    /// The arena entry's world z, or trackLength when the marker is missing.
    float ArenaEntryZ() const;

    static void Fields(FieldTable<TrackLayout>& t);
};

}  // namespace magnetar
