// Internal: the scheduler's record of one running timed sequence.
#pragma once

#include <coroutine>
#include <functional>

#include "platform/core/coroutine.hpp"
#include "platform/core/object.hpp"

namespace magnetar {

struct RoutineState {
    enum class Wait { None, Frame, Seconds, Until };
    uint32_t id = 0;
    RefBase owner;
    Coroutine::Handle root;
    std::coroutine_handle<> leaf;  // innermost frame: the one to resume
    Wait wait = Wait::None;
    double until = 0;
    uint64_t frame = 0;
    std::function<bool()> condition;
    bool running = false;
    bool stopped = false;
    bool dead = false;
};

/// The sequence being resumed right now; awaiters record their wait in it.
RoutineState* CurrentRoutine();
void SetCurrentRoutine(RoutineState* s);

}  // namespace magnetar
