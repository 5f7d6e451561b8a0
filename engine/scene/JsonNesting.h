// JsonNesting.h: how deep JSON text nests, counted over the text before anyone parses it.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The deepest nesting of arrays and objects in `text` (brackets inside strings
// do not count). The parser and every walk over a document recurse, so a file
// of a million brackets must be refused before parsing, not overflow the stack.
// Stops at the first bracket that goes past `limit`, returns that depth and
// puts the bracket's offset in `where`.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit, std::size_t& where);

}  // namespace engine
