// The built-in sprites, painted by code at start-up into one atlas: names, natural sizes, 9-slice borders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace magnetar {

/// One sprite of the atlas. Sizes are pixels of the atlas, which are also its natural size in
/// canvas units. Borders (left, bottom, right, top) mark the corners kept unstretched by
/// sliced drawing.
struct SpriteInfo {
    std::string name;
    Vec2 size{0};
    Vec4 border{0};
    Vec2 uvMin{0}, uvMax{0};  ///< in the atlas, v = 0 at the bottom row
};

/// The table is built on first use without painting anything, so headless runs can size images.
const SpriteInfo* FindSprite(std::string_view name);
std::vector<std::string> SpriteNames();

/// Premultiplied RGBA pixels, bottom row first.
struct SpriteAtlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
/// Paints every sprite on first call (a few milliseconds) and keeps the result for the process.
const SpriteAtlas& GetSpriteAtlas();

/// The atlas sprite drawn under sliced images that ask for a drop shadow: a blurred rounded box
/// whose inner rectangle sits `kShadowInset` pixels in from the sprite's edges.
inline constexpr const char* kShadowSprite = "soft_shadow";
/// The same for pictures without slicing borders (circles, icons): a blurred disc, stretched to fit.
inline constexpr const char* kRoundShadowSprite = "soft_shadow_round";
inline constexpr float kShadowInset = 48;

}  // namespace magnetar
