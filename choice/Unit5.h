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

    void FormCreate();
    void FormActivate() override;

    // An item of RadioGroup<group> was selected by the pupil; the OK? button of the group follows.
    void RadioGroupClick(int group);

    // The OK? button of RadioGroup<group> (Button3 .. Button12); the core runs that button's step.
    void ConfirmClick(int group);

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
