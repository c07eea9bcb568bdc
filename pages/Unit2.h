#pragma once
// The personal-data page: sex, confession and ten typed items, revealed one after the other. The page
// checks nothing; other pages read its values from its controls.
#include "base/PupilRecord.h"
#include "platform/Page.h"

#include <memory>

namespace Ui {
class Tform2;
}

class Tform2 : public fw::Page {
    Q_OBJECT

public:
    explicit Tform2(QWidget* parent = nullptr);
    ~Tform2() override;

    Ui::Tform2* ui() const { return m_ui.get(); }
    fw::PersonalData personalData() const;

    void FormCreate();
    void RadioGroup2Click();
    void RadioGroup1Click();
    void ValueListEditor1KeyPress(QChar key);
    void Button2Click();

protected:
    // Nothing is reset here; the keyboard only starts in the first question.
    void FormActivate() override;

private:
    std::unique_ptr<Ui::Tform2> m_ui;
};
