#pragma once
// Small helpers for the plain controls of the pages: font colours, hints, and the design colours that
// the page layouts carry as dynamic properties ("fontColor", "backColor").
#include <QColor>
#include <QString>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class QWidget;

namespace fw::platform {

// The colours of the page designs, by their names in the layouts.
QColor namedColor(const QString& name); // "navy", "red", "fuchsia", "btnface", "white", "skyblue", ...
QString colorName(const QColor& color); // the design name, or "#rrggbb"

void setFontColor(QWidget* control, const QColor& color);
QColor fontColor(const QWidget* control);
void setBackColor(QWidget* control, const QColor& color);

// A button's hint and its display switch: the tooltip shows the hint only while the switch is on.
void setHint(QWidget* control, const QString& hint);
void setShowHint(QWidget* control, bool show);
QString hint(const QWidget* control);
bool showHint(const QWidget* control);

// Applies the "fontColor" and "backColor" properties of a page and its controls, and gives every
// control whose accessible name is empty its caption as accessible name.
void applyDesign(QWidget* page);

// The caption of a control as a pupil reads it (button text, label text, group title).
QString caption(const QWidget* control);

// A memo's text as its lines (one per paragraph, however the memo wraps them on screen), and a list
// box's items.
QStringList memoLines(const QPlainTextEdit* memo);
QStringList listItems(const QListWidget* list);

} // namespace fw::platform
