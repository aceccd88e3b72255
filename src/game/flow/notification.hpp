// A class-wide notification without arguments: handlers subscribe and unsubscribe by id.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace magnetar {

/// Starts with one do-nothing handler, so raising it never needs a check. Handlers may
/// unsubscribe (themselves or others) while it is being raised; those removed are skipped.
class Notification {
public:
    using Handler = std::function<void()>;

    Notification() { Subscribe([] {}); }

    /// Returns the id to unsubscribe with (never 0).
    uint64_t Subscribe(Handler handler) {
        handlers_.push_back({++nextId_, std::move(handler)});
        return nextId_;
    }
    void Unsubscribe(uint64_t id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void Raise() {
        const auto snapshot = handlers_;
        for (const Entry& e : snapshot)
            if (IsSubscribed(e.id)) e.handler();
    }
    bool IsSubscribed(uint64_t id) const {
        for (const Entry& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    /// Handlers including the built-in empty one.
    size_t Count() const { return handlers_.size(); }

private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    uint64_t nextId_ = 0;
};

}  // namespace magnetar
