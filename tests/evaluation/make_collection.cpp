// Writes a collection file of random pupils, as the wizard's record writer writes it, for the benchmark
// and for looking at the coordinator's program:
//
//   make_collection COUNT SEED FILE [--flaws]
//
// --flaws adds, for the eye, a few lines that the program must list: a later saving of a pupil, a changed
// combination number, a line cut short, a line of random bytes.
#include "sample_pupils.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: make_collection COUNT SEED FILE [--flaws]\n");
        return 2;
    }
    std::vector<fw::test::SampledPupil> pupils = fw::test::samplePupils(args[1].toInt(), args[2].toUInt());
    QByteArray bytes = fw::test::collectionFile(pupils);
    if (args.contains(QStringLiteral("--flaws")) && pupils.size() >= 3) {
        fw::test::SampledPupil again = pupils[1];
        again.moment = again.moment.addDays(3);
        bytes += again.line() + "\r\n";
        QByteArray changed = pupils[2].line();
        const qsizetype number = changed.indexOf(fw::choicePart(pupils[2].record));
        changed.insert(number + 1, "9");
        bytes += changed + "\r\n";
        bytes += pupils[0].line().left(90) + "\r\n";
        std::mt19937 rng(args[2].toUInt());
        QByteArray noise(300, '\0');
        for (char& c : noise)
            c = char(std::uniform_int_distribution<int>(32, 255)(rng));
        bytes += noise + "\r\n";
    }
    QFile file(args[3]);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_collection: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
