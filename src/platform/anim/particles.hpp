// Particle effects: short CPU bursts and streams, simulated even headless so isPlaying stays truthful.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/core/engine.hpp"
#include "platform/render/camera_math.hpp"

namespace magnetar {

enum class EmitShape { Point, Sphere, Hemisphere, Cone };
enum class ParticleLook { Glow, Disc, Square, Star, Ring };
enum class SimulationSpace { World, Local };
template <>
struct EnumNames<EmitShape> {
    static constexpr std::array names{"Point", "Sphere", "Hemisphere", "Cone"};
};
template <>
struct EnumNames<ParticleLook> {
    static constexpr std::array names{"Glow", "Disc", "Square", "Star", "Ring"};
};
template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::array names{"World", "Local"};
};

struct Particle {
    Vec3 position{0};  ///< world, or the system's local space with SimulationSpace::Local
    Vec3 velocity{0};
    float age = 0, lifetime = 1;
    float size = 0.1f;  ///< start size, world units
    float angle = 0, spin = 0;  ///< degrees, degrees per second
    Color color;        ///< start colour, multiplied by colorOverLife
};

/// A burst of `burst` particles at Play and, while `duration` lasts, `rate` more per second.
/// Emission comes from the object's position (and shape, turned with it): a sphere or
/// hemisphere of `radius`, or a cone of half-angle `angle` around the object's +Y axis.
/// Sizes shrink or grow towards `sizeEnd` times the start size; colours run through
/// `colorOverLife` (evenly spaced keys), times a start colour picked from `colors`.
class ParticleSystem : public Component {
    MAGNETAR_COMPONENT(ParticleSystem)
public:
    float duration = 0.5f;  ///< seconds of emission
    bool loop = false;      ///< emit again every `duration` until Stop
    bool playOnAwake = true;  ///< play each time the object is enabled
    int burst = 20;
    float rate = 0;  ///< particles per second during the emission
    Vec2 lifetime{0.6f, 1.0f};  ///< seconds, random in range
    Vec2 speed{2, 4};           ///< world units per second
    Vec2 size{0.15f, 0.3f};
    float sizeEnd = 0.2f;
    std::vector<Color> colors;  ///< start colours, one picked per particle; white when empty
    std::vector<Color> colorOverLife{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}};
    float gravity = 0;  ///< multiples of 9.81 down
    float drag = 0;     ///< fraction of speed lost per second
    EmitShape shape = EmitShape::Sphere;
    float radius = 0.1f;
    float angle = 25;   ///< cone half-angle, degrees
    Vec2 spin{0, 0};    ///< degrees per second, random in range
    ParticleLook look = ParticleLook::Glow;
    bool additive = false;
    SimulationSpace space = SimulationSpace::World;
    int maxParticles = 300;
    bool destroyWhenDone = false;  ///< destroy the object once a non-looping effect has ended

    static void Fields(FieldTable<ParticleSystem>& t);
    void Validate(LoadContext& ctx) const;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Starts emitting from the beginning: a new burst each call, even while playing.
    void Play();
    /// Stops emitting; with `clear` the live particles go too. isPlaying is false at once.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now (up to maxParticles alive), playing or not.
    void Emit(int count);

    /// From Play until Stop, or until a non-looping emission has ended and its last particle died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    /// True while emitting or while any particle lives (also after Stop).
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances emission and particles by `dt` seconds (Update does this with the frame time).
    void Simulate(float dt);
    /// Colour and size of a particle at its age; shared by drawing and tests.
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

private:
    float Random01();
    float RandomIn(Vec2 range) { return range.x + (range.y - range.x) * Random01(); }
    Vec3 RandomDirection(Vec3& offset);

    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false;
    float elapsed_ = 0, carry_ = 0;
    std::uint64_t rng_ = 0;
};

/// Per-scene list of live particle effects (made by InstallAnim), for drawing.
class ParticleWorld : public SceneSystem {
public:
    explicit ParticleWorld(Scene& scene) : scene_(&scene) {}
    /// In a windowed run, draws the particles into the frame the render system drew.
    void EndOfFrame() override;
    void Add(ParticleSystem* p) { systems_.emplace_back(p); }
    void Remove(ParticleSystem* p);
    std::vector<ParticleSystem*> Live();
    void OnUnload() override { systems_.clear(); }

private:
    Scene* scene_;
    std::vector<Ref<ParticleSystem>> systems_;
};

/// Draws every live particle of the scene as camera-facing sprites, depth-tested against the 3D
/// view and not writing depth. Call after the 3D pass and before the UI; needs a GL 3.3 context.
void DrawParticles(Scene& scene, const CameraPose& camera, const Lens& lens, glm::ivec2 size);
/// Frees the particle GL objects while their context is current; with `contextAlive` false it
/// only forgets them (the window is already gone).
void ShutdownParticleGraphics(bool contextAlive = true);

}  // namespace magnetar
