#include "platform/SheetFit.h"

#include <QFontMetricsF>
#include <algorithm>

namespace fw::platform {

namespace {

    // No glyph that shows is as narrow as a tenth of a millimetre, even at the smallest size, so a column
    // never shows more characters than it is wide in tenths of a millimetre. A longer value is cut to that,
    // and marked as cut, before it is measured: measuring a value of a million characters takes most of a
    // minute, and Qt's measure of such a width is no longer exact (values of that length were drawn past
    // the page's edge).
    QString cutToWhatCanShow(const QString& text, int columnWidth)
    {
        const qsizetype most = std::max(columnWidth, 1);
        if (text.size() <= most)
            return text;
        qsizetype end = most;
        if (text.at(end - 1).isHighSurrogate())
            --end;
        return text.left(end) + QChar(0x2026);
    }

} // namespace

FittedText fitToColumn(const DrawOp& op, int printableWidth, qreal fontScale,
    const std::function<QFont(int height)>& fontFor, QPaintDevice* device)
{
    const QFont laidOut = fontFor(op.height);
    const qreal laidOutAscent = QFontMetricsF(laidOut, device).ascent();
    FittedText fitted { laidOut, op.text, laidOutAscent };
    if (op.right == 0)
        return fitted;
    const int right = columnEnd(op, printableWidth);
    const QString text = cutToWhatCanShow(op.text, right - op.x);
    fitted.text = text;
    const qreal room = qreal(right - ColumnGap - op.x) * fontScale;
    if (room <= 0 || QFontMetricsF(laidOut, device).horizontalAdvance(text) <= room)
        return fitted;

    // Smaller until it fits or the legible minimum is reached. A smaller font keeps the baseline of the
    // line, so the value still stands on the same line as its caption.
    const int minimum = std::min(op.height, MinimumValueHeight);
    for (int height = op.height - 1; height >= minimum; --height) {
        fitted.font = fontFor(height);
        if (QFontMetricsF(fitted.font, device).horizontalAdvance(text) <= room || height == minimum)
            break;
    }
    const QFontMetricsF metrics(fitted.font, device);
    fitted.baseline = laidOutAscent;
    if (metrics.horizontalAdvance(text) > room)
        fitted.text = metrics.elidedText(text, Qt::ElideRight, room);
    return fitted;
}

} // namespace fw::platform
