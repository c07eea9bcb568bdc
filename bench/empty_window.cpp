// An empty Qt Widgets window of the size of a page (1024 x 768): what any Qt Widgets program on this
// machine needs at least to show its first window. bench/startup.sh measures faecherwahl against it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Leeres Fenster"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
