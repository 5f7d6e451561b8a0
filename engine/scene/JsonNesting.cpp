// JsonNesting.cpp: the bracket count behind the loader's nesting limit.
#include "engine/scene/JsonNesting.h"

#include <algorithm>

namespace engine {

// Counts open brackets in one pass without recursion, skipping strings and the character after a
// backslash so that an escaped quote does not end a string. With limit 2, "[[[" returns 3 and sets
// `where` to 2; within the limit `where` stays untouched. Stray closing brackets are ignored.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit, std::size_t& where) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (depth > limit) {
                where = i;
                return depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace engine
