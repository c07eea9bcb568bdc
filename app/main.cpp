// Program entry: the application object, the start page (the other four pages follow right after its
// first frame), the event loop.
#include "app/Pages.h"
#include "app/Unit1.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    fw::createStartPage();
    Form1->showPage();
    const int result = app.exec();
    fw::destroyPages();
    return result;
}
