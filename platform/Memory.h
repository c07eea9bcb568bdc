#pragma once
// How a short batch run of the coordinator's program asks the C library to treat its memory.

namespace fw::platform {

// A run that reads a whole collection file, writes its exports and ends frees and allocates the same large
// blocks again and again (batches of lines, the tables, the encoded rows). Where the C library lets the
// program say so, freed memory stays with the process for the next allocation instead of going back to the
// system and being faulted in anew; the process ends soon after and gives it all back. Not for the window,
// which stays open for hours.
void keepFreedMemoryForReuse();

} // namespace fw::platform
