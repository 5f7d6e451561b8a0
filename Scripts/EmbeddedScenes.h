// EmbeddedScenes.h: the files under Scenes/, compiled into the binary: their text, and the checked library they make.
#pragma once

#include <cstddef>

namespace raftline {

struct EmbeddedFile {
    const char* path = nullptr;  // relative to Scenes/, with forward slashes; nullptr ends the table
    const unsigned char* data;
    std::size_t size = 0;
};

extern const EmbeddedFile kEmbeddedScenes[];

// The library those files make, read and checked when the game was built
// (engine/scene/CompiledScenes.h): what the game starts from.
extern const unsigned char kCompiledScenes[];
extern const std::size_t kCompiledScenesSize;

}  // namespace raftline
