/*
 * Connects the widgets of the course-choice page to the rule core and holds no rule itself. The
 * constructor looks the numbered controls up by object name into arrays whose indices match those
 * of the page state. From then on each click takes the same path: the handler passes the event to
 * m_choice, which changes m_page, and showModel copies m_page back into the widgets. A handler
 * that changes the state without calling showModel afterwards leaves the old state on screen.
 */
#include "choice/Unit5.h"

#include "base/Pages.h"
#include "output/Unit7.h"
#include "platform/Controls.h"
#include "platform/Handler.h"
#include "platform/RadioGroup.h"
#include "ui_Unit5.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

void showItems(QListWidget* list, const QStringList& items)
{
    // Refilling an unchanged list would drop its selection and scroll position, and showModel runs
    // after every click.
    if (fw::platform::listItems(list) == items)
        return;
    list->clear();
    list->addItems(items);
}

} // namespace

// m_choice keeps references to the global pupil record and to m_page, so m_page has to stay
// declared before m_choice in the class.
TForm5::TForm5(QWidget* parent)
    : fw::Page(parent)
    , m_ui(std::make_unique<Ui::TForm5>())
    , m_choice(fw::Pupil, m_page)
{
    m_ui->setupUi(this);
    // Index 0 stays unused. Group g is confirmed by button g + 2, so groups 1 to 10 fill buttons 3
    // to 12.
    for (int g = 1; g <= fw::GroupCount; ++g) {
        m_groups[std::size_t(g)] = findChild<fw::RadioGroup*>(QStringLiteral("RadioGroup%1").arg(g));
        m_buttons[std::size_t(fw::CourseChoice::ConfirmButton(g))]
            = findChild<QPushButton*>(QStringLiteral("Button%1").arg(fw::CourseChoice::ConfirmButton(g)));
    }
    m_buttons[fw::NextPageButton] = m_ui->Button2;
    for (int l = 1; l <= fw::LastLabel; ++l)
        m_labels[std::size_t(l)] = findChild<QLabel*>(QStringLiteral("Label%1").arg(l));
    fw::platform::applyDesign(this);
    m_ui->ListBox1->setAccessibleName(m_ui->Label4->text());
    m_ui->Edit1->setAccessibleName(m_ui->Label4->text());
    m_ui->ListBox2->setAccessibleName(m_ui->Label5->text());
    m_ui->ListBox3->setAccessibleName(m_ui->Label8->text());
    m_ui->Edit2->setAccessibleName(m_ui->Label10->text());

    for (int g = 1; g <= fw::GroupCount; ++g) {
        fw::RadioGroup* group = m_groups[std::size_t(g)];
        QPushButton* ok = m_buttons[std::size_t(fw::CourseChoice::ConfirmButton(g))];
        group->setConfirmButton(ok);
        fw::platform::connectHandler(group, &fw::RadioGroup::clicked, this, [this, g] { RadioGroupClick(g); });
        // g is captured by value because the handler runs long after the loop variable is gone.
        fw::platform::connectHandler(ok, &QPushButton::clicked, this, [this, g] { ConfirmClick(g); });
    }
    fw::platform::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    // The summary is prepared when the choice is complete, before the weekly hours are counted.
    m_choice.prepareSummary = [] { Form7->BereiteMemo(); };
    FormCreate();
}

TForm5::~TForm5() = default;

void TForm5::FormCreate()
{
    applyScreenScaling();
}

void TForm5::FormActivate()
{
    m_choice.FormActivate(fw::personalData());
    showModel();
}

void TForm5::RadioGroupClick(int group)
{
    // The widget already shows the new selection here, while the core learns of it only through
    // this call.
    m_choice.RadioGroupClick(group, m_groups[std::size_t(group)]->itemIndex());
    showModel();
}

void TForm5::ConfirmClick(int group)
{
    m_choice.Confirm(group);
    showModel();
}

void TForm5::Button2Click()
{
    handOverTo(Form7);
}

void TForm5::showModel()
{
    for (int g = 1; g <= fw::GroupCount; ++g) {
        const fw::ChoiceGroup& state = m_page.RadioGroup[std::size_t(g)];
        fw::RadioGroup* group = m_groups[std::size_t(g)];
        group->setTitle(state.caption);
        group->setAccessibleName(state.caption);
        // Items go in before the index, because the index counts positions in the new list.
        if (group->items() != state.items)
            group->setItems(state.items);
        if (group->itemIndex() != state.itemIndex)
            group->setItemIndex(state.itemIndex);
        group->setWhite(state.white);
        group->setVisible(state.visible);
    }
    for (int b = fw::NextPageButton; b <= fw::CourseChoice::ConfirmButton(fw::GroupCount); ++b)
        m_buttons[std::size_t(b)]->setVisible(m_page.ButtonVisible[std::size_t(b)]);
    for (int l = 1; l <= fw::LastLabel; ++l) {
        // Null for the numbers the form has no label for, such as Label6, where findChild found
        // nothing.
        if (QLabel* label = m_labels[std::size_t(l)]) {
            label->setText(m_page.LabelCaption[std::size_t(l)]);
            label->setAccessibleName(m_page.LabelCaption[std::size_t(l)]);
            label->setVisible(m_page.LabelVisible[std::size_t(l)]);
        }
    }
    showItems(m_ui->ListBox1, m_page.ListBox1);
    showItems(m_ui->ListBox2, m_page.ListBox2);
    showItems(m_ui->ListBox3, m_page.ListBox3);
    m_ui->ListBox2->setVisible(m_page.ListBox2Visible);
    m_ui->ListBox3->setVisible(m_page.ListBox3Visible);
    m_ui->Edit1->setText(m_page.Edit1);
    m_ui->Edit2->setText(m_page.Edit2);
    m_ui->Edit2->setVisible(m_page.Edit2Visible);

    // The keyboard follows the open group: its selected item, else the first; once an item is selected
    // the pupil tabs to the group's OK?. When the choice is complete, "eine Seite vor" takes the focus.
    const int open = fw::OpenGroup(m_page);
    // With no group open and the choice incomplete, the focus stays where it is.
    if (open > 0) {
        fw::RadioGroup* group = m_groups[std::size_t(open)];
        QWidget* focus = focusWidget();
        // Focus already on a visible child of the open group is left alone, so selecting an item
        // does not move the keyboard.
        if (!focus || !focus->isVisible() || focus->parentWidget() != group)
            group->focusItems();
    } else if (fw::isComplete(m_page)) {
        m_ui->Button2->setFocus(Qt::OtherFocusReason);
    }
}
