/*
 * Lays the built-in sprites out in one atlas in two separate steps. BuildTable works from the
 * declared widths and heights alone, giving positions, UVs and a name index; GetSpriteAtlas then
 * paints the art and copies it to those positions. Both results are function-local statics, built
 * once on first use, so looking a sprite up does not paint anything. The art list, `sprites` and
 * `places` share one index, which ties a painted sprite to its slot.
 */
#include "platform/ui/sprites.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>

#include "platform/ui/sprite_art.hpp"

namespace magnetar {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPadding = 4;  // transparent gap so filtering and mipmaps do not bleed between sprites

struct Placed {
    int x = 0, y = 0;
};

struct Table {
    std::vector<SpriteInfo> sprites;
    std::vector<Placed> places;
    std::map<std::string, std::size_t, std::less<>> byName;
    int height = 0;
};

int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Shelf packing, tallest first: plenty for a few dozen sprites and needs no pixels.
Table BuildTable() {
    const auto& art = SpriteArtList();
    Table t;
    t.sprites.resize(art.size());
    t.places.resize(art.size());
    std::vector<std::size_t> order(art.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices rather than the art, so results can be stored under the original index; equal
    // heights keep list order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return art[a].height > art[b].height; });
    int x = kPadding, y = kPadding, shelf = 0;
    for (std::size_t i : order) {
        const SpriteArt& a = art[i];
        // At x = 900 a sprite 128 wide would end at 1032 with its gap, past 1024, so it opens a
        // new shelf at x = 4.
        if (x + a.width + kPadding > kAtlasWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        t.places[i] = {x, y};
        x += a.width + kPadding;
        shelf = std::max(shelf, a.height);
    }
    t.height = NextPow2(y + shelf + kPadding);
    // A second pass, because the UVs divide by the atlas height, known only once the last shelf is
    // placed.
    for (std::size_t i = 0; i < art.size(); ++i) {
        const SpriteArt& a = art[i];
        SpriteInfo& s = t.sprites[i];
        s.name = a.name;
        s.size = Vec2(static_cast<float>(a.width), static_cast<float>(a.height));
        s.border = a.border;
        const Vec2 atlas(static_cast<float>(kAtlasWidth), static_cast<float>(t.height));
        // Half a texel in from the edge, so filtering never reaches into the gap around the sprite.
        const Vec2 origin(static_cast<float>(t.places[i].x), static_cast<float>(t.places[i].y));
        // A sprite 64 pixels wide at x = 4 gets u from 4.5 / 1024 to 67.5 / 1024.
        s.uvMin = (origin + 0.5f) / atlas;
        s.uvMax = (origin + s.size - 0.5f) / atlas;
        t.byName.emplace(s.name, i);
    }
    return t;
}

const Table& GetTable() {
    static const Table t = BuildTable();
    return t;
}

}  // namespace

const SpriteInfo* FindSprite(std::string_view name) {
    const Table& t = GetTable();
    auto it = t.byName.find(name);
    // Points into the static table, so it stays valid for the process.
    return it == t.byName.end() ? nullptr : &t.sprites[it->second];
}

std::vector<std::string> SpriteNames() {
    std::vector<std::string> out;
    for (const auto& [name, index] : GetTable().byName) out.push_back(name);
    return out;
}

const SpriteAtlas& GetSpriteAtlas() {
    static const SpriteAtlas atlas = [] {
        const Table& t = GetTable();
        const auto& art = SpriteArtList();
        SpriteAtlas a;
        a.width = kAtlasWidth;
        a.height = t.height;
        a.rgba.assign(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4, 0);
        for (std::size_t i = 0; i < art.size(); ++i) {
            paint::Layers layers(art[i].width, art[i].height);
            art[i].paint(layers);
            const auto& px = layers.pixels();
            for (int y = 0; y < art[i].height; ++y)
                for (int x = 0; x < art[i].width; ++x) {
                    const Vec4 c = glm::clamp(px[static_cast<std::size_t>(y * art[i].width + x)], Vec4(0), Vec4(1));
                    const std::size_t o = (static_cast<std::size_t>(t.places[i].y + y) * static_cast<std::size_t>(a.width) +
                                           static_cast<std::size_t>(t.places[i].x + x)) * 4;
                    // Adding 0.5 rounds to nearest, so 0.5 becomes 128; the clamp above keeps the
                    // result within a byte.
                    for (int k = 0; k < 4; ++k) a.rgba[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(c[k] * 255.0f + 0.5f);
                }
        }
        return a;
    }();
    return atlas;
}

}  // namespace magnetar
