/*
 * Leads through four questions in a fixed chain and keeps the answers in fw::Pupil as codes
 * counted from 1. A click on an item only brings up the confirm button of its question; that
 * button stores the code, empties the group and opens the next question. The last confirmation
 * runs the forward check itself, and Button5 can run it again. Since confirmed groups lose their
 * items, FormCreate has to refill them before the chain can start over.
 */
#include "pages/Unit4.h"

#include "base/Pages.h"
#include "base/SchoolCareer.h"
#include "choice/Unit5.h"
#include "platform/Controls.h"
#include "platform/Handler.h"
#include "platform/Platform.h"
#include "ui_Unit4.h"

namespace {

// The first entry is also the accessible name of Memo1, so the heading has to stay first.
const QStringList kParagraph9 = {
    QStringLiteral("§ 9 Landesverordnung der gymnasialen Oberstufe"),
    QString(),
    QStringLiteral("Besondere Bedingungen für Schülerinnen und Schüler, die bei Eintritt in die gymnasiale"),
    QStringLiteral("Oberstufe nicht unmittelbar vorher mindestens vier Jahre durchgehend am Unterricht in"),
    QStringLiteral("einer zweiten Fremdsprache teilgenommen haben"),
    QStringLiteral("(1) Schülerinnen und Schüler, die bei Eintritt in die gymnasiale Oberstufe in den"),
    QStringLiteral("unmittelbar vorausgehenden Klassenstufen nicht mindestens vier Jahre durchgehend am"),
    QStringLiteral("Unterricht in einer zweiten Fremdsprache teilgenommen haben, müssen ihre erste"),
    QStringLiteral("Fremdsprache mindestens in der Einführungsphase beibehalten. Die Note dieses Faches"),
    QStringLiteral("im Jahreszeugnis der Einführungsphase ist in die Entscheidung über die Zulassung zum"),
    QStringLiteral("Eintritt in die Qualifikationsphase einzubeziehen. Sofern die erste Fremdsprache nach der"),
    QStringLiteral("Einführungsphase nicht mehr fortgeführt wird, muss sie im neunjährigen Bildungsgang"),
    QStringLiteral("durch eine in der Einführungsphase freiwillig belegte Naturwissenschaft oder durch"),
    QStringLiteral("Informatik ersetzt werden, im achtjährigen Bildungsgang muss in der Qualifikationsphase"),
    QStringLiteral("eine zusätzliche Naturwissenschaft oder zusätzlich Informatik belegt werden."),
    QStringLiteral("(2) Diese Schülerinnen und Schüler müssen mit Beginn der Einführungsphase eine zweite"),
    QStringLiteral("Fremdsprache (am TBG Latein) als Grundfach belegen und bis zum Ende der Qualifikationsphase "),
    QStringLiteral("beibehalten. Diese"),
    QStringLiteral("Fremdsprache wird im neunjährigen Bildungsgang fünfstündig, im achtjährigen"),
    QStringLiteral("Bildungsgang vierstündig unterrichtet, wovon nur drei Stunden auf die Pflichtstundenzahl"),
    QStringLiteral("angerechnet werden."),
};

// The confirmed answer, as the selected item's index plus 1; its group stays as an empty grey frame with its
// caption, and its "OK?" goes.
int takeAnswer(fw::RadioGroup* group, QPushButton* ok)
{
    // Read before clearItems, which takes the selection away with the items. The third item, index
    // 2, gives code 3.
    const int answer = group->itemIndex() + 1;
    group->setWhite(false);
    group->clearItems();
    ok->setVisible(false);
    return answer;
}

// The next question: shown, white, and the keyboard in it.
void openQuestion(fw::RadioGroup* group)
{
    group->setVisible(true);
    // The white ground marks the question now open; takeAnswer has already turned the one before
    // it grey.
    group->setWhite(true);
    group->focusItems();
}

} // namespace

