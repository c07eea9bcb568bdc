#include "output/Unit7.h"

TForm7::TForm7(QWidget* parent)
    : fw::Page(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Fächerwahl 5"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1024, 768);
}

void TForm7::FormActivate()
{
    if (!isScaled())
        applyScreenScaling();
}
