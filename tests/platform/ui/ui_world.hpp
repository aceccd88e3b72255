// A headless engine with the UI installed, a scripted pointer and helpers to build canvases.
#pragma once

#include <gtest/gtest.h>

#include "platform/data/loader.hpp"
#include "platform/input/input.hpp"
#include "platform/input/scripted_pointer.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {

struct UiWorld : TestWorld {
    InputState input;
    ScriptedPointer pointer{input};

    explicit UiWorld(int width = 540, int height = 960) {
        Input::Use(&input);
        input.SetScreenSize(width, height);
        engine.AddFrameHook([this] { input.BeginFrame(); });
        InstallUi(engine);
    }
    ~UiWorld() { Input::Use(nullptr); }

    UiSystem& ui() { return *scene().GetSystem<UiSystem>(); }
    Vec2 screen() const { return Vec2(static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())); }
    void Layout() { ui().Layout(screen()); }

    GameObject* MakeCanvas(const std::string& name = "Canvas") {
        GameObject* go = Make(name);
        go->AddComponent<Canvas>();
        return go;
    }
    /// A rect element under `parent`; all values in canvas units.
    RectTransform* MakeRect(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                            Vec2 size, Vec2 pos = Vec2(0)) {
        GameObject* go = Make(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return rt;
    }
    /// A centred image that catches the pointer.
    Image* MakeImage(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = Vec2(0)) {
        RectTransform* rt = MakeRect(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), size, pos);
        return rt->gameObject().AddComponent<Image>();
    }

    /// Builds a scene document's objects into the running scene; returns the load error or "".
    std::string Load(const std::string& json) {
        Json doc;
        std::string error;
        if (!ParseJson(json, "test.json", doc, error)) return error;
        LoadOutcome out = BuildObjects(doc, false, "test.json", scene(), &engine.resources());
        for (GameObject* r : out.roots) scene().MakeLive(*r);
        return out.error;
    }

    /// A tap: down in one frame, up in a later one.
    void Tap(Vec2 at, int holdFrames = 2) {
        pointer.Down(at);
        Step(holdFrames);
        pointer.Up();
        Step(2);
    }
};

}  // namespace magnetar::testing
