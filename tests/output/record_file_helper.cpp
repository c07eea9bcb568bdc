// Plays the other processes that share "daten.agn" with a run of the program, for the tests of the data
// file and for bench/records.sh:
//   hold <file>                     lock the file, print "locked", let go when a line arrives on stdin
//   hold-for <file> <ms>            lock the file, print "locked", let go after <ms> milliseconds
//   trylock <file>                  exit 0 when the lock can be had at once, 1 when another process holds it
//   append-slowly <file> <ms>       lock the file, append the first half of the line read from stdin, print
//                                   "half", wait <ms> milliseconds, append the rest and CR LF, let go
//   append-limited <file> <limit> <length>
//                                   append a line of <length> bytes under a file-size limit of <limit> bytes;
//                                   prints the error message and exits 3 when the append fails
//   stress <folder> <writer> <saves> <start-ms>
//                                   from <start-ms> (milliseconds since the epoch) on, save <saves> records to
//                                   <folder>/daten.agn one after the other; one line of output per save:
//                                   "saved <writer> <save> <attempt> <microseconds>",
//                                   "failed <writer> <save> <microseconds>" (all three attempts failed),
//                                   "bad <writer> <save> <messages>" or "error <writer> <save> <message>"
#include "output/SaveDataRecord.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "platform/Overrides.h"
#include "pupil_fixture.h"

#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int lockFile(const char* path, int command)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, command, &lock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int hold(const char* path)
{
    if (lockFile(path, F_SETLKW) < 0)
        return 2;
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

int holdFor(const char* path, int milliseconds)
{
    if (lockFile(path, F_SETLKW) < 0)
        return 2;
    std::cout << "locked" << std::endl;
    usleep(useconds_t(milliseconds) * 1000);
    return 0;
}

int appendSlowly(const char* path, int milliseconds)
{
    std::string line;
    std::getline(std::cin, line);
    line += "\r\n";
    const int fd = lockFile(path, F_SETLKW);
    if (fd < 0 || lseek(fd, 0, SEEK_END) < 0)
        return 2;
    const std::size_t half = line.size() / 2;
    if (write(fd, line.data(), half) != ssize_t(half))
        return 2;
    std::cout << "half" << std::endl;
    usleep(useconds_t(milliseconds) * 1000);
    if (write(fd, line.data() + half, line.size() - half) != ssize_t(line.size() - half))
        return 2;
    return 0;
}

int appendLimited(const char* path, long limit, int length)
{
    const rlimit size { rlim_t(limit), rlim_t(limit) };
    setrlimit(RLIMIT_FSIZE, &size);
    signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails with EFBIG instead of ending the process
    fw::platform::DataFile file(QString::fromLocal8Bit(path));
    if (!file.openForAppend())
        return 2;
    try {
        file.appendLine(QByteArray(length, 'x'));
    } catch (const fw::platform::DataFileError& error) {
        std::cout << error.what() << std::endl;
        return 3;
    }
    return 0;
}

QStringList expectedMessages(int attempt)
{
    const QString first = QStringLiteral("Datenspeicherung im 1. Versuch gescheitert!");
    const QString announce = QStringLiteral("2. Versuch!");
    const QString second = QStringLiteral("Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!");
    const QString saved = QStringLiteral("Daten im %1. Versuch erfolgreich gespeichert!").arg(attempt);
    switch (attempt) {
    case 1:
        return { saved };
    case 2:
        return { first, announce, saved };
    case 3:
        return { first, announce, second, saved };
    default:
        return { first, announce, second, QStringLiteral("Datenspeicherung im letzten Versuch gescheitert!"),
            QStringLiteral("Bitte von vorne beginnen!") };
    }
}

int stress(const char* folder, int writer, int saves, long long startMs)
{
    using namespace std::chrono;
    fw::platform::Overrides overrides;
    overrides.drive(u'H', QString::fromLocal8Bit(folder));
    overrides.clock(fw::test::stressMoment());
    while (duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() < startMs)
        usleep(200);

    for (int save = 1; save <= saves; ++save) {
        const fw::test::Pupil pupil = fw::test::stressPupil(writer, save);
        QStringList messages;
        bool ended = false;
        bool endButton = false;
        const fw::SaveDataRecordHost host {
            [&](const QString& text) { messages << text; },
            [] { fw::platform::sleepFor(fw::platform::RetryPause); },
            [&] { ended = true; },
            [&] { endButton = true; },
        };
        const auto started = steady_clock::now();
        fw::SaveOutcome outcome;
        try {
            outcome = fw::SaveDataRecord(pupil.record, pupil.personal, fw::RunSettings {}, host);
        } catch (const std::exception& error) {
            std::cout << "error " << writer << ' ' << save << ' ' << error.what() << std::endl;
            continue;
        }
        const long long micros = duration_cast<microseconds>(steady_clock::now() - started).count();
        const int attempt = messages.size() == 1 ? 1 : messages.size() == 3 ? 2 : messages.size() == 4 ? 3 : 0;
        const bool asExpected = outcome == fw::SaveOutcome::Saved
            ? attempt > 0 && messages == expectedMessages(attempt) && endButton && !ended
            : messages == expectedMessages(0) && ended && !endButton;
        if (!asExpected)
            std::cout << "bad " << writer << ' ' << save << ' ' << messages.join(u'|').toStdString() << std::endl;
        else if (outcome == fw::SaveOutcome::Saved)
            std::cout << "saved " << writer << ' ' << save << ' ' << attempt << ' ' << micros << std::endl;
        else
            std::cout << "failed " << writer << ' ' << save << ' ' << micros << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 3)
        return hold(argv[2]);
    if (mode == "hold-for" && argc == 4)
        return holdFor(argv[2], std::atoi(argv[3]));
    if (mode == "trylock" && argc == 3) {
        const int fd = lockFile(argv[2], F_SETLK);
        return fd >= 0 ? 0 : (errno == EAGAIN || errno == EACCES) ? 1 : 2;
    }
    if (mode == "append-slowly" && argc == 4)
        return appendSlowly(argv[2], std::atoi(argv[3]));
    if (mode == "append-limited" && argc == 5)
        return appendLimited(argv[2], std::atol(argv[3]), std::atoi(argv[4]));
    if (mode == "stress" && argc == 6)
        return stress(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoll(argv[5]));
    std::cerr << "usage: record_file_helper hold|hold-for|trylock|append-slowly|append-limited|stress ..." << std::endl;
    return 64;
}
