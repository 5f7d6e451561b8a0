// AtomicFile.h: replacing a small file whole, so a crash leaves the old contents or the new, never a mix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace raftline::desktop {

// Writes `contents` to a temporary file beside `path` ("<path>.tmp"), flushes
// it to disk, renames it over `path` and flushes the folder, so the rename
// itself survives a power cut. Creates missing parent folders. On failure the
// temporary file is removed, `path` is untouched, and `error` says why.
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error);

}  // namespace raftline::desktop
