// Shared helpers for the physics benchmark programs: an engine, a seeded jitter and a step timer.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/services/log.hpp"

namespace magnetar::bench {

/// A headless engine with physics, for benchmarks that go through the components.
struct PhysicsEngine {
    PhysicsEngine() {
        Log::SetQuiet(true);
        InstallPhysics(engine);
    }
    Scene& scene() { return engine.scene(); }
    Engine engine{EngineConfig{MAGNETAR_SOURCE_DIR "/assets", true}};
};

/// Small seeded generator (xorshift64*), so the scenes are the same on every machine.
class Jitter {
public:
    explicit Jitter(uint64_t seed) : state_(seed ? seed : 1) {}
    /// Uniform in [-amount, amount].
    float operator()(float amount) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t r = state_ * 2685821657736338717ull;
        const float unit = static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
        return (unit * 2.0f - 1.0f) * amount;
    }

private:
    uint64_t state_;
};

/// Collects the duration of each timed step and prints mean, median, 95th percentile and worst.
class StepTimes {
public:
    template <class F>
    void Time(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        samples_.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    double Mean() const {
        double sum = 0;
        for (double s : samples_) sum += s;
        return samples_.empty() ? 0 : sum / static_cast<double>(samples_.size());
    }
    double Total() const { return Mean() * static_cast<double>(samples_.size()); }
    void Print(const char* label, double scale = 1.0, const char* unit = "ms") const {
        if (samples_.empty()) return;
        std::vector<double> s = samples_;
        std::sort(s.begin(), s.end());
        const auto at = [&](double q) { return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))]; };
        std::printf("%-28s mean %8.3f %s  median %8.3f  p95 %8.3f  worst %8.3f  (%zu steps)\n", label,
                    Mean() * scale, unit, at(0.5) * scale, at(0.95) * scale, s.back() * scale, s.size());
    }

private:
    std::vector<double> samples_;
};

}  // namespace magnetar::bench
