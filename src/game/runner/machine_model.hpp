// Machine models made of marbles: the finished model's parts, and the assembly whose marbles glide into place.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class SmoothPart;

/// The finished model: its marbles are the player's body in the arena.
class ModelMagnets : public Component {
    MAGNETAR_COMPONENT(ModelMagnets)
public:
    std::vector<Ref<GameObject>> models;  ///< the marbles, owned by the scene (children of the model)
    Ref<Transform> gunPos;                ///< where the gun sits on this model

    static void Fields(FieldTable<ModelMagnets>& t);
};

/// One gliding marble of an assembly; removes itself (not the marble) on arrival.
class MovingTarget : public Component {
    MAGNETAR_COMPONENT(MovingTarget)
public:
    Ref<SmoothPart> smoothPart;
    Ref<Transform> target;
    float speed = 2;  ///< world units per second
    bool move = false;

    void Update() override;

    static void Fields(FieldTable<MovingTarget>& t);
};

/// The assembly cloned at an upgrade: marbles glide to their places, then the finished model
/// (cloned hidden before the first frame) is shown and the assembly removes itself.
class SmoothPart : public Component {
    MAGNETAR_COMPONENT(SmoothPart)
public:
    std::vector<Ref<GameObject>> marbleObject;  ///< gliding marbles (those with a MovingTarget take part)
    std::vector<Ref<GameObject>> marbleMoving;  ///< destination of each marble, same position in the list
    Ref<GameObject> model;                      ///< finished model template, inactive
    int32_t index = 0;                          ///< arrival counter, starts at 5
    int32_t realIndex = 0;                      ///< number of gliding marbles
    bool once = false;
    Ref<GameObject> modelMagnets;               ///< the hidden clone of `model`

    void Start() override;
    /// Shows the finished model once enough marbles have arrived.
    void CheckIndex();

    static void Fields(FieldTable<SmoothPart>& t);

private:
    void StartGliding();
};

}  // namespace magnetar
