// Png.cpp: row flipping and stb_image_write.
#include "app/desktop/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace raftline::desktop {

// Checks a picture's size, turns it upside down into a copy, makes it opaque and hands it to
// stb_image_write, reporting failures through error.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // The size must match exactly: 2 x 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != row * static_cast<std::size_t>(height)) {
        error = "no picture to write";
        return false;
    }
    std::vector<std::uint8_t> flipped(rgba.size());
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 comes from input row 2.
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &rgba[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    // Byte 3 of each pixel is its alpha.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace raftline::desktop
