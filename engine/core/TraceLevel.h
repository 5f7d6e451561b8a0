// TraceLevel.h: how much the trace writes, apart from the trace itself.
#pragma once

namespace engine {

// Options and records carry a level without writing a line, so they need not
// see the JSON library that Trace.h brings.
enum class TraceLevel { Off, Events, Debug };

}  // namespace engine
