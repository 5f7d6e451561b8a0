// Material.h: a material as data: main colour and named float and integer properties.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/MaterialProperties.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// A value: copying a material makes an independent one, which is how every
// renderer owns its own instance.
class Material {
public:
    Material() = default;
    explicit Material(const Color& color) : color_(color) {}

    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

    bool hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
    // The property's value, or `fallback` when the material has no such property.
    float getFloat(std::string_view name, float fallback = 0.0f) const;
    void setFloat(std::string_view name, float value);

    bool hasInt(std::string_view name) const { return ints_.find(name) != ints_.end(); }
    std::int32_t getInt(std::string_view name, std::int32_t fallback = 0) const;
    void setInt(std::string_view name, std::int32_t value);

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, std::int32_t, std::less<>>& ints() const { return ints_; }

    friend bool operator==(const Material&, const Material&) = default;

private:
    Color color_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::int32_t, std::less<>> ints_;
};

}  // namespace engine
