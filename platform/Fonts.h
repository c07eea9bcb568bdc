#pragma once
// The face a form's font name stands for on this system. The forms name the faces of their design
// ("courier" for the summary's fixed-pitch text); on Windows "Courier" is a raster font (courier.fon) in a
// few pixel sizes only: it cannot follow Windows' display scaling, and DirectWrite, which Qt draws with on a
// scaled display, cannot draw it at all. Its TrueType form "Courier New" has the same design, a fixed pitch
// and the ANSI characters, and every Windows has it. On POSIX systems fontconfig's own aliases take the
// name to a scalable face (Nimbus Mono PS on Debian), so the name stays as it is.
#include <QString>

namespace fw::platform {

QString scalableFamily(const QString& family);

} // namespace fw::platform
