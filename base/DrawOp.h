#pragma once
// A printed sheet as data: the texts to draw and where. The sheet's layout (output/sheet.h) makes them,
// the printer surface (platform/Printer.h) draws them, and neither needs to know the other.
#include <QString>

namespace fw {

// One text on a sheet. Coordinates are tenths of a millimetre from the top-left corner of the printable
// area, y counting upward, so every y on a sheet is negative. The point is the top-left corner of the
// text's first character cell; height is the height of that cell (ascent plus descent) in the same unit.
struct DrawOp {
    int x = 0;
    int y = 0;
    int height = 0;
    bool boldItalic = false;
    QString text;
    // For a value the pupil typed: the x of the column to its right, which it must not run into
    // (ToPrintableEdge: the right edge of the printable area). A value too long for its column is drawn
    // smaller, down to a legible size, and then cut with "…". 0 for the fixed texts, laid out to fit.
    int right = 0;
    bool operator==(const DrawOp&) const = default;
};

constexpr int ToPrintableEdge = 1 << 20;

// Tenths of a millimetre in an inch: a device of `dpi` dots per inch has dpi / UnitsPerInch dots per unit.
constexpr double UnitsPerInch = 254.0;

// Where a value's column ends on a printable area `printableWidth` units wide: its own right limit, never
// beyond the printable area. 0 for an op without a limit.
inline int columnEnd(const DrawOp& op, int printableWidth)
{
    if (op.right == 0)
        return 0;
    if (op.right == ToPrintableEdge)
        return printableWidth;
    return op.right < printableWidth ? op.right : printableWidth;
}

} // namespace fw
