#include "platform/RadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace fw {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    // QAbstractButton::clicked is emitted for a mouse click, Space and the arrow keys that move the
    // selection, but not for setChecked(): exactly the user's selections.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { emit clicked(id); });
    // Styled at once, not when first shown: a widget with a style sheet keeps the font it had when the
    // sheet was set (the application's), where one styled later would take up its page's family.
    applyStyle();
}

void RadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    rebuild();
}

void RadioGroup::clearItems()
{
    m_items.clear();
    rebuild();
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        m_buttons[std::size_t(index)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift the exclusivity to clear it.
    m_group->setExclusive(false);
    for (QRadioButton* b : m_buttons)
        b->setChecked(false);
    m_group->setExclusive(true);
}

bool RadioGroup::userSelect(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_buttons[std::size_t(index)]->click();
    return true;
}

QRadioButton* RadioGroup::itemButton(int index) const
{
    return (index >= 0 && index < count()) ? m_buttons[std::size_t(index)] : nullptr;
}

void RadioGroup::focusItems()
{
    if (m_buttons.empty())
        return;
    const int checked = itemIndex();
    m_buttons[std::size_t(checked >= 0 ? checked : 0)]->setFocus(Qt::OtherFocusReason);
}

void RadioGroup::setWhite(bool white)
{
    m_white = white;
    applyColor();
}

void RadioGroup::setTextColor(const QColor& color)
{
    m_textColor = color;
    applyColor();
}

QColor RadioGroup::textColor() const
{
    // A style sheet cuts the group off from the palette it would inherit, so the page's colour is read
    // from the page itself.
    if (m_textColor.isValid())
        return m_textColor;
    return (parentWidget() ? parentWidget() : this)->palette().color(QPalette::WindowText);
}

void RadioGroup::applyColor()
{
    // A hidden group is styled when it is shown (refresh): a page sets fonts, colours and items several
    // times before the pupil sees them, and each style sheet set re-polishes the group and every item.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    applyStyle();
}

void RadioGroup::applyStyle()
{
    // The group waiting for an answer is white and has a strong frame, so that it is found without
    // relying on colour alone. A style sheet outranks the palette, so the text colour is written into it.
    const QString text = textColor().name();
    const QString frame = m_white ? QStringLiteral("background-color: white; border: 3px solid #000080;")
                                  : QStringLiteral("background-color: palette(button); border: 1px solid gray;");
    m_applyingColor = true;
    const QString sheet
        = QStringLiteral("fw--RadioGroup { %1 color: %2; margin-top: 1.2em; } "
                         "fw--RadioGroup::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; }")
              .arg(frame, text);
    // Setting a sheet re-polishes the group and every item, which a page change did some 150 times for
    // nothing. The sheet's rules are resolved against the group's font and palette (the em of the margin,
    // palette(button)), so it is set again whenever one of the three has changed.
    if (sheet != styleSheet() || font() != m_sheetFont || palette() != m_sheetPalette) {
        setStyleSheet(sheet);
        m_sheetFont = font();
        m_sheetPalette = palette();
    }
    for (QRadioButton* b : m_buttons)
        styleItem(b);
    m_applyingColor = false;
}

void RadioGroup::refresh()
{
    m_stale = false;
    applyStyle();
    layoutItems();
}

void RadioGroup::styleItem(QRadioButton* item) const
{
    // Items are written in the group's font and colour, as its caption is.
    item->setFont(font());
    QPalette palette = item->palette();
    palette.setColor(QPalette::WindowText, textColor());
    palette.setColor(QPalette::ButtonText, textColor());
    item->setPalette(palette);
}

void RadioGroup::rebuild()
{
    for (QRadioButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    // The items are created later than the page's other controls; put them back into the tab order
    // where the group stands, followed by the group's "OK?" button.
    QWidget* previous = this;
    for (int i = 0; i < count(); ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        b->setAccessibleName(m_items[i]);
        b->installEventFilter(this);
        b->setAccessibleDescription(title());
        m_group->addButton(b, i);
        m_buttons.push_back(b);
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
    if (m_confirm && previous != this)
        QWidget::setTabOrder(previous, m_confirm);
    if (!isVisible()) {
        // The items of a hidden group appear with it, styled and placed then.
        m_stale = true;
        return;
    }
    // Font and place before an item is shown: one shown without a size of its own is measured in its
    // inherited font first, for nothing.
    for (QRadioButton* b : m_buttons)
        styleItem(b);
    layoutItems();
    for (QRadioButton* b : m_buttons)
        b->show();
}

void RadioGroup::layoutItems()
{
    if (m_buttons.empty())
        return;
    // Items stand one below the other from the top, spread over the group's height but never further
    // apart than a comfortable line spacing, so that a short offer does not float in the middle.
    const int line = fontMetrics().height();
    const int top = line + 6;
    const int left = 10;
    const int available = std::max(1, height() - top - 4);
    const int step = std::max(1, std::min(available / int(m_buttons.size()), line * 2));
    const int itemHeight = std::max(1, std::min(step, line + 6));
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(left, top + int(i) * step + (step - itemHeight) / 2, width() - left - 6, itemHeight);
}

void RadioGroup::setVisible(bool visible)
{
    // Styled and laid out before the items are shown with the group, so that each is polished and
    // measured once, in its final font.
    if (visible && m_stale)
        refresh();
    QGroupBox::setVisible(visible);
}

void RadioGroup::showEvent(QShowEvent* event)
{
    // The page's colours are set after its controls are made; take them up before the group is seen.
    // A group shown with its page gets here with its items already shown.
    if (m_stale)
        refresh();
    else
        applyStyle();
    QGroupBox::showEvent(event);
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys move to the next or previous item and select it, also when nothing is selected
    // yet; that counts as the pupil's selection.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int step = (key == Qt::Key_Down || key == Qt::Key_Right) ? 1
            : (key == Qt::Key_Up || key == Qt::Key_Left)               ? -1
                                                                       : 0;
        const auto it = std::find(m_buttons.begin(), m_buttons.end(), watched);
        if (step != 0 && it != m_buttons.end()) {
            const int n = count();
            const int next = (int(it - m_buttons.begin()) + step + n) % n;
            m_buttons[std::size_t(next)]->setFocus(Qt::TabFocusReason);
            m_buttons[std::size_t(next)]->click();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    if (isVisible())
        layoutItems();
    else
        m_stale = true;
}

void RadioGroup::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    // A widget with a style sheet does not pass its font and colours on to its children; the items are
    // written in the group's font, as its caption is.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_applyingColor)
        applyColor();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        if (!isVisible()) {
            m_stale = true;
            return;
        }
        for (QRadioButton* b : m_buttons)
            styleItem(b);
        layoutItems();
    }
}

} // namespace fw
