// A component that writes every engine moment it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"

namespace magnetar::testing {

// A static inside an inline function is one object for the whole program, so the journal outlives
// each test and has to be cleared by the next one.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    MAGNETAR_COMPONENT(Recorder)
public:
    Ref<GameObject> target;
    int value = 0;
    // These names are the keys that scene files use.
    static void Fields(FieldTable<Recorder>& t) { t.add("target", &Recorder::target).add("value", &Recorder::value); }

    // Lines read "name:hook", with the object's name taken at the moment of the call.
    void Log(const char* hook) { Journal().push_back(gameObject().name + ":" + hook); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

}  // namespace magnetar::testing
