#include "choice/Unit5.h"

TForm5::TForm5(QWidget* parent)
    : fw::Page(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Fächerwahl 4"));
    resize(1024, 768);
    FormCreate();
}

void TForm5::FormCreate() { applyScreenScaling(); }
