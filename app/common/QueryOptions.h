// QueryOptions.h: the page's query string ("?level=7&seed=3&autoplay") as the game's options.
#pragma once

#include "app/common/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace raftline {

// The browser's counterpart of the command line, for the browser tests and for
// level designers: level=N, seed=N, autoplay (with levels=K), trace or
// trace=debug, dev. Keys may appear in any order; a key given twice takes its
// last value. A value that does not read, or a key the game does not know,
// leaves the options as they were and adds one line to the returned warnings,
// so a mistyped link still plays.
std::vector<std::string> parseQueryOptions(std::string_view query, Options& options);

}  // namespace raftline
