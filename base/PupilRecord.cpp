/*
 * Proves at compile time that a 32-bit set ignores 32.
 */
#include "base/PupilRecord.h"

namespace fw {
static_assert(IndexSet32 { 31 }.contains(31) && !IndexSet32 { 32 }.contains(32), "indices above 31 are never members");
} // namespace fw
