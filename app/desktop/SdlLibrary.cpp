// SdlLibrary.cpp: dlopen and the table of SDL's functions, filled once.
#include "app/desktop/SdlLibrary.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace raftline::desktop {

namespace {

// The outcome of the one attempt to load SDL. The table may be used only when `ok` is true: a
// missing function leaves it filled only up to that name.
struct Opened {
    SdlLibrary table;
    bool ok = false;
    std::string error;
};

// Kept outside opened() so that sdlOpened() can ask whether loading was tried without setting it
// off.
std::atomic<bool> gTried{false};

// Threads that arrive during the first call wait until it is done. A failure is kept as well:
// later calls get the same error and do not try again.
Opened& opened() {
    static Opened state;
    static std::once_flag once;
    std::call_once(once, [] {
        gTried = true;
        // The library SDL 2's development package links against, by its soname.
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = dlerror();
            state.error = std::string("SDL 2 cannot be loaded: ") + (why ? why : "libSDL2-2.0.so.0 not found");
            return;
        }
// The `return` leaves the lambda at the first name not found, so `ok` stays false. The pointer
// types come from SDL's own declarations.
#define RAFTLINE_SDL_RESOLVE(name)                                                 \
    state.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));  \
    if (!state.table.name) {                                                       \
        state.error = "SDL 2 has no " #name " (an SDL older than the game needs)"; \
        return;                                                                    \
    }
        RAFTLINE_SDL_FUNCTIONS(RAFTLINE_SDL_RESOLVE)
#undef RAFTLINE_SDL_RESOLVE
        state.ok = true;
    });
    return state;
}

}  // namespace

bool sdlAvailable(std::string& error) {
    const Opened& state = opened();
    if (!state.ok) error = state.error;
    return state.ok;
}

// The order matters: opened() would load SDL if gTried were not tested first.
bool sdlOpened() { return gTried.load() && opened().ok; }

const SdlLibrary& sdl() {
    const Opened& state = opened();
    if (!state.ok) {
        std::fprintf(stderr, "raftline: %s\n", state.error.c_str());
        std::exit(1);
    }
    return state.table;
}

}  // namespace raftline::desktop
