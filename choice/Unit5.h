#pragma once
// The course-choice page. Every rule lives in the course-choice core (CourseChoice); the page passes the
// pupil's selections to it and shows the state of the controls that the core keeps.
#include "choice/CourseChoice.h"
#include "platform/Page.h"

#include <array>
#include <memory>

namespace Ui {
class TForm5;
}
class QLabel;
class QPushButton;
namespace fw {
class RadioGroup;
}

class TForm5 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    Ui::TForm5* ui() const { return m_ui.get(); }
    const fw::CourseChoicePage& model() const { return m_page; }

    void FormCreate();
    void FormActivate() override;

    // An item of RadioGroup<group> was selected by the pupil; the OK? button of the group follows.
    void RadioGroupClick(int group);
    void RadioGroup1Click() { RadioGroupClick(1); }
    void RadioGroup2Click() { RadioGroupClick(2); }
    void RadioGroup3Click() { RadioGroupClick(3); }
    void RadioGroup4Click() { RadioGroupClick(4); }
    void RadioGroup5Click() { RadioGroupClick(5); }
    void RadioGroup6Click() { RadioGroupClick(6); }
    void RadioGroup7Click() { RadioGroupClick(7); }
    void RadioGroup8Click() { RadioGroupClick(8); }
    void RadioGroup9Click() { RadioGroupClick(9); }
    void RadioGroup10Click() { RadioGroupClick(10); }

    // The OK? button of RadioGroup<group> (Button3 .. Button12).
    void ConfirmClick(int group);
    void Button3Click() { ConfirmClick(1); }
    void Button4Click() { ConfirmClick(2); }
    void Button5Click() { ConfirmClick(3); }
    void Button6Click() { ConfirmClick(4); }
    void Button7Click() { ConfirmClick(5); }
    void Button8Click() { ConfirmClick(6); }
    void Button9Click() { ConfirmClick(7); }
    void Button10Click() { ConfirmClick(8); }
    void Button11Click() { ConfirmClick(9); }
    void Button12Click() { ConfirmClick(10); }

    // "eine Seite vor"
    void Button2Click();

private:
    // Shows the core's state of the controls and moves the focus to what waits for the pupil.
    void showModel();

    std::unique_ptr<Ui::TForm5> m_ui;
    fw::CourseChoicePage m_page;
    fw::CourseChoice m_choice;
    std::array<fw::RadioGroup*, 11> m_groups {};
    std::array<QPushButton*, 13> m_buttons {};
    std::array<QLabel*, 20> m_labels {};
};
