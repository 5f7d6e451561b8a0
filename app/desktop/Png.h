// Png.h: writing a framebuffer read-back as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace raftline::desktop {

// `rgba` holds width x height pixels, bottom row first (as GL reads them); the
// file gets them top row first, opaque.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace raftline::desktop
