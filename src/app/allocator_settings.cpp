#include "app/allocator_settings.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pb {

void SetUpAllocator() {
#ifdef __GLIBC__
  // glibc gives each thread that allocates while another does an arena of its own, up to eight per
  // core. The game's threads (the loader, the picture makers, the sound decoder) come and go with
  // scene changes, and every arena keeps pages its freed blocks leave: with two arenas the
  // playthrough's peak in a window was 5 to 7 MB lower, and no frame was measured slower.
  mallopt(M_ARENA_MAX, 2);
  // Pictures are megabytes each and come and go with scenes. glibc raises its mmap threshold to
  // the largest block freed, after which such blocks come from the heap, where freed ones stay
  // part of the process; a fixed threshold keeps every pixel buffer mapped on its own, so that a
  // released picture is given back to the system.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace pb
