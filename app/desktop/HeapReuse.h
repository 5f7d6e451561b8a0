// HeapReuse.h: the C library's heap told to keep what it frees, for a window drawn by a software renderer.
#pragma once

namespace raftline::desktop {

// Mesa's software renderer allocates and frees buffers of hundreds of
// kilobytes for the vertices of every draw. By default the C library hands the
// top of its heap back to the system whenever that much is free, and asks for
// it again a moment later: fresh pages, each one faulted in and zeroed, some
// eighty thousand a second while the game merely waits for a tap. Keeping up
// to 64 MB of freed memory (and serving blocks up to 32 MB from the heap
// rather than mapping each one) lets every frame reuse the last one's memory.
// Call before the GL context exists; the game's memory is no larger at its
// peak, it only stays there.
void keepFreedMemoryForReuse();

}  // namespace raftline::desktop
