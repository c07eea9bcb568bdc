#include "platform/Controls.h"

#include "platform/RadioGroup.h"

#include <QAbstractButton>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVariant>
#include <QWidget>

namespace fw::platform {

namespace {
    struct Named {
        const char* name;
        QRgb rgb;
    };
    // clBtnFace is the standard button-face grey; clHotLight the hot-track blue.
    constexpr Named kColors[] = {
        { "black", 0x000000 },
        { "white", 0xFFFFFF },
        { "btnface", 0xF0F0F0 },
        { "navy", 0x000080 },
        { "red", 0xFF0000 },
        { "fuchsia", 0xFF00FF },
        { "purple", 0x800080 },
        { "green", 0x008000 },
        { "skyblue", 0xA6CAF0 },
        { "hotlight", 0x0066CC },
    };
} // namespace

QColor namedColor(const QString& name)
{
    for (const Named& c : kColors)
        if (name == QLatin1String(c.name))
            return QColor::fromRgb(c.rgb);
    return QColor(name);
}

QString colorName(const QColor& color)
{
    for (const Named& c : kColors)
        if (color.rgb() == (c.rgb | 0xFF000000u))
            return QString::fromLatin1(c.name);
    return color.name();
}

void setFontColor(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
    // An option group draws with a style sheet, which outranks the palette.
    if (auto* group = qobject_cast<RadioGroup*>(control))
        group->setTextColor(color);
}

QColor fontColor(const QWidget* control)
{
    if (auto* group = qobject_cast<const RadioGroup*>(control))
        return group->textColor();
    if (qobject_cast<const QAbstractButton*>(control))
        return control->palette().color(QPalette::ButtonText);
    return control->palette().color(QPalette::WindowText);
}

void setBackColor(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void setHint(QWidget* control, const QString& text)
{
    control->setProperty("hint", text);
    control->setToolTip(showHint(control) ? text : QString());
}

void setShowHint(QWidget* control, bool show)
{
    control->setProperty("showHint", show);
    control->setToolTip(show ? hint(control) : QString());
}

QString hint(const QWidget* control)
{
    return control->property("hint").toString();
}
bool showHint(const QWidget* control)
{
    return control->property("showHint").toBool();
}

QString caption(const QWidget* control)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control))
        return g->title();
    return control->windowTitle();
}

QStringList memoLines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

QStringList listItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void applyDesign(QWidget* page)
{
    auto apply = [](QWidget* w) {
        const QVariant px = w->property("fontPx");
        if (px.isValid()) {
            QFont font = w->font();
            font.setPixelSize(px.toInt());
            w->setFont(font);
        }
        const QVariant back = w->property("backColor");
        if (back.isValid())
            setBackColor(w, namedColor(back.toString()));
        const QVariant font = w->property("fontColor");
        if (font.isValid())
            setFontColor(w, namedColor(font.toString()));
    };
    apply(page);
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        apply(w);
        // Enter presses the focused button as Space does, also outside dialogs.
        if (auto* button = qobject_cast<QPushButton*>(w))
            button->setAutoDefault(true);
        if (w->accessibleName().isEmpty() && !caption(w).isEmpty())
            w->setAccessibleName(caption(w));
    }
}

} // namespace fw::platform
