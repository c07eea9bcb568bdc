#pragma once
// Fitting a typed value into its column on a sheet: a value that is too wide is drawn smaller, down to a
// legible size, and what still does not fit is cut with "…". Whatever fits is drawn exactly as laid out.
#include "base/DrawOp.h"

#include <QFont>
#include <QString>
#include <functional>

class QPaintDevice;

namespace fw::platform {

// The smallest cell height (0.1 mm) a value is shrunk to: 3.5 mm, a font of about 8.5 pt.
constexpr int MinimumValueHeight = 35;
// The room left between a value and the column to its right (0.1 mm).
constexpr int ColumnGap = 20;

struct FittedText {
    QFont font;
    QString text;
    qreal baseline = 0; // from the op's y down to the baseline, in the font's units (as the font is scaled)
};

// `fontFor(height)` gives the font for a cell height; `fontScale` is how many font units make one 0.1 mm;
// `printableWidth` is the width of the printable area in 0.1 mm, for ToPrintableEdge.
FittedText fitToColumn(const DrawOp& op, int printableWidth, qreal fontScale,
    const std::function<QFont(int height)>& fontFor, QPaintDevice* device);

} // namespace fw::platform
