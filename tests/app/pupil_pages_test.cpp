// The personal-data page and the school-career page, through their controls.
#include "app/Pages.h"
#include "choice/Unit5.h"
#include "pages/Unit2.h"
#include "pages/Unit4.h"
#include "platform/Controls.h"
#include "platform/Overrides.h"
#include "platform/Platform.h"
#include "ui_Unit2.h"
#include "ui_Unit4.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test drives real pages through their widgets. GoogleTest makes a new fixture object per
// test, so messages starts empty, while form2, Form4, Form5 and fw::Pupil are globals: the pages
// may only be touched between createPages and destroyPages.
class PupilPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both overrides must be in place before createPages, since the pages are laid out for the
        // screen size in force. The message handler writes into this fixture; the overrides member
        // puts the earlier handler back when the fixture goes.
        overrides.screenSize({ 1024, 768 });
        overrides.messages([this](const QString& text) { messages << text; });
        fw::createPages();
    }
    // Runs before the members are destroyed, so the pages go while the replaced screen size and
    // message handler still hold.
    void TearDown() override { fw::destroyPages(); }
    fw::platform::Overrides overrides;
    // Handling one event may post further ones, so a single round could stop halfway; three rounds
    // let short chains play out without waiting for timers.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Goes through the hand-over from the personal-data page instead of showing Form4 directly, so
    // a test starts from the page as a pupil reaches it.
    void showSchoolCareer()
    {
        form2->handOverTo(Form4);
        settle();
    }
    QStringList messages;
};

TEST_F(PupilPages, PersonalDataOpensUpInTheGuidedOrder)
{
    Ui::Tform2* ui = form2->ui();
    form2->showPage();
    // userSelect acts as the pupil's own choice and triggers the reveal; answering this group
    // opens only the next one, and the grid and Button2 wait for the second answer.
    ui->RadioGroup2->userSelect(1);
    EXPECT_FALSE(ui->RadioGroup1->isHidden());
    EXPECT_TRUE(ui->ValueListEditor1->isHidden());
    EXPECT_TRUE(ui->Button2->isHidden());
    ui->RadioGroup1->userSelect(2);
    EXPECT_FALSE(ui->ValueListEditor1->isHidden());
    EXPECT_FALSE(ui->Button2->isHidden());
    EXPECT_EQ(ui->ValueListEditor1->currentDataRow(), 1);
    EXPECT_EQ(fw::personalData().sexIndex, 1);
    EXPECT_EQ(fw::personalData().confessionIndex, 2);
}

// setItemIndex changes the selection without counting as the pupil's choice, so code may preset a
// group without opening what follows it.
TEST_F(PupilPages, ProgramSelectionRevealsNothing)
{
    form2->ui()->RadioGroup2->setItemIndex(0);
    EXPECT_TRUE(form2->ui()->RadioGroup1->isHidden());
}

TEST_F(PupilPages, GridKeysAndEnterMovesDownToRowTen)
{
    fw::ValueListEditor* grid = form2->ui()->ValueListEditor1;
    ASSERT_EQ(grid->dataRowCount(), 10);
    EXPECT_EQ(grid->key(1), "Nachname der Schülerin/des Schülers");
    EXPECT_EQ(grid->key(8), "Staatsangehörigkeit (z.B. deutsch)");
    EXPECT_EQ(grid->key(10), "Nachname, Vorname eines Erziehungsberechtigten");
    // Twelve presses are more than ten rows need from any starting row; the surplus ones must
    // leave the last row current, neither wrapping to the top nor leaving the grid.
    for (int i = 0; i < 12; ++i)
        grid->pressKey(QChar(13));
    EXPECT_EQ(grid->currentDataRow(), 10);
}

TEST_F(PupilPages, EnterWhileTypingTakesTheValueAndMovesDown)
{
    form2->showPage();
    // Keyboard focus exists only in the active window; without this, focusWidget() could be null
    // and the key events would have no target.
    QApplication::setActiveWindow(form2);
    // Both groups have to be answered first, because the grid is hidden until then and a hidden
    // widget cannot take the focus.
    form2->ui()->RadioGroup2->userSelect(0);
    form2->ui()->RadioGroup1->userSelect(0);
    fw::ValueListEditor* grid = form2->ui()->ValueListEditor1;
    grid->setFocus();
    grid->setCurrentDataRow(3);
    // item() counts from 0 and the data rows from 1, so item(2, 1) is the value cell of data row
    // 3. The focus then lies in the cell's editor, which receives the typed text.
    grid->editItem(grid->item(2, 1));
    QTest::keyClicks(QApplication::focusWidget(), "01.02.2010");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->value(3), "01.02.2010");
    EXPECT_EQ(grid->currentDataRow(), 4);
}

