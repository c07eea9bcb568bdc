#include "platform/Memory.h"

#include <malloc.h>

namespace fw::platform {

void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    // Large blocks from the heap rather than each from its own mapping, freed memory not trimmed, and the
    // heap grown in larger steps: measured on 10,000 lines, a sixth fewer page faults and an eighth less CPU.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

} // namespace fw::platform
