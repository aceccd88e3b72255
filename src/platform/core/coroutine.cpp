// Awaiters of timed sequences: each records its wait in the sequence being resumed.
#include "platform/core/coroutine.hpp"

#include <exception>
#include <string>

#include "platform/core/routine_state.hpp"
#include "platform/core/time.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {
// The sequence being resumed; the awaiters below write their wait into it.
RoutineState* g_current = nullptr;

RoutineState& Current() {
    // Awaiting outside a started sequence is a programming error; fail loudly rather than corrupt state.
    if (!g_current) std::terminate();
    return *g_current;
}
}  // namespace

RoutineState* CurrentRoutine() { return g_current; }
void SetCurrentRoutine(RoutineState* s) { g_current = s; }

// Hands control straight back to the awaiting sequence, making it the leaf again so the next
// resume targets it. An outermost sequence has no continuation and returns to whoever resumed it.
std::coroutine_handle<> Coroutine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    std::coroutine_handle<> next = h.promise().continuation;
    if (!next) return std::noop_coroutine();
    if (g_current) g_current->leaf = next;
    return next;
}

// The exception ends here: the sequence goes on to its final suspend, so an awaiting parent
// continues as if it had finished normally.
void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("timed sequence ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("timed sequence ended by an unknown exception");
    }
}

// The child becomes the leaf and starts at once, without waiting for a frame.
std::coroutine_handle<> Coroutine::await_suspend(std::coroutine_handle<> parent) noexcept {
    handle_.promise().continuation = parent;
    Current().leaf = handle_;
    return handle_;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const noexcept {
    RoutineState& s = Current();
    s.leaf = h;
    s.wait = RoutineState::Wait::Seconds;
    s.until = Time::time + seconds;
    // Recorded so a zero or negative wait can still be held back until a later frame.
    s.frame = Time::frameCount;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const noexcept {
    RoutineState& s = Current();
    s.leaf = h;
    s.wait = RoutineState::Wait::Frame;
    s.frame = Time::frameCount;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const noexcept {
    RoutineState& s = Current();
    s.leaf = h;
    s.wait = RoutineState::Wait::Until;
    // Copied into the state, so the check does not depend on the awaiter.
    s.condition = condition;
    s.frame = Time::frameCount;
}

}  // namespace magnetar
