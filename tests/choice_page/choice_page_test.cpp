// The course-choice page as a pupil meets it: what it shows, where the focus goes, and that it is the
// core's state that the controls show.
#include "app/Pages.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "platform/Controls.h"
#include "platform/Overrides.h"
#include "platform/Platform.h"
#include "platform/RadioGroup.h"
#include "ui_Unit2.h"
#include "ui_Unit5.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Builds all pages afresh for each test and drives them through their controls. A test calls enter
// first, which sets up the pupil and shows the page, and then pick for each group in the order in
// which the groups open.
class ChoicePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the pages are made, so that they are created under this screen size and not
        // that of the machine.
        overrides.screenSize({ 1024, 768 });
        fw::createPages();
        // Form5 is there only after createPages, and the pointer is good only until TearDown
        // destroys the pages.
        ui = Form5->ui();
    }
    // Runs before the fixture's members are destroyed, so the overrides outlast the pages.
    void TearDown() override { fw::destroyPages(); }
    fw::platform::Overrides overrides;
    // Shows the page for a pupil of the given language sequence, as the school-career page hands over.
    void enter(int sequence, int confession = 0, int sex = 0)
    {
        // The pupil's data must be in place before showPage, because the first offer depends on
        // it.
        form2->ui()->RadioGroup1->setItemIndex(confession);
        form2->ui()->RadioGroup2->setItemIndex(sex);
        fw::Pupil.LanguageSequence = sequence;
        Form5->showPage();
        // Qt reports a focus widget only for the active window, and the tests ask for it.
        QApplication::setActiveWindow(Form5);
        // Several rounds, since handling one event can post another.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Selects by text and confirms, as a pupil does with two clicks. A failed assertion leaves
    // only this function; the test itself goes on, so later failures can stem from the first.
    static void pick(fw::RadioGroup* group, const QString& item)
    {
        ASSERT_TRUE(group->userSelect(group->indexOf(item))) << item.toStdString();
        group->confirmButton()->click();
    }
    static QStringList items(const QListWidget* list) { return fw::platform::listItems(list); }
    Ui::TForm5* ui = nullptr;
};

// The empty list of advanced subjects is already shown, while the controls for later steps and
// results stay hidden.
TEST_F(ChoicePage, FirstDisplay)
{
    enter(2);
    EXPECT_EQ(ui->Edit1->text(), "");
    EXPECT_FALSE(ui->ListBox1->isHidden());
    EXPECT_EQ(ui->ListBox1->count(), 0);
    EXPECT_TRUE(ui->ListBox2->isHidden());
    EXPECT_TRUE(ui->Button2->isHidden());
    EXPECT_TRUE(ui->Edit2->isHidden());
    EXPECT_TRUE(ui->RadioGroup1->isWhite());
    EXPECT_EQ(ui->RadioGroup1->items(),
        QStringList({ "Mathematik", "Französisch", "Englisch", "Latein", "Biologie", "Chemie", "Physik" }));
    EXPECT_TRUE(ui->Button3->isHidden());
    // The keyboard starts in the open group.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->RadioGroup1->itemButton(0)));
}

// Two selections before the confirmation: the second replaces the first, so only item 3, Biologie,
// reaches the list.
TEST_F(ChoicePage, OkFollowsTheSelectionAndTheFocusFollowsTheOpenGroup)
{
    enter(1);
    ui->RadioGroup1->userSelect(0);
    ui->RadioGroup1->userSelect(3);
    EXPECT_FALSE(ui->Button3->isHidden());
    ui->Button3->click();
    EXPECT_EQ(items(ui->ListBox1), QStringList { "Biologie" });
    // A confirmed group is emptied and loses its white ground, which marks the group now open.
    EXPECT_EQ(ui->RadioGroup1->count(), 0);
    EXPECT_FALSE(ui->RadioGroup1->isWhite());
    EXPECT_TRUE(ui->RadioGroup2->isWhite());
    EXPECT_EQ(ui->RadioGroup2->items(), QStringList({ "Deutsch", "Mathematik", "Französisch", "Englisch" }));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->RadioGroup2->itemButton(0)));
}

// The groups do not open in the order of their numbers: on this road 1, 2 and 3 are followed by 9,
// 7 and 8.
TEST_F(ChoicePage, CompleteChoiceShowsResultsAndLeadsOn)
{
    enter(1);
    pick(ui->RadioGroup1, "Englisch");
    pick(ui->RadioGroup2, "Französisch");
    pick(ui->RadioGroup3, "Biologie");
    EXPECT_EQ(ui->Edit1->text(), "LK-Kombinationsnummer: 5");
    pick(ui->RadioGroup9, "Kath. Religionslehre");
    // Two languages and a science: straight on to the arts.
    EXPECT_EQ(ui->RadioGroup7->title(), "Bild. Kunst oder Musik");
    pick(ui->RadioGroup7, "Musik");
    EXPECT_EQ(ui->RadioGroup8->title(), "zus., freiw. Fach");
    pick(ui->RadioGroup8, "keines");
    EXPECT_FALSE(ui->Button2->isHidden());
    EXPECT_EQ(ui->Edit2->text(), "32");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->Button2));
    // Covers all ten groups, including those this road never opened.
    for (int g = 1; g <= 10; ++g)
        EXPECT_TRUE(Form5->findChild<fw::RadioGroup*>(QStringLiteral("RadioGroup%1").arg(g))->isHidden()) << g;
    ui->Button2->click();
    EXPECT_TRUE(Form5->isHidden());
    EXPECT_TRUE(Form7->isVisible());
}

// Leaves the page in the middle of a choice, with one subject taken and group 2 open, and enters
// it as another pupil. The list, both offers and the confession must be the new pupil's.
TEST_F(ChoicePage, SecondActivationLeavesNoLeftovers)
{
    enter(1);
    pick(ui->RadioGroup1, "Englisch");
    Form5->hide();
    enter(6, 2);
    EXPECT_EQ(ui->ListBox1->count(), 0);
    EXPECT_EQ(ui->RadioGroup1->items(), QStringList({ "Mathematik", "Englisch", "Biologie", "Chemie", "Physik" }));
    EXPECT_EQ(ui->RadioGroup2->count(), 0);
    EXPECT_EQ(fw::Pupil.ConfessionText, "sonstige");
}

TEST_F(ChoicePage, EveryShownControlHasAnAccessibleName)
{
    enter(1);
    pick(ui->RadioGroup1, "Englisch");
    pick(ui->RadioGroup2, "Französisch");
    pick(ui->RadioGroup3, "Biologie");
    // Direct children only: the buttons inside a group are not visited, the group itself is.
    for (QWidget* w : Form5->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // What is hidden is not met; the groups of later steps get their captions when they open.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || w->isHidden())
            continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

} // namespace
