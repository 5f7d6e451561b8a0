// EmbeddedScenes.h: the files under Scenes/, compiled into the binary.
#pragma once

#include <cstddef>

namespace raftline {

struct EmbeddedFile {
    const char* path = nullptr;  // relative to Scenes/, with forward slashes; nullptr ends the table
    const unsigned char* data;
    std::size_t size = 0;
};

extern const EmbeddedFile kEmbeddedScenes[];

}  // namespace raftline
