#include "platform/Memory.h"

namespace fw::platform {

// The Windows heap keeps freed blocks for reuse by itself; nothing to ask.
void keepFreedMemoryForReuse()
{
}

} // namespace fw::platform
