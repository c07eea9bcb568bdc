// A Qt Widgets window of a page's size (1024 x 768) with one label: the floor for a program that shows any
// text, which pays for fontconfig and the first font beside what an empty window costs. bench/startup.sh
// measures faecherwahl against it.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster mit einem Text"));
    window.resize(1024, 768);
    QLabel label(QStringLiteral("Fächerwahl für die Oberstufe"), &window);
    label.move(40, 40);
    window.show();
    return app.exec();
}
