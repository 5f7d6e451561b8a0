// MaterialProperties.h: the named material properties that the game sets and the renderer reads.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Float properties that choose how a mesh is drawn. Named as shader authors
// expect, so scene data written for a mainstream engine reads the same.
namespace property {

// Marks a surface as water; the value is the height of its waves.
inline constexpr std::string_view kWaveHeight = "_WaveHeight";
// Above 1, a dark rim: the hull pushed out by this factor.
inline constexpr std::string_view kOutlineScale = "_OutlineScale";
// A rim of this many units of outline, whatever the mesh's size.
inline constexpr std::string_view kOutlineWidth = "_OutlineWidth";

}  // namespace property

// Stencil settings as the user-interface materials carry them, in integer
// properties. The numbers are the graphics APIs' usual ordering.
namespace stencil {

inline constexpr std::string_view kRef = "_Stencil";
inline constexpr std::string_view kComp = "_StencilComp";
inline constexpr std::string_view kOp = "_StencilOp";
inline constexpr std::string_view kReadMask = "_StencilReadMask";
inline constexpr std::string_view kWriteMask = "_StencilWriteMask";
inline constexpr std::string_view kColorMask = "_ColorMask";

enum Compare : std::int32_t {
    kDisabled = 0,
    kNever = 1,
    kLess = 2,
    kEqual = 3,
    kLessEqual = 4,
    kGreater = 5,
    kNotEqual = 6,
    kGreaterEqual = 7,
    kAlways = 8,
};

enum Op : std::int32_t { kKeep = 0, kZero = 1, kReplace = 2 };

inline constexpr std::int32_t kColorMaskAll = 15;

}  // namespace stencil

}  // namespace engine
