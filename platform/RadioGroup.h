#pragma once
// The option group: a captioned frame with a column of radio items. Its click signal fires only when
// the user selects an item by mouse or keyboard, never when the program fills, clears or selects items,
// which is what the pages' "OK?" logic relies on.
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <vector>

class QRadioButton;
class QButtonGroup;

namespace fw {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(bool white READ isWhite WRITE setWhite)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items); // leaves no item selected
    void clearItems();
    int count() const { return int(m_items.size()); }

    int itemIndex() const; // -1 for none
    void setItemIndex(int index); // by the program: no click signal

    // White with a strong frame while the group waits for an answer, else the button face.
    bool isWhite() const { return m_white; }
    void setWhite(bool white);

    // The colour of caption and items: one of the group's own, else the text colour of its page.
    void setTextColor(const QColor& color);
    QColor textColor() const;

    // Selects an item as the user does (the click signal fires); false when there is no such item.
    bool userSelect(int index);
    int indexOf(const QString& text) const { return int(m_items.indexOf(text)); }

    // The "OK?" button that confirms this group (used by the keyboard focus chain and the script runner).
    void setConfirmButton(QPushButton* button) { m_confirm = button; }
    QPushButton* confirmButton() const { return m_confirm; }

    QRadioButton* itemButton(int index) const;
    // Puts the keyboard focus on the selected item, or on the first one.
    void focusItems();

    void setVisible(bool visible) override;

signals:
    void clicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void layoutItems();
    void applyColor();
    void applyStyle();
    void refresh();
    void styleItem(QRadioButton* item) const;

    QStringList m_items;
    std::vector<QRadioButton*> m_buttons;
    QButtonGroup* m_group;
    bool m_white = false;
    bool m_applyingColor = false;
    // Set while the group is hidden and its style, its items' fonts or their places are out of date.
    bool m_stale = false;
    QColor m_textColor;
    // The font and palette when the style sheet was last set.
    QFont m_sheetFont;
    QPalette m_sheetPalette;
    QPointer<QPushButton> m_confirm;
};

} // namespace fw
