// Slot-map registry behind Ref<T>.
#include "platform/core/object.hpp"

namespace magnetar {
namespace {

// Gives each Object a numbered slot with a generation, and turns handles back into pointers by
// checking both. Deletion advances the generation before the slot goes on the free list, so
// handles to the old object no longer match the next one there.
struct SlotEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<SlotEntry> slots{SlotEntry{}};  // slot 0 stays empty: it means none
    std::vector<uint32_t> free;
    std::size_t live = 0;
};

// Built on first use, so it exists before the first Object registers.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    if (r.free.empty()) {
        slot_ = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    } else {
        slot_ = r.free.back();
        r.free.pop_back();
    }
    r.slots[slot_].object = this;
    generation_ = r.slots[slot_].generation;
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    SlotEntry& e = r.slots[slot_];
    e.object = nullptr;
    // If slot 3 was at generation 1, it moves to 2 and an old handle (3, 1) resolves to null.
    if (++e.generation == 0) e.generation = 1;  // zero never names a live object
    r.free.push_back(slot_);
    --r.live;
}

Object* RefBase::GetObject() const {
    if (slot == 0) return nullptr;
    const Registry& r = registry();
    if (slot >= r.slots.size()) return nullptr;
    const SlotEntry& e = r.slots[slot];
    return e.generation == generation ? e.object : nullptr;
}

std::size_t LiveObjectCount() { return registry().live; }

}  // namespace magnetar
