// The UI font: DejaVu Sans regular and bold baked at start-up into one signed-distance atlas, and text layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/rect_transform.hpp"

namespace magnetar {

/// One baked glyph; plane coordinates are em units from the pen on the baseline, y up.
struct Glyph {
    float advance = 0;
    Vec2 planeMin{0}, planeMax{0};
    Vec2 uvMin{0}, uvMax{0};
    bool visible = false;  ///< false for spaces
};

/// Distance-field glyph atlas. Edges are at value 0.5; values fall by `kDistancePerPixel` per
/// baked pixel outside, so outlines up to `spread` em wide can be drawn from it at any size.
class FontAtlas {
public:
    static constexpr float kBakeEm = 56;            ///< baked pixels per em
    static constexpr int kPadding = 10;             ///< baked pixels of field around each glyph
    static constexpr float kDistancePerPixel = 12.8f / 255.0f;

    /// Loads and bakes on first call; a missing font leaves an empty atlas (logged once), and
    /// text then lays out with nothing drawn.
    static const FontAtlas& Get();
    /// For tests and tools: bakes from explicit font files; false when either cannot be read.
    bool Load(const std::string& regularPath, const std::string& boldPath);

    bool ok() const { return ok_; }
    /// The glyph for a code point, or the '?' glyph when the font has none; nullptr when not loaded.
    const Glyph* Find(std::uint32_t codepoint, bool bold) const;
    float Kerning(std::uint32_t a, std::uint32_t b, bool bold) const;
    float ascent(bool bold) const { return metrics_[bold].ascent; }    ///< em
    float descent(bool bold) const { return metrics_[bold].descent; }  ///< em, negative
    float lineHeight(bool bold) const { return metrics_[bold].ascent - metrics_[bold].descent + metrics_[bold].lineGap; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Single-channel field, bottom row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Where the font was found, for the log.
    const std::string& source() const { return source_; }

    struct Face;  // stb_truetype state, kept for kerning

private:
    struct Metrics {
        float ascent = 0.8f, descent = -0.2f, lineGap = 0;
    };
    bool ok_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::pair<std::uint32_t, Glyph>> glyphs_[2];  // sorted by code point
    Metrics metrics_[2];
    std::shared_ptr<Face> faces_[2];
    std::string source_;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array names{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

/// How a text is set: size is the em height in the units of the box (canvas units or world units).
struct TextSettings {
    float fontSize = 48;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;          ///< break lines at spaces to stay inside the box width
    bool bestFit = false;      ///< shrink (down to minSize) until the text fits the box
    float minSize = 12;
    float lineSpacing = 1;
};

struct GlyphQuad {
    Vec2 min{0}, max{0};
    Vec2 uvMin{0}, uvMax{0};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    float fontSize = 0;  ///< after best fit
    Vec2 extent{0};      ///< width and height of the set text
};

/// Sets UTF-8 text inside `box`. Pure: the same inputs give the same quads.
TextLayout LayoutText(const FontAtlas& font, std::string_view utf8, const TextSettings& settings, const Rect& box);
/// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::vector<std::uint32_t> DecodeUtf8(std::string_view text);

}  // namespace magnetar
