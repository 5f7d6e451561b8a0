// WholeNumber.h: reading a 32-bit whole number from text that a person typed or edited.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Decimal digits with at most one leading sign ("+" or "-"), white space allowed
// around them: "12", " -3 " and "+7" read; "+-3", "1 2", "", "0x10" and numbers
// outside the 32-bit range read as nothing.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// The text without the white space at either end.
std::string_view trimSpace(std::string_view text);

}  // namespace engine
