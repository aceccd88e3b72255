/*
 * Turns a bottom-up RGBA buffer into an opaque top-down PNG by copying the rows in reverse into a
 * second buffer, which leaves the caller's pixels untouched.
 */
#include "platform/render/screenshot.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <stb/stb_image_write.h>

namespace magnetar {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaBottomUp) {
    if (width <= 0 || height <= 0) return false;
    // Widened before multiplying so that large sizes don't overflow int. A 2x3 image has 8-byte
    // rows and must supply exactly 24 bytes.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (rgbaBottomUp.size() != row * static_cast<std::size_t>(height)) return false;
    std::vector<std::uint8_t> flipped(rgbaBottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &rgbaBottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
    // The frame is opaque; the read-back alpha may not be, and viewers would show it see-through.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code overload doesn't throw; if the folder can't be made, the write below fails
    // and reports it.
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) != 0;
}

}  // namespace magnetar
