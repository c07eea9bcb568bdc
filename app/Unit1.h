#pragma once
// The start page: title, notes to the pupil, "Ende" and "Seite vor", and the two hidden settings
// ("speichern?", "drucken?") that the output reads.
#include "base/PupilRecord.h"
#include "platform/Page.h"

#include <memory>

namespace Ui {
class TForm1;
}

class TForm1 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    fw::RunSettings runSettings() const;
    Ui::TForm1* ui() const { return m_ui.get(); }

    void FormCreate();
    void Button1Click();
    void Button2Click();

private:
    std::unique_ptr<Ui::TForm1> m_ui;
};
