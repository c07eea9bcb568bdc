#include "output/Unit7.h"

#include "base/Pages.h"
#include "output/PrintJob.h"
#include "output/SaveDataRecord.h"
#include "output/sheet.h"
#include "output/summary.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Handler.h"
#include "platform/Platform.h"
#include "platform/Printer.h"
#include "ui_Unit7.h"

TForm7::TForm7(QWidget* parent)
    : fw::Page(parent)
    , m_ui(std::make_unique<Ui::TForm7>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    fw::platform::applyDesign(this);
    // Every value starts in column 25 only in a fixed-pitch face; where no "courier" is installed the
    // hint makes fontconfig choose another monospaced one rather than a proportional default. Windows has
    // "courier" only as a raster font, and an unknown name there gets a proportional face: its scalable twin.
    QFont memoFont = m_ui->Memo1->font();
    memoFont.setFamily(fw::platform::scalableFamily(memoFont.family()));
    memoFont.setStyleHint(QFont::TypeWriter);
    memoFont.setFixedPitch(true);
    memoFont.setHintingPreference(fw::platform::fixedPitchHinting());
    m_ui->Memo1->setFont(memoFont);
    m_ui->Memo1->setPlainText(fw::summaryTemplate().join(QLatin1Char('\n')));
    m_ui->Label1->setBuddy(m_ui->Memo1);
    m_ui->Memo1->setAccessibleName(m_ui->Label1->text());
    fw::platform::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
    fw::platform::connectHandler(m_ui->Button3, &QPushButton::clicked, this, &TForm7::Button3Click);
}

TForm7::~TForm7() = default;

QStringList TForm7::memoLines() const
{
    return fw::platform::memoLines(m_ui->Memo1);
}

void TForm7::BereiteMemo()
{
    const QStringList lines = fw::BereiteMemo(memoLines(), fw::Pupil, fw::personalData());
    m_ui->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm7::FormActivate()
{
    applyScreenScaling();
    m_ui->Button2->setVisible(true);
    if (fw::runSettings().print == 0) {
        m_ui->Button3->setVisible(true);
        m_ui->Button2->setVisible(false);
    }
    (m_ui->Button2->isVisible() ? m_ui->Button2 : m_ui->Button3)->setFocus(Qt::OtherFocusReason);
}

void TForm7::Button2Click()
{
    const fw::RunSettings settings = fw::runSettings();
    // The personal data once for the whole click: the record and the sheets show the same values.
    const fw::PersonalData personal = fw::personalData();
    const int sheets = fw::sheetCount(settings.print);
    m_ui->Button2->setVisible(false);
    m_ui->Button3->setFocus(Qt::OtherFocusReason);

    if (settings.save > 0) {
        const fw::SaveDataRecordHost host {
            [](const QString& text) { fw::platform::showMessage(text); },
            [] { fw::platform::sleepFor(fw::platform::RetryPause); },
            [] { fw::platform::halt(); },
            [this] { m_ui->Button3->setVisible(true); },
        };
        // A write error after the file was opened throws; it reaches the general error report, and
        // nothing is printed for a record that is not in the file.
        if (fw::SaveDataRecord(fw::Pupil, personal, settings, host) != fw::SaveOutcome::Saved)
            return;
    }
    if (sheets == 0) // printing set to "nein"
        return;
    // A printer error ends the print at the failing sheet and reaches the general error report; the
    // record saved above stays in the file.
    fw::printSheets(fw::platform::printBackend(), sheets, fw::Pupil, personal, fw::platformSheetClock());
    m_ui->Button3->setVisible(true);
}

// Ends the program at once: nothing is asked, saved or printed.
void TForm7::Button3Click()
{
    fw::platform::halt();
}
