// Writing framebuffer pixels to PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace magnetar {

/// Writes RGBA pixels stored bottom row first (as GL reads them) as a top-down PNG. Creates the
/// parent folder if needed. False when the size is wrong or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaBottomUp);

}  // namespace magnetar
