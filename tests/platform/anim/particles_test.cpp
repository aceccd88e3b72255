// Particle counts, emission, end of life and isPlaying, headless.
#include <gtest/gtest.h>

#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

struct Fx {
    TestWorld w;
    ParticleSystem* ps = nullptr;
    // Setup is a plain function pointer, so the lambdas passed in can't capture anything. It runs
    // after the default lifetime is set and may replace it.
    explicit Fx(void (*setup)(ParticleSystem&) = nullptr) {
        InstallAnim(w.engine);
        GameObject* go = w.Make("Fx");
        // The object stays inactive until its fields are set, because a system that plays on start
        // emits its burst on activation; later changes would miss those particles.
        go->SetActive(false);
        ps = go->AddComponent<ParticleSystem>();
        ps->lifetime = {0.5f, 1.0f};
        if (setup) setup(*ps);
        go->SetActive(true);
    }
};

TEST(Particles, BurstCountThenEndOfLife) {
    Fx fx;
    EXPECT_TRUE(fx.ps->isPlaying()) << "plays on start";
    EXPECT_EQ(fx.ps->particleCount(), 20);
    fx.w.Run(0.4);
    EXPECT_EQ(fx.ps->particleCount(), 20) << "none older than the shortest lifetime yet";
    EXPECT_TRUE(fx.ps->isPlaying());
    // 1.1 s in total, past the longest lifetime of 1.0 s.
    fx.w.Run(0.7);
    EXPECT_EQ(fx.ps->particleCount(), 0);
    EXPECT_FALSE(fx.ps->isPlaying()) << "a finished burst stops playing by itself";
    EXPECT_FALSE(fx.ps->IsAlive());
}

TEST(Particles, RateEmitsOverTheDurationAndTheCapHolds) {
    Fx fx([](ParticleSystem& p) {
        p.burst = 0;
        p.rate = 100;
        p.duration = 0.5f;
        p.lifetime = {5, 5};
        p.maxParticles = 30;
    });
    // 100 a second for 0.1 s makes 10, give or take one for the frame on which an emission falls.
    fx.w.Run(0.1);
    EXPECT_NEAR(fx.ps->particleCount(), 10, 1);
    // The full 0.5 s of emission would make 50 particles, and with a 5 s lifetime none dies in
    // between, so 30 can come from the cap alone.
    fx.w.Run(1.0);
    EXPECT_EQ(fx.ps->particleCount(), 30) << "maxParticles caps the stream";
    EXPECT_FALSE(fx.ps->isEmitting());
    EXPECT_TRUE(fx.ps->isPlaying()) << "still playing while particles live";
}

TEST(Particles, StopPlayAndLoop) {
    Fx fx([](ParticleSystem& p) {
        p.playOnAwake = false;
        p.loop = true;
        p.duration = 0.2f;
        p.burst = 5;
        // Particles that outlive the test make the count a plain sum of the bursts: three times 5
        // is 15.
        p.lifetime = {10, 10};
    });
    EXPECT_FALSE(fx.ps->isPlaying());
    EXPECT_EQ(fx.ps->particleCount(), 0);
    fx.ps->Play();
    fx.w.Run(0.5);  // bursts at 0, 0.2 and 0.4
    EXPECT_EQ(fx.ps->particleCount(), 15);
    fx.ps->Stop();
    EXPECT_FALSE(fx.ps->isPlaying()) << "Stop ends playing at once";
    EXPECT_TRUE(fx.ps->IsAlive()) << "live particles fade out on their own";
    fx.w.Run(0.5);
    EXPECT_EQ(fx.ps->particleCount(), 15) << "no more bursts after Stop";
    fx.ps->Play();
    // The new burst is there as soon as Play returns: 15 + 5.
    EXPECT_EQ(fx.ps->particleCount(), 20) << "Play bursts again even while particles live";
    // With true, Stop also removes the live particles instead of letting them run out.
    fx.ps->Stop(true);
    EXPECT_EQ(fx.ps->particleCount(), 0);
}

TEST(Particles, GravityShapeAndColourOverLife) {
    Fx fx([](ParticleSystem& p) {
        p.shape = EmitShape::Cone;
        p.angle = 10;
        p.speed = {5, 5};
        p.gravity = 1;
        p.lifetime = {1, 1};
        p.colorOverLife = {{1, 0, 0, 1}, {0, 0, 1, 0}};
        p.sizeEnd = 0;
    });
    // Within 10 degrees of straight up, a speed of 5 keeps at least 5 * cos(10°), about 4.92,
    // upwards. This is checked before a frame runs, while gravity has not yet slowed anything.
    for (const Particle& p : fx.ps->particles()) EXPECT_GT(p.velocity.y, 5 * std::cos(10 * math::kDeg2Rad) - 1e-3f);
    // Half of the one-second life, so colour, alpha and size should each be half way to their end
    // values.
    fx.w.Step(30, 1.0f / 60);  // 0.5 s
    for (const Particle& p : fx.ps->particles()) {
        const Color c = fx.ps->ColorAt(p);
        EXPECT_NEAR(c.r, 0.5f, 0.02f);
        EXPECT_NEAR(c.a, 0.5f, 0.02f);
        EXPECT_NEAR(fx.ps->SizeAt(p), 0.5f * p.size, 0.02f * p.size);
    }
    // Under gravity the fastest riser has slowed by about 9.81 * 0.5.
    float top = -1e9f;
    for (const Particle& p : fx.ps->particles()) top = std::max(top, p.velocity.y);
    // About 5 - 4.9 = 0.1 is left. The fastest one is compared because the cone's tilt costs the
    // others up to 0.08 of their rise.
    EXPECT_NEAR(top, 5 - 9.81f * 0.5f, 0.05f);
}

TEST(Particles, DestroyWhenDoneRemovesTheObject) {
    Fx fx([](ParticleSystem& p) { p.destroyWhenDone = true; });
    // The system goes away with its object, so fx.ps must not be used after the run; the Ref can
    // still be asked.
    Ref<GameObject> go = &fx.ps->gameObject();
    fx.w.Run(1.2);
    EXPECT_FALSE(go) << "a one-shot effect cleans up after itself";
}

}  // namespace
}  // namespace magnetar::testing
