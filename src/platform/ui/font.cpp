/*
 * Bakes two DejaVu faces, regular and bold, into a single distance-field atlas and lays out text
 * against it. Get builds the shared atlas once by trying folders until Load succeeds; Load renders
 * glyphs on several threads, packs them into rows and records for each its advance, plane box and
 * texture box. LayoutText decodes UTF-8, breaks it into lines, shrinks the size if asked to, and
 * emits one quad per visible glyph. Glyph metrics are kept in em with y upwards, so the layout
 * just multiplies by the font size.
 */
#include "platform/ui/font.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <stb/stb_truetype.h>

#include "platform/core/engine.hpp"
#include "platform/services/log.hpp"

namespace magnetar {

struct FontAtlas::Face {
    // info keeps a pointer into these bytes, so they must stay alive and unchanged as long as the
    // face is used.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to em
};

namespace {

constexpr int kAtlasWidth = 1024;

std::vector<std::uint32_t> BakedCodepoints() {
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x2190u, 0x2192u, 0x2605u, 0x2713u})
        cps.push_back(c);
    return cps;
}

std::shared_ptr<FontAtlas::Face> OpenFace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto face = std::make_shared<FontAtlas::Face>();
    face->bytes.assign(std::istreambuf_iterator<char>(in), {});
    const int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
    if (face->bytes.empty() || offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) return nullptr;
    // Turns font units into em: in a font with 2048 units per em, an advance of 1024 becomes 0.5.
    face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    return face;
}

struct Bitmap {
    std::uint32_t cp;
    int face, index, w, h, xoff, yoff, advance;
    std::vector<std::uint8_t> px;  // top row first, as stb gives it
};

}  // namespace

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath) {
    auto regular = OpenFace(regularPath), bold = OpenFace(boldPath);
    if (!regular || !bold) return false;
    faces_[0] = regular;
    faces_[1] = bold;
    const auto cps = BakedCodepoints();
    std::vector<Bitmap> bitmaps;
    std::vector<float> scales(2);
    for (int f = 0; f < 2; ++f) {
        Face& face = *faces_[f];
        scales[f] = stbtt_ScaleForMappingEmToPixels(&face.info, kBakeEm);
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&face.info, &asc, &desc, &gap);
        metrics_[f] = {asc * face.emScale, desc * face.emScale, gap * face.emScale};
        for (std::uint32_t cp : cps) {
            const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp));
            // Index 0 means the font lacks the character. It is skipped so that Find falls back to
            // '?', which is kept in any case to make that fallback work.
            if (index == 0 && cp != '?') continue;
            Bitmap b{cp, f, index, 0, 0, 0, 0, 0, {}};
            int lsb = 0;
            stbtt_GetGlyphHMetrics(&face.info, index, &b.advance, &lsb);
            bitmaps.push_back(std::move(b));
        }
    }
    // Distance fields are costly (every pixel against every edge); glyphs are independent, so
    // they are shared out over a few threads. The font data is only read.
    auto bake = [&](std::size_t first, std::size_t step) {
        // Each worker strides through the list: with 4 workers, worker 1 bakes glyphs 1, 5, 9 and
        // so on. No two threads touch the same Bitmap, and the vector must not grow until they are
        // joined.
        for (std::size_t i = first; i < bitmaps.size(); i += step) {
            Bitmap& b = bitmaps[i];
            // The outline sits at 128 and the value drops by 128 over kPadding pixels, so it
            // reaches 0 at the padding's outer edge.
            unsigned char* sdf = stbtt_GetGlyphSDF(&faces_[b.face]->info, scales[static_cast<std::size_t>(b.face)], b.index,
                                                   kPadding, 128, 128.0f / kPadding, &b.w, &b.h, &b.xoff, &b.yoff);
            // Null for glyphs without an outline, such as the space: w and h stay 0, and the glyph
            // keeps its advance but is not visible.
            if (sdf) {
                b.px.assign(sdf, sdf + static_cast<std::size_t>(b.w * b.h));
                stbtt_FreeSDF(sdf, nullptr);
            }
        }
    };
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(bake, t, workers);
    bake(0, workers);
    for (std::thread& t : threads) t.join();
    // Shelf packing, tallest first.
    std::vector<std::size_t> order(bitmaps.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bitmaps[a].h > bitmaps[b].h; });
    std::vector<std::pair<int, int>> at(bitmaps.size());
    int x = 1, y = 1, shelf = 0;
    for (std::size_t i : order) {
        // Starts a new row when the glyph and its one-pixel gap don't fit; the gap keeps texture
        // filtering from picking up a neighbour. shelf is the height of the tallest glyph in the
        // row.
        if (x + bitmaps[i].w + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += bitmaps[i].w + 1;
        shelf = std::max(shelf, bitmaps[i].h);
    }
    width_ = kAtlasWidth;
    // Rounds up to a multiple of 4: 510 gives 513 / 4 * 4 = 512.
    height_ = (y + shelf + 1 + 3) / 4 * 4;  // GL 3.3 takes any size; rows stay 4-byte aligned
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    glyphs_[0].clear();
    glyphs_[1].clear();
    const Vec2 atlas(static_cast<float>(width_), static_cast<float>(height_));
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        // Store bottom row first so v grows upwards like everything else in the UI.
        for (int r = 0; r < b.h; ++r)
            std::copy_n(&b.px[static_cast<std::size_t>((b.h - 1 - r) * b.w)], b.w,
                        &pixels_[static_cast<std::size_t>((at[i].second + r) * width_ + at[i].first)]);
        Glyph g;
        g.advance = static_cast<float>(b.advance) * faces_[b.face]->emScale;
        g.visible = b.w > 0 && b.h > 0;
        // stb measures yoff downwards from the baseline to the top row, so the signs flip: yoff
        // -40 with h 50 spans from -10 to 40 pixels before the division.
        g.planeMin = Vec2(static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.h))) / kBakeEm;
        g.planeMax = Vec2(static_cast<float>(b.xoff + b.w), static_cast<float>(-b.yoff)) / kBakeEm;
        g.uvMin = Vec2(static_cast<float>(at[i].first), static_cast<float>(at[i].second)) / atlas;
        g.uvMax = g.uvMin + Vec2(static_cast<float>(b.w), static_cast<float>(b.h)) / atlas;
        glyphs_[b.face].emplace_back(b.cp, g);
    }
    // Find's binary search needs this order.
    for (auto& list : glyphs_) std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ok_ = true;
    return true;
}

