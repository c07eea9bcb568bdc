#pragma once
// The face a form's font name stands for on this system. The forms name the faces of their design
// ("courier" for the summary's fixed-pitch text); on Windows "Courier" is a raster font (courier.fon) in a
// few pixel sizes only: it cannot follow Windows' display scaling, and DirectWrite, which Qt draws with on a
// scaled display, cannot draw it at all. Its TrueType form "Courier New" has the same design, a fixed pitch
// and the ANSI characters, and every Windows has it. On POSIX systems fontconfig's own aliases take the
// name to a scalable face (Nimbus Mono PS on Debian), so the name stays as it is.
#include <QFont>
#include <QString>

namespace fw::platform {

QString scalableFamily(const QString& family);

// The hinting the summary's fixed-pitch text asks for. On Windows, Qt draws with GDI unless a hinting other
// than the default is asked for (or the display is scaled); Wine's GDI draws the 16-pixel "m" of the
// fixed-pitch face cut, so that it reads "rr", where DirectWrite, which Qt takes for vertical hinting, draws it
// whole. Elsewhere the system's own setting stays.
QFont::HintingPreference fixedPitchHinting();

} // namespace fw::platform
