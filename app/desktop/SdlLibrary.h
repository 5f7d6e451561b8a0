// SdlLibrary.h: SDL, opened the first time the desktop needs it, so that a headless run never loads it.
#pragma once

#include <SDL.h>

#include <string>

namespace raftline::desktop {

// SDL brings some fifty libraries with it (the window systems, the sound
// servers and what they use), and loading them takes a headless game's whole
// start twice over. So the game does not link SDL: the desktop's code calls it
// through this table, which opens SDL the first time it is asked for (a
// window, a screenshot, sound, rumble, the player's preference folder).
// The table's names are laid out by hand, a row at a time.
// clang-format off
#define RAFTLINE_SDL_FUNCTIONS(X)                                                                                   \
    X(SDL_CloseAudioDevice) X(SDL_CreateThread) X(SDL_CreateWindow) X(SDL_Delay) X(SDL_DestroyWindow)               \
    X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_GetAttribute) X(SDL_GL_GetDrawableSize)                \
    X(SDL_GL_ResetAttributes) X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow)                 \
    X(SDL_GameControllerClose) X(SDL_GameControllerHasRumble) X(SDL_GameControllerOpen) X(SDL_GameControllerRumble) \
    X(SDL_GetCurrentVideoDriver) X(SDL_GetError) X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency)        \
    X(SDL_GetPrefPath) X(SDL_GetWindowDisplayMode) X(SDL_GetWindowFlags) X(SDL_GetWindowSize) X(SDL_HapticClose)   \
    X(SDL_HapticOpen) X(SDL_HapticRumbleInit) X(SDL_HapticRumblePlay) X(SDL_HapticRumbleSupported) X(SDL_Init)      \
    X(SDL_InitSubSystem) X(SDL_IsGameController) X(SDL_NumHaptics) X(SDL_NumJoysticks) X(SDL_OpenAudioDevice)       \
    X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_SetHint) X(SDL_WaitThread)      \
    X(SDL_free) X(SDL_setenv)
// clang-format on

struct SdlLibrary {
#define RAFTLINE_SDL_POINTER(name) decltype(&::name) name = nullptr;
    RAFTLINE_SDL_FUNCTIONS(RAFTLINE_SDL_POINTER)
#undef RAFTLINE_SDL_POINTER
};

// Whether SDL could be opened (the first call opens it); otherwise `error` says why.
bool sdlAvailable(std::string& error);
// Whether a call has opened it yet: what was never opened needs no SDL_Quit.
bool sdlOpened();
// The table. SDL must be available: a caller that may run without it asks
// sdlAvailable() first; without SDL this says so in one line and exits.
const SdlLibrary& sdl();

}  // namespace raftline::desktop
