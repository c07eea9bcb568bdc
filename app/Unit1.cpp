/*
 * Sets up the start page and carries the wizard on from it. The controls come from the generated
 * form, so every later step of the constructor relies on setupUi having run. Other pages get the
 * two settings through a free function that goes through Form1, which must therefore exist.
 */
#include "app/Unit1.h"

#include "app/Pages.h"
#include "pages/Unit2.h"
#include "platform/Controls.h"
#include "platform/Handler.h"
#include "ui_Unit1.h"

TForm1::TForm1(QWidget* parent)
    : fw::Page(parent)
    , m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);
    fw::platform::applyDesign(this);
    m_ui->Memo1->setPlainText(QStringList {
        QStringLiteral("Zwei Hinweise:"),
        QStringLiteral("1. Das Programm enthält bei der Fächerwahl einge Einschränkungen, die speziell für das TBG "
                       "gelten."),
        QStringLiteral("2. Trotz intensiver Tests kann es (wie jedes andere Programm) Fehler enthalten. Gültig sind "),
        QStringLiteral("die in der \"Landesverordnung über die gymnasiale Oberstufe\" genannten Fächerkombinationen. "),
        QString(),
    }
                                  .join(QLatin1Char('\n')));
    // The keyboard starts on "Seite vor"; Tab leaves the notes instead of typing into them.
    m_ui->Memo1->setTabChangesFocus(true);
    m_ui->Button2->setFocus();
    fw::platform::connectHandler(m_ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    fw::platform::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    FormCreate();
}

// Defined here because the header only forward-declares Ui::TForm1, and unique_ptr needs the
// complete type to delete it.
TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    applyScreenScaling();
    fw::platform::setFontColor(m_ui->Button2, fw::platform::namedColor(QStringLiteral("red")));
}

fw::RunSettings TForm1::runSettings() const
{
    // Order matters: the first index becomes save, the second print.
    return { m_ui->RadioGroup1->itemIndex(), m_ui->RadioGroup2->itemIndex() };
}

// "Ende": closing the main window ends the program.
void TForm1::Button1Click()
{
    close();
}

// "Seite vor"
void TForm1::Button2Click()
{
    // form2 is null until this has run; a click triggered from code may come before any input
    // event.
    fw::makeRemainingPages();
    handOverTo(form2);
}

fw::RunSettings fw::runSettings()
{
    return Form1->runSettings();
}
