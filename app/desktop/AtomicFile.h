// AtomicFile.h: replacing a small file whole, so a crash leaves the old contents or the new, never a mix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace raftline::desktop {

// Writes `contents` to a temporary file beside `path` (temporaryPathFor), flushes
// it to disk, renames it over `path` and flushes the folder, so the rename
// itself survives a power cut. Creates missing parent folders. On failure the
// temporary file is removed, `path` is untouched, and `error` says why.
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error);

// "<path>.<process id>.tmp": each process writes its own, so two games sharing
// a data folder never write into one temporary file.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

// Removes the temporary files beside `path` that writers killed mid-write left
// behind (their process is gone); a running writer's file is left alone.
// Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& path);

}  // namespace raftline::desktop
