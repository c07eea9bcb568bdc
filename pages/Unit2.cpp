/*
 * Reveals the questions about the person step by step and gives the entries to callers as one
 * value. A click on the sex shows the confession, and a click on the confession shows the value
 * list and the button to the next page. The entries live only in the controls, and personalData()
 * reads them anew at each call.
 */
#include "pages/Unit2.h"

#include "base/Pages.h"
#include "pages/Unit4.h"
#include "platform/Controls.h"
#include "platform/Handler.h"
#include "ui_Unit2.h"

Tform2::Tform2(QWidget* parent)
    : fw::Page(parent)
    , m_ui(std::make_unique<Ui::Tform2>())
{
    m_ui->setupUi(this);
    fw::platform::applyDesign(this);
    m_ui->ValueListEditor1->setAccessibleName(QStringLiteral("Angaben zur Person"));
    fw::platform::connectHandler(m_ui->RadioGroup2, &fw::RadioGroup::clicked, this, &Tform2::RadioGroup2Click);
    fw::platform::connectHandler(m_ui->RadioGroup1, &fw::RadioGroup::clicked, this, &Tform2::RadioGroup1Click);
    fw::platform::connectHandler(
        m_ui->ValueListEditor1, &fw::ValueListEditor::keyPressed, this, &Tform2::ValueListEditor1KeyPress);
    fw::platform::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &Tform2::Button2Click);
    FormCreate();
}

// Defined here because the unique_ptr needs the complete Ui::Tform2 from ui_Unit2.h to delete it.
Tform2::~Tform2() = default;

void Tform2::FormCreate()
{
    applyScreenScaling();
}

void Tform2::FormActivate()
{
    m_ui->RadioGroup2->focusItems();
}

// "Geschlecht"
void Tform2::RadioGroup2Click()
{
    m_ui->RadioGroup1->setVisible(true);
}

// "Konfession"
void Tform2::RadioGroup1Click()
{
    m_ui->ValueListEditor1->setVisible(true);
    m_ui->Button2->setVisible(true);
}

void Tform2::ValueListEditor1KeyPress(QChar key)
{
    // Enter moves down one data row, up to the last one.
    if (key.unicode() == 13 && m_ui->ValueListEditor1->currentDataRow() < 10)
        m_ui->ValueListEditor1->setCurrentDataRow(m_ui->ValueListEditor1->currentDataRow() + 1);
}

// "eine Seite vor"
void Tform2::Button2Click()
{
    handOverTo(Form4);
}

fw::PersonalData Tform2::personalData() const
{
    fw::PersonalData data;
    // Data rows count from 1, so rows[0] stays as constructed.
    for (int r = 1; r <= 10; ++r)
        data.rows[std::size_t(r)] = m_ui->ValueListEditor1->value(r);
    data.confessionIndex = m_ui->RadioGroup1->itemIndex();
    data.sexIndex = m_ui->RadioGroup2->itemIndex();
    return data;
}

fw::PersonalData fw::personalData()
{
    // Reads the page's controls, so form2 must exist before the first call.
    return form2->personalData();
}
