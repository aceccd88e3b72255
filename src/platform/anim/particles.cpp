/*
 * Simulates particle effects on the CPU and works out their colour and size for drawing. Play
 * resets the clock and emits the burst; Simulate then adds particles at the steady rate, ages and
 * moves them, and detects the end of the effect. Both create particles through Emit, which
 * enforces the cap. While enabled, a system is listed in its scene's ParticleWorld, whose Live
 * returns the systems that have something to draw.
 */
#include "platform/anim/particles.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/time.hpp"

namespace magnetar {
namespace {
// Effects draw their own numbers so they never disturb the game's seeded sequence.
std::atomic<std::uint64_t> g_seed{0x9E3779B97F4A7C15ull};
// Hard limit for one system. Emit applies it again after Validate, because code can change the
// public maxParticles at any time.
constexpr int kParticleCap = 100000;
}  // namespace

void ParticleSystem::Fields(FieldTable<ParticleSystem>& t) {
    t.add("duration", &ParticleSystem::duration)
        .add("loop", &ParticleSystem::loop)
        .add("playOnAwake", &ParticleSystem::playOnAwake)
        .add("burst", &ParticleSystem::burst)
        .add("rate", &ParticleSystem::rate)
        .add("lifetime", &ParticleSystem::lifetime)
        .add("speed", &ParticleSystem::speed)
        .add("size", &ParticleSystem::size)
        .add("sizeEnd", &ParticleSystem::sizeEnd)
        .add("colors", &ParticleSystem::colors)
        .add("colorOverLife", &ParticleSystem::colorOverLife)
        .add("gravity", &ParticleSystem::gravity)
        .add("drag", &ParticleSystem::drag)
        .add("shape", &ParticleSystem::shape)
        .add("radius", &ParticleSystem::radius)
        .add("angle", &ParticleSystem::angle)
        .add("spin", &ParticleSystem::spin)
        .add("look", &ParticleSystem::look)
        .add("additive", &ParticleSystem::additive)
        .add("space", &ParticleSystem::space)
        .add("maxParticles", &ParticleSystem::maxParticles)
        .add("destroyWhenDone", &ParticleSystem::destroyWhenDone);
}

// Conditions written as !(x > 0) also reject NaN, which x <= 0 would let through. A positive
// duration matters to Simulate, which takes a remainder by it.
void ParticleSystem::Validate(LoadContext& ctx) const {
    auto range = [](Vec2 r) { return r.x <= r.y; };
    if (!(duration > 0)) ctx.Fail("a duration above 0");
    if (burst < 0 || !(rate >= 0)) ctx.Fail("a burst and rate of at least 0");
    if (!(lifetime.x > 0) || !range(lifetime)) ctx.Fail("a lifetime range [min, max] above 0");
    if (!range(speed) || !range(size) || !range(spin)) ctx.Fail("ranges written [min, max]");
    if (size.x < 0 || sizeEnd < 0) ctx.Fail("sizes of at least 0");
    if (colorOverLife.empty()) ctx.Fail("at least one colorOverLife key");
    if (drag < 0 || radius < 0 || angle < 0 || angle > 180) ctx.Fail("drag and radius of at least 0 and an angle from 0 to 180");
    if (maxParticles < 1 || maxParticles > kParticleCap) ctx.Fail("maxParticles from 1 to " + std::to_string(kParticleCap));
}

void ParticleSystem::OnEnable() {
    if (auto* w = gameObject().scene().GetSystem<ParticleWorld>()) w->Add(this);
    if (playOnAwake) Play();
}

// The particles are kept but neither drawn nor updated while disabled. With playOnAwake, enabling
// again adds a new burst to them.
void ParticleSystem::OnDisable() {
    if (auto* w = gameObject().scene().GetSystem<ParticleWorld>()) w->Remove(this);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

// Particles already alive stay and count towards the cap, so a repeated Play may emit less than a
// full burst.
void ParticleSystem::Play() {
    playing_ = emitting_ = true;
    elapsed_ = carry_ = 0;
    Emit(burst);
}

// Without `clear`, the remaining particles live out their time in Simulate. Since playing_ is
// already false, the end-of-effect step there, including destroyWhenDone, does not run.
void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) particles_.clear();
}

// A xorshift generator that seeds itself on first use. Zero marks "not seeded" and would also stay
// zero under the shifts, so the seed is made odd. The top 24 bits of the product divided by 2^24
// fit a float exactly and give a value from 0 up to, but not including, 1.
float ParticleSystem::Random01() {
    if (rng_ == 0) rng_ = g_seed.fetch_add(0x9E3779B97F4A7C15ull) | 1;
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1u << 24);
}

