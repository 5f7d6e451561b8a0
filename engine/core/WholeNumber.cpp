// WholeNumber.cpp: one sign, decimal digits, the 32-bit range.
#include "engine/core/WholeNumber.h"

#include <cctype>
#include <charconv>

namespace engine {

std::string_view trimSpace(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    text = trimSpace(text);
    // from_chars takes a minus but not a plus; strip a plus only when a digit
    // follows, so that "+-3" cannot become a second sign.
    if (text.size() >= 2 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || stop != last) return std::nullopt;
    return value;
}

}  // namespace engine
