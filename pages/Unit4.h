#pragma once
// The school-career page: school in class 10, year repeated, current class and the language sequence,
// asked one after the other, each confirmed with its "OK?" and stored in the pupil record.
#include "platform/Page.h"

#include <memory>

namespace Ui {
class TForm4;
}

class TForm4 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    Ui::TForm4* ui() const { return m_ui.get(); }

    // The reset of the page; it runs when the page is activated, not when it is created.
    void FormCreate();
    void RadioGroup1Click();
    void Button1Click();
    void RadioGroup2Click();
    void Button2Click();
    void RadioGroup4Click();
    void Button6Click();
    void RadioGroup3Click();
    void Button3Click();
    void Button5Click();

protected:
    void FormActivate() override { FormCreate(); }

private:
    std::unique_ptr<Ui::TForm4> m_ui;
};