const FontAtlas& FontAtlas::Get() {
    // Runs once, on first use. A failed search is kept as well: ok stays false and the folders are
    // not tried again.
    static const FontAtlas atlas = [] {
        FontAtlas a;
        namespace fs = std::filesystem;
        // The system's copy first (fonts-dejavu-core), then one shipped in the assets folder.
        std::vector<fs::path> dirs{"/usr/share/fonts/truetype/dejavu"};
        if (Engine* engine = Engine::Current()) dirs.emplace_back(engine->resources().root() / "fonts");
        if (const char* env = std::getenv("MAGNETAR_ASSETS")) dirs.emplace_back(fs::path(env) / "fonts");
        dirs.emplace_back(fs::path(MAGNETAR_SOURCE_DIR) / "assets" / "fonts");
        const auto start = std::chrono::steady_clock::now();
        for (const fs::path& d : dirs) {
            if (a.Load((d / "DejaVuSans.ttf").string(), (d / "DejaVuSans-Bold.ttf").string())) {
                a.source_ = d.string();
                break;
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (a.ok())
            Log::Info("ui: font atlas " + std::to_string(a.width_) + "x" + std::to_string(a.height_) + " baked from " + a.source_ +
                      " in " + std::to_string(static_cast<int>(ms)) + " ms");
        else
            Log::Error("ui: DejaVu Sans not found (install fonts-dejavu-core or copy it to assets/fonts); texts are not drawn");
        return a;
    }();
    return atlas;
}

const Glyph* FontAtlas::Find(std::uint32_t cp, bool bold) const {
    if (!ok_) return nullptr;
    const auto& list = glyphs_[bold ? 1 : 0];
    auto it = std::lower_bound(list.begin(), list.end(), cp, [](const auto& e, std::uint32_t c) { return e.first < c; });
    if (it != list.end() && it->first == cp) return &it->second;
    if (cp == '?') return nullptr;
    return Find('?', bold);
}

float FontAtlas::Kerning(std::uint32_t a, std::uint32_t b, bool bold) const {
    const Face* f = faces_[bold ? 1 : 0].get();
    if (!f) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b))) * f->emScale;
}

std::vector<std::uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A byte that can't start a sequence, or a sequence cut off by the end, gives one U+FFFD
        // and skips one byte, so decoding picks up again at the next byte.
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) bad = true;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Skipping just the lead byte keeps valid text after it: E2 82 41 gives U+FFFD twice and
        // then 'A'.
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