// Returns a unit direction and writes the start offset, both in the object's own axes.
Vec3 ParticleSystem::RandomDirection(Vec3& offset) {
    Vec3 d;
    // Points outside the unit ball are drawn again, which keeps directions from clustering towards
    // the cube's corners. Points too near the centre are rejected because they cannot be
    // normalised reliably.
    do {
        d = Vec3(Random01(), Random01(), Random01()) * 2.0f - 1.0f;
    } while (glm::dot(d, d) > 1 || glm::dot(d, d) < 1e-6f);
    d = glm::normalize(d);
    switch (shape) {
        case EmitShape::Point: offset = Vec3(0); break;
        // The cube root spreads offsets evenly through the volume; a plain random factor would
        // crowd them at the centre.
        case EmitShape::Sphere: offset = d * radius * std::cbrt(Random01()); break;
        case EmitShape::Hemisphere:
            d.y = std::abs(d.y);
            offset = d * radius * std::cbrt(Random01());
            break;
        case EmitShape::Cone: {
            // Uniform over the cap of directions within `angle` of +Y.
            const float cosMax = std::cos(angle * math::kDeg2Rad);
            // Equal steps in height cover equal areas on a sphere. At 25 degrees cosMax is about
            // 0.906, so y runs from 1 down to that.
            const float y = 1 - Random01() * (1 - cosMax);
            const float r = std::sqrt(std::max(0.0f, 1 - y * y)), a = Random01() * 6.2831853f;
            d = Vec3(r * std::cos(a), y, r * std::sin(a));
            const float disc = radius * std::sqrt(Random01()), b = Random01() * 6.2831853f;
            offset = Vec3(disc * std::cos(b), 0, disc * std::sin(b));
            break;
        }
    }
    return d;
}

void ParticleSystem::Emit(int count) {
    const int cap = std::clamp(maxParticles, 1, kParticleCap);
    // With a cap of 300 and 290 alive, a request for 20 yields 10. The result is negative if
    // maxParticles was lowered below the live count, and the next line then returns.
    count = std::min(count, cap - particleCount());
    if (count <= 0) return;
    if (particles_.capacity() < static_cast<std::size_t>(cap)) particles_.reserve(static_cast<std::size_t>(std::min(cap, 4096)));
    const Transform& tr = transform();
    const bool world = space == SimulationSpace::World;
    const Mat4 toWorld = tr.LocalToWorld();
    const Quat rot = tr.rotation();
    for (int i = 0; i < count; ++i) {
        Particle p;
        Vec3 offset;
        const Vec3 dir = RandomDirection(offset);
        const float v = RandomIn(speed);
        p.position = world ? Vec3(toWorld * Vec4(offset, 1)) : offset;
        // Only the rotation is applied, so the object's scale does not change the speed.
        p.velocity = (world ? rot * dir : dir) * v;
        // The lower bound keeps the divisions by lifetime in ColorAt and SizeAt valid.
        p.lifetime = std::max(RandomIn(lifetime), 1e-3f);
        p.size = RandomIn(size);
        p.spin = RandomIn(spin);
        p.angle = Random01() * 360;
        // With three colours, 0.7 gives 2.1 and so index 2. The min guards against the product
        // rounding up to the size itself.
        if (!colors.empty()) p.color = colors[std::min(colors.size() - 1, static_cast<std::size_t>(Random01() * static_cast<float>(colors.size())))];
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    if (emitting_) {
        elapsed_ += dt;
        // Keeps the fraction of a particle left over between frames. At rate 30 and dt 0.016 each
        // step adds 0.48, so the third reaches 1.44, emits one and carries 0.44.
        carry_ += std::max(rate, 0.0f) * dt;
        const int n = static_cast<int>(std::min(carry_, 1.0e6f));
        carry_ -= static_cast<float>(n);
        Emit(n);
        if (elapsed_ >= duration) {
            if (loop) {
                elapsed_ = std::fmod(elapsed_, duration);
                Emit(burst);
            } else {
                emitting_ = false;
            }
        }
    }
    const Vec3 fall(0, -9.81f * gravity * dt, 0);
    // Clamped at zero, because a large drag * dt would otherwise reverse the velocity.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Fills the gap with the last particle, so removal is cheap but order is not kept. The
            // index stays put because the moved particle has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + fall) * keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        ++i;
    }
    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
        if (destroyWhenDone) Destroy(&gameObject());
    }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    Color c{1, 1, 1, 1};
    if (!colorOverLife.empty()) {
        // Maps age onto the evenly spaced keys. With three keys and t = 0.75, x is 1.5, halfway
        // between keys 1 and 2; at t = 1 both indices are the last key.
        const float x = t * static_cast<float>(colorOverLife.size() - 1);
        const std::size_t i = std::min(static_cast<std::size_t>(x), colorOverLife.size() - 1);
        const std::size_t j = std::min(i + 1, colorOverLife.size() - 1);
        c = math::Lerp(colorOverLife[i], colorOverLife[j], x - static_cast<float>(i));
    }
    return {c.r * p.color.r, c.g * p.color.g, c.b * p.color.b, c.a * p.color.a};
}

float ParticleSystem::SizeAt(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    // A start size of 0.2 with sizeEnd 0.2 is 0.12 at half life and 0.04 at the end.
    return p.size * (1 + (sizeEnd - 1) * t);
}

void ParticleWorld::Remove(ParticleSystem* p) {
    std::erase_if(systems_, [p](const Ref<ParticleSystem>& r) { return !r || r.Get() == p; });
}

// Drops references to destroyed systems first, so the loop can dereference the rest. The raw
// pointers are meant for immediate use, not for keeping.
std::vector<ParticleSystem*> ParticleWorld::Live() {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
    std::vector<ParticleSystem*> out;
    for (const auto& r : systems_)
        if (r->particleCount() > 0) out.push_back(r.Get());
    return out;
}

}  // namespace magnetar
