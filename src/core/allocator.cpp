#include "core/allocator.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vk {

void TuneAllocator() {
#if defined(__GLIBC__)
  // Blocks up to 256 MB come from the heap and freed memory up to that size
  // stays with the process for the next load.
  constexpr int kLarge = 256 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLarge);
  mallopt(M_TRIM_THRESHOLD, kLarge);
#endif
}

} // namespace vk
