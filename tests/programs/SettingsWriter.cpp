// SettingsWriter.cpp: a stand-in for a game that saves its level over and over, for the crash tests.
//   raftline_settings_writer DATA_DIR
// Reads the stored level, then stores the next one, and the next, until it is
// killed; it stores them as the game does, through the writer thread.
#include "app/desktop/DesktopPlatform.h"
#include "engine/platform/PlatformSettingsStore.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: raftline_settings_writer DATA_DIR\n", stderr);
        return 2;
    }
    raftline::desktop::DesktopPlatform platform{std::filesystem::path(argv[1]),
                                                raftline::desktop::DesktopPlatform::SettingsStoring::InTheBackground};
    engine::PlatformSettingsStore settings(platform);
    for (std::int32_t level = settings.getInt("Level", 1);;) {
        settings.setInt("Level", ++level);
    }
}