TEST_F(PupilPages, ValuesStayWholeAsTyped)
{
    // Covers what a narrower store would damage: a separator-like '#', letters outside Latin-1, an
    // emoji that takes two UTF-16 units, and a length beyond 200 characters.
    const QString value = QStringLiteral("Müller#Łódź ß 😀 ") + QString(200, QLatin1Char('x'));
    form2->ui()->ValueListEditor1->setValue(1, value);
    form2->ui()->ValueListEditor1->setValue(5, QString());
    // personalData().rows is indexed by the same 1-based row numbers as the grid, so no offset is
    // applied.
    EXPECT_EQ(fw::personalData().rows[1], value);
    EXPECT_EQ(fw::personalData().rows[5], QString());
}

TEST_F(PupilPages, SchoolCareerResetsAndOpensOneGroupAfterTheOther)
{
    Ui::TForm4* ui = Form4->ui();
    showSchoolCareer();
    // The two kinds of "not answered" differ: -1 for SchoolInClass10 and RepeatedYear, but 0 for
    // CurrentClass.
    EXPECT_EQ(fw::Pupil.SchoolInClass10, -1);
    EXPECT_EQ(fw::Pupil.RepeatedYear, -1);
    EXPECT_EQ(fw::Pupil.CurrentClass, 0);
    EXPECT_TRUE(ui->RadioGroup1->isWhite());
    EXPECT_EQ(ui->RadioGroup1->count(), 5);
    EXPECT_EQ(ui->RadioGroup1->itemIndex(), -1);
    for (QWidget* w : { (QWidget*)ui->Button1, (QWidget*)ui->RadioGroup2, (QWidget*)ui->RadioGroup4,
             (QWidget*)ui->RadioGroup3, (QWidget*)ui->Memo1, (QWidget*)ui->Button5 })
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    // One stage of the page: item is picked in group, ok confirms it, and next is the group that
    // must open.
    struct Step {
        fw::RadioGroup* group;
        QPushButton* ok;
        int item;
        fw::RadioGroup* next;
    };
    // The stages do not follow the control numbers: RadioGroup4 with Button6 comes before
    // RadioGroup3.
    const Step steps[] = {
        { ui->RadioGroup1, ui->Button1, 1, ui->RadioGroup2 },
        { ui->RadioGroup2, ui->Button2, 0, ui->RadioGroup4 },
        { ui->RadioGroup4, ui->Button6, 4, ui->RadioGroup3 },
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(s.ok->isHidden()) << "no OK? before an item is selected";
        s.group->userSelect(s.item);
        EXPECT_FALSE(s.ok->isHidden());
        s.ok->click();
        // Confirming empties the group, so the answer can afterwards be read only from fw::Pupil.
        EXPECT_EQ(s.group->count(), 0);
        EXPECT_FALSE(s.group->isHidden()) << "an answered group stays as an empty frame";
        EXPECT_FALSE(s.group->isWhite());
        EXPECT_TRUE(s.ok->isHidden());
        EXPECT_FALSE(s.next->isHidden());
        EXPECT_TRUE(s.next->isWhite());
    }
    // Answers are stored as item index plus one: items 1, 0 and 4 picked above become 2, 1 and 5.
    EXPECT_EQ(fw::Pupil.SchoolInClass10, 2); // "Realschule plus Kelm"
    EXPECT_EQ(fw::Pupil.RepeatedYear, 1);
    EXPECT_EQ(fw::Pupil.CurrentClass, 5); // "keine"
    EXPECT_EQ(ui->RadioGroup3->title(), "Sprachenfolge");
    EXPECT_EQ(ui->RadioGroup3->items().last(), "Nur eine Fremdsprache (Englisch) von 5 bis 10");
}

