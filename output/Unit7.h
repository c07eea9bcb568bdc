#pragma once
// The summary page.
#include "platform/Page.h"

class TForm7 : public fw::Page {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);

protected:
    void FormActivate() override;
};
