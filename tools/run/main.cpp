// faecherwahl-run SCRIPT (or - for standard input): drives the real pages offscreen.
// Exit status: 0 when the script runs out or the program ends, 2 on a script error, 1 on any other fault.
#include "platform/Application.h"
#include "tools/run/Runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: faecherwahl-run SCRIPT (or - for standard input)\n");
        return 1;
    }
    QByteArray content;
    if (QByteArray(argv[1]) == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 1;
        content = in.readAll();
    } else {
        QFile in(QString::fromLocal8Bit(argv[1]));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "faecherwahl-run: cannot read %s\n", argv[1]);
            return 1;
        }
        content = in.readAll();
    }
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));

    // Offscreen, with a screen of the script's size.
    QTemporaryDir configDir;
    const QSize screen = fw::run::scriptScreen(lines);
    const QString configFile = configDir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(configFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"s1\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96}]}")
                    .arg(screen.width())
                    .arg(screen.height())
                    .toUtf8());
    }
    // The platform's arguments are separated by colons, so the file is named relative to its folder, which is
    // the working directory while the application object reads it: a Windows path has a colon of its own.
    const QString workingDirectory = QDir::currentPath();
    QDir::setCurrent(configDir.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");

    // The offscreen platform's remarks on what it cannot do (raise, activate) are not the program's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QLatin1String("plugin does not support"))
            && !text.startsWith(QLatin1String("QStandardPaths")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    fw::Application app(argc, argv);
    QDir::setCurrent(workingDirectory);
    // The platform has read its screen now. The run may end anywhere without unwinding (a halt ends the
    // process at once, as the wizard's does), so the folder goes here rather than with this scope.
    configDir.remove();
    try {
        return fw::run::runScript(lines);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "faecherwahl-run: %s\n", error.what());
        return 1;
    }
}
