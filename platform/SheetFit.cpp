#include "platform/SheetFit.h"

#include <QFontMetricsF>

namespace fw::platform {

FittedText fitToColumn(const DrawOp& op, int printableWidth, qreal fontScale,
    const std::function<QFont(int height)>& fontFor, QPaintDevice* device)
{
    const QFont laidOut = fontFor(op.height);
    const qreal laidOutAscent = QFontMetricsF(laidOut, device).ascent();
    FittedText fitted { laidOut, op.text, laidOutAscent };
    if (op.right == 0)
        return fitted;
    const int right = columnEnd(op, printableWidth);
    const qreal room = qreal(right - ColumnGap - op.x) * fontScale;
    if (room <= 0 || QFontMetricsF(laidOut, device).horizontalAdvance(op.text) <= room)
        return fitted;

    // Smaller until it fits or the legible minimum is reached. A smaller font keeps the baseline of the
    // line, so the value still stands on the same line as its caption.
    const int minimum = std::min(op.height, MinimumValueHeight);
    for (int height = op.height - 1; height >= minimum; --height) {
        fitted.font = fontFor(height);
        if (QFontMetricsF(fitted.font, device).horizontalAdvance(op.text) <= room || height == minimum)
            break;
    }
    const QFontMetricsF metrics(fitted.font, device);
    fitted.baseline = laidOutAscent;
    if (metrics.horizontalAdvance(op.text) > room)
        fitted.text = metrics.elidedText(op.text, Qt::ElideRight, room);
    return fitted;
}

} // namespace fw::platform
