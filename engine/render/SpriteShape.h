// SpriteShape.h: the outline a sprite or interface image is drawn with, a scene field of both.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace engine {

// The game draws its sprites as shapes rather than from pictures, so the
// data says which shape: a plain rectangle, one with rounded corners, a
// circle (or a pill when the sides differ), a ring.
enum class SpriteShape : std::int32_t { Plain, Rounded, Circle, Ring };

template <class E>
struct FieldEnumNames;

template <>
struct FieldEnumNames<SpriteShape> {
    static constexpr std::pair<SpriteShape, std::string_view> names[] = {
        {SpriteShape::Plain, "plain"},
        {SpriteShape::Rounded, "rounded"},
        {SpriteShape::Circle, "circle"},
        {SpriteShape::Ring, "ring"},
    };
};

}  // namespace engine
