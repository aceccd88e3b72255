// The list of built-in sprites with the code that paints each (internal to the UI module).
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/sprite_paint.hpp"

namespace magnetar {

struct SpriteArt {
    const char* name;
    int width, height;
    Vec4 border;  ///< left, bottom, right, top
    std::function<void(paint::Layers&)> paint;
};

const std::vector<SpriteArt>& SpriteArtList();

}  // namespace magnetar