TForm4::TForm4(QWidget* parent)
    : fw::Page(parent)
    , m_ui(std::make_unique<Ui::TForm4>())
{
    m_ui->setupUi(this);
    fw::platform::applyDesign(this);
    m_ui->Memo1->setPlainText(kParagraph9.join(QLatin1Char('\n')));
    m_ui->Memo1->setAccessibleName(kParagraph9.first());
    // The numbers of the groups and buttons do not follow the order of the questions: RadioGroup4
    // with Button6 comes third (current class), RadioGroup3 with Button3 last (language sequence).
    m_ui->RadioGroup1->setConfirmButton(m_ui->Button1);
    m_ui->RadioGroup2->setConfirmButton(m_ui->Button2);
    m_ui->RadioGroup4->setConfirmButton(m_ui->Button6);
    m_ui->RadioGroup3->setConfirmButton(m_ui->Button3);
    fw::platform::connectHandler(m_ui->RadioGroup1, &fw::RadioGroup::clicked, this, &TForm4::RadioGroup1Click);
    fw::platform::connectHandler(m_ui->RadioGroup2, &fw::RadioGroup::clicked, this, &TForm4::RadioGroup2Click);
    fw::platform::connectHandler(m_ui->RadioGroup4, &fw::RadioGroup::clicked, this, &TForm4::RadioGroup4Click);
    fw::platform::connectHandler(m_ui->RadioGroup3, &fw::RadioGroup::clicked, this, &TForm4::RadioGroup3Click);
    fw::platform::connectHandler(m_ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    fw::platform::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    fw::platform::connectHandler(m_ui->Button6, &QPushButton::clicked, this, &TForm4::Button6Click);
    fw::platform::connectHandler(m_ui->Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    fw::platform::connectHandler(m_ui->Button5, &QPushButton::clicked, this, &TForm4::Button5Click);
}

// Needs the complete Ui::TForm4 from ui_Unit4.h, which the header only declares.
TForm4::~TForm4() = default;

void TForm4::FormCreate()
{
    m_ui->Memo1->setVisible(false);
    // -1 counts as unanswered in the forward check. CurrentClass and LanguageSequence are not
    // reset here: each keeps its value until its own confirm button overwrites it, and the chain
    // passes both before it shows Button5 again.
    fw::Pupil.SchoolInClass10 = -1;
    fw::Pupil.RepeatedYear = -1;
    for (QPushButton* b : { m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->Button6, m_ui->Button5 })
        b->setVisible(false);
    // No openQuestion call prepares the first group, so the white ground that takeAnswer removed
    // in an earlier pass is restored here.
    m_ui->RadioGroup1->setWhite(true);
    m_ui->RadioGroup2->setVisible(false);
    m_ui->RadioGroup3->setVisible(false);
    m_ui->RadioGroup4->setVisible(false);
    // Filled anew, with no item selected.
    m_ui->RadioGroup1->setItems(fw::careerTexts(fw::Schools, &fw::SchoolRow::item));
    // The position of an item decides its code, as takeAnswer stores the index plus 1 and the
    // summary looks its text up in the same table by that code. Reordering a table therefore
    // changes the meaning of the codes.
    m_ui->RadioGroup3->setItems(fw::careerTexts(fw::LanguageSequences, &fw::LanguageSequenceRow::item));
    m_ui->RadioGroup2->setItems(fw::careerTexts(fw::RepeatedYears, &fw::RepeatedYearRow::item));
    m_ui->RadioGroup4->setItems(fw::careerTexts(fw::Classes, &fw::ClassRow::item));
    applyScreenScaling();
    m_ui->RadioGroup1->focusItems();
}

// The confirm button stays hidden until an item is clicked, so that a confirmation finds a
// selection. The other three groups work the same way.
void TForm4::RadioGroup1Click()
{
    m_ui->Button1->setVisible(true);
}

void TForm4::Button1Click()
{
    fw::Pupil.SchoolInClass10 = takeAnswer(m_ui->RadioGroup1, m_ui->Button1);
    openQuestion(m_ui->RadioGroup2);
}

void TForm4::RadioGroup2Click()
{
    m_ui->Button2->setVisible(true);
}

void TForm4::Button2Click()
{
    fw::Pupil.RepeatedYear = takeAnswer(m_ui->RadioGroup2, m_ui->Button2);
    openQuestion(m_ui->RadioGroup4);
}

void TForm4::RadioGroup4Click()
{
    m_ui->Button6->setVisible(true);
}

void TForm4::Button6Click()
{
    fw::Pupil.CurrentClass = takeAnswer(m_ui->RadioGroup4, m_ui->Button6);
    openQuestion(m_ui->RadioGroup3);
}

// Looks at the selected item and not at Pupil.LanguageSequence, which is written only when Button3
// confirms. The plus 1 turns the index into a code that can be compared with OnlyEnglishSequence.
void TForm4::RadioGroup3Click()
{
    // The text stays once shown, also when another sequence is selected afterwards.
    if (m_ui->RadioGroup3->itemIndex() + 1 == fw::OnlyEnglishSequence)
        m_ui->Memo1->setVisible(true);
    m_ui->Button3->setVisible(true);
}

void TForm4::Button3Click()
{
    // Stored before the forward check below, which reads all four codes from the record.
    fw::Pupil.LanguageSequence = takeAnswer(m_ui->RadioGroup3, m_ui->Button3);
    Button5Click();
    // Reached whichever way the check went, so after a refusal the button is there for another
    // try.
    m_ui->Button5->setVisible(true);
}

// "eine Seite vor": the forward check.
void TForm4::Button5Click()
{
    const fw::PupilRecord& p = fw::Pupil;
    // Codes count from 1, so <= 0 covers both the -1 set by FormCreate and the 0 that takeAnswer
    // returns for an item index of -1.
    if (p.LanguageSequence <= 0 || p.RepeatedYear <= 0 || p.SchoolInClass10 <= 0 || p.CurrentClass <= 0) {
        fw::platform::showMessage(QStringLiteral("Bitte zuerst wählen!"));
        fw::platform::setHint(m_ui->Button5, QStringLiteral("Bitte zuerst wählen"));
        fw::platform::setShowHint(m_ui->Button5, true);
        return;
    }
    handOverTo(Form5);
}