TEST_F(PupilPages, Paragraph9StaysVisibleOnceShownAndTheLastOkMovesOn)
{
    Ui::TForm4* ui = Form4->ui();
    showSchoolCareer();
    for (auto [group, ok] : { std::pair { ui->RadioGroup1, ui->Button1 }, std::pair { ui->RadioGroup2, ui->Button2 },
             std::pair { ui->RadioGroup4, ui->Button6 } }) {
        group->userSelect(0);
        ok->click();
    }
    // Item 5 brings up Memo1; moving on to item 2 below must not hide it again.
    ui->RadioGroup3->userSelect(5);
    EXPECT_FALSE(ui->Memo1->isHidden());
    const QStringList lines = fw::platform::memoLines(ui->Memo1);
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "§ 9 Landesverordnung der gymnasialen Oberstufe");
    EXPECT_EQ(
        lines[16], "Fremdsprache (am TBG Latein) als Grundfach belegen und bis zum Ende der Qualifikationsphase ");
    EXPECT_EQ(lines[20], "angerechnet werden.");
    ui->RadioGroup3->userSelect(2);
    EXPECT_FALSE(ui->Memo1->isHidden());
    ui->Button3->click();
    // The last selection before "OK?" counts: item 2 is stored as 3, not item 5 as 6.
    EXPECT_EQ(fw::Pupil.LanguageSequence, 3);
    EXPECT_TRUE(Form4->isHidden());
    EXPECT_TRUE(Form5->isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PupilPages, ForwardCheckWithAnUnsetValueStaysAndHints)
{
    showSchoolCareer();
    // Only the language sequence is filled in; the other three answers keep their reset values, so
    // the check must refuse to go on.
    fw::Pupil.LanguageSequence = 1;
    // Called directly because Button5 is hidden when the page opens.
    Form4->Button5Click();
    EXPECT_EQ(messages, QStringList { "Bitte zuerst wählen!" });
    EXPECT_EQ(fw::platform::hint(Form4->ui()->Button5), "Bitte zuerst wählen");
    EXPECT_TRUE(fw::platform::showHint(Form4->ui()->Button5));
    EXPECT_TRUE(Form4->isVisible());
}

TEST_F(PupilPages, KeyboardAloneThroughThePersonalData)
{
    Ui::Tform2* ui = form2->ui();
    form2->showPage();
    QApplication::setActiveWindow(form2);
    settle();
    // Looks up the focus at every press, since the previous key may have moved it.
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->RadioGroup2->itemButton(0)));
    key(Qt::Key_Down);
    EXPECT_EQ(ui->RadioGroup2->itemIndex(), 1);
    EXPECT_FALSE(ui->RadioGroup1->isHidden());
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->parentWidget(), ui->RadioGroup1);
    key(Qt::Key_Space);
    EXPECT_EQ(ui->RadioGroup1->itemIndex(), 0);
    EXPECT_FALSE(ui->ValueListEditor1->isHidden());
    key(Qt::Key_Tab);
    // A Qt table normally uses Tab to step through its cells; here one Tab enters the grid and the
    // next must leave it, or the keyboard would not get on to Button2.
    EXPECT_EQ(QApplication::focusWidget(), ui->ValueListEditor1);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->Button2);
    key(Qt::Key_Return);
    EXPECT_TRUE(form2->isHidden());
    EXPECT_TRUE(Form4->isVisible());
}

TEST_F(PupilPages, KeyboardAloneThroughTheSchoolCareer)
{
    showSchoolCareer();
    QApplication::setActiveWindow(Form4);
    Ui::TForm4* ui = Form4->ui();
    // The first group has the focus; arrow keys select, Tab reaches "OK?", Space presses it.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Space selects item 0 and Down moves the selection to item 1, which is stored as 2 once
    // confirmed.
    QTest::keyClick(focus, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(ui->RadioGroup1->itemIndex(), 1);
    EXPECT_FALSE(ui->Button1->isHidden());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->Button1);
    QTest::keyClick(ui->Button1, Qt::Key_Space);
    EXPECT_EQ(fw::Pupil.SchoolInClass10, 2);
    // Confirming hides the button that had the focus, so the focus has to pass to the first item
    // of the next group for the keyboard to carry on.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->RadioGroup2->itemButton(0)));
}

} // namespace
