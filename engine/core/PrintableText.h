// PrintableText.h: text from outside (a file's line, a name in scene data, an argument) as a message may show it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text on one line and safe to print: line breaks and tabs as "\n", "\r"
// and "\t", other control characters (C0, DEL and the C1 controls) and every
// byte that is not part of well-formed UTF-8 as "\xNN". Well-formed UTF-8 is
// kept, so a designer's "Étape" reads as written. Backslashes are left alone,
// so text that is printable already comes back unchanged.
std::string printable(std::string_view text);

}  // namespace engine
