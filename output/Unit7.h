#pragma once
// The summary page: everything the pupil entered and chose, one logical line per item, under the question
// whether it is all correct; "Drucken" saves the data record and prints the sheets, "Ende" ends the program.
#include "platform/Page.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TForm7;
}

class TForm7 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    Ui::TForm7* ui() const { return m_ui.get(); }

    // The logical lines of Memo1, however the box wraps them on screen.
    QStringList memoLines() const;

    // Rebuilds the summary from the pupil record and the personal-data page; the course-choice page calls
    // it when the choice is complete, before this page is shown.
    void BereiteMemo();

    void FormActivate() override;
    // "Drucken"
    void Button2Click();
    // "Ende"
    void Button3Click();

private:
    std::unique_ptr<Ui::TForm7> m_ui;
};
