#pragma once
// The course-choice page.
#include "platform/Page.h"

class TForm5 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
    void FormCreate();
};