namespace {

struct Line {
    std::size_t begin, end;  // code point range, end exclusive, trailing spaces excluded
    float width;             // em
};

float Advance(const FontAtlas& font, const std::vector<std::uint32_t>& cps, std::size_t i, bool bold) {
    const Glyph* g = font.Find(cps[i], bold);
    float a = g ? g->advance : 0;
    // Kerning towards the next character is included, so summed advances match the positions
    // LayoutText gives.
    if (i + 1 < cps.size()) a += font.Kerning(cps[i], cps[i + 1], bold);
    return a;
}

// Greedy breaking at spaces; a single word wider than the box stays on its own line.
std::vector<Line> BreakLines(const FontAtlas& font, const std::vector<std::uint32_t>& cps, bool bold, float maxWidthEm) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // The test is <= rather than < so that empty text and text ending in a newline still yield a
    // last, empty line.
    while (start <= cps.size()) {
        std::size_t end = start;
        float width = 0;
        std::size_t lastBreak = std::string::npos;
        float widthAtBreak = 0;
        while (end < cps.size() && cps[end] != '\n') {
            const float a = Advance(font, cps, end, bold);
            if (cps[end] == ' ') {
                lastBreak = end;
                widthAtBreak = width;
            } else if (width + a > maxWidthEm && lastBreak != std::string::npos && lastBreak > start) {
                // Ends the line before the last space and starts again after it, so characters
                // already measured past the space are measured anew for the next line.
                lines.push_back({start, lastBreak, widthAtBreak});
                start = lastBreak + 1;
                end = start;
                width = 0;
                lastBreak = std::string::npos;
                continue;
            }
            width += a;
            ++end;
        }
        // Trailing spaces are taken off the width so that centred and right-aligned lines go by
        // their visible text.
        std::size_t trimmed = end;
        float w = width;
        while (trimmed > start && cps[trimmed - 1] == ' ') w -= Advance(font, cps, --trimmed, bold);
        lines.push_back({start, trimmed, w});
        if (end >= cps.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

TextLayout LayoutText(const FontAtlas& font, std::string_view utf8, const TextSettings& st, const Rect& box) {
    TextLayout out;
    if (!font.ok() || !(st.fontSize > 0)) return out;
    const auto cps = DecodeUtf8(utf8);
    const bool bold = st.bold;
    const float lineEm = font.lineHeight(bold) * std::max(st.lineSpacing, 0.0f);
    const float blockEm = font.ascent(bold) - font.descent(bold);
    float size = st.fontSize;
    std::vector<Line> lines;
    auto fit = [&](float s) {
        // Replaces lines on each call. Line widths are in em, so the box width is divided by the
        // size: 300 pixels at size 30 allow 10 em.
        lines = BreakLines(font, cps, bold, st.wrap ? box.size.x / s : 1e30f);
        float widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        const float height = (static_cast<float>(lines.size()) - 1) * lineEm + blockEm;
        return Vec2(widest, height) * s;
    };
    Vec2 extent = fit(size);
    if (st.bestFit && (extent.x > box.size.x || extent.y > box.size.y)) {
        float lo = std::min(std::max(st.minSize, 1.0f), size), hi = size;
        // Bisects towards the largest size that fits; 12 halvings narrow a range of 48 to about
        // 0.012.
        for (int i = 0; i < 12; ++i) {
            const float mid = 0.5f * (lo + hi);
            const Vec2 e = fit(mid);
            (e.x <= box.size.x && e.y <= box.size.y ? lo : hi) = mid;
        }
        size = lo;
        // Needed because the last trial may have left lines broken for a different size.
        extent = fit(size);
    }
    out.fontSize = size;
    out.extent = extent;
    // Alignments run row by row from the top left: 5 gives column 2 and row 1, right-aligned and
    // vertically centred.
    const int col = static_cast<int>(st.alignment) % 3, row = static_cast<int>(st.alignment) / 3;
    const float top = row == 0 ? box.max().y : row == 1 ? box.center().y + extent.y * 0.5f : box.min.y + extent.y;
    float baseline = top - font.ascent(bold) * size;
    for (const Line& line : lines) {
        const float w = line.width * size;
        float x = col == 0 ? box.min.x : col == 1 ? box.center().x - w * 0.5f : box.max().x - w;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = font.Find(cps[i], bold);
            if (!g) continue;
            if (g->visible)
                out.quads.push_back({Vec2(x, baseline) + g->planeMin * size, Vec2(x, baseline) + g->planeMax * size, g->uvMin, g->uvMax});
            // Invisible glyphs advance too, which is how spaces take up room.
            x += Advance(font, cps, i, bold) * size;
        }
        baseline -= lineEm * size;
    }
    return out;
}

}  // namespace magnetar
