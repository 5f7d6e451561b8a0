// HeapReuse.cpp: glibc's trim and mapping thresholds.
#include "app/desktop/HeapReuse.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace raftline::desktop {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int kKeptFreeBytes = 64 << 20;
    constexpr int kLargestHeapBlockBytes = 32 << 20;  // glibc's own ceiling for this setting
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes);
#endif
}

}  // namespace raftline::desktop
