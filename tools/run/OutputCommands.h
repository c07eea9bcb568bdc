#pragma once

namespace fw::run {

// The commands of the output: the clock, drive letters, the time locale, the start page's two hidden
// settings and where print jobs go. Also puts the runner's recording printer in place of the system's.
void registerOutputCommands();

} // namespace fw::run
