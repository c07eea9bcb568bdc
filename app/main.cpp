// Program entry: the application object, the five pages in their order, the event loop.
#include "app/Pages.h"
#include "app/Unit1.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    fw::createPages();
    Form1->showPage();
    const int result = app.exec();
    fw::destroyPages();
    return result;
}
