// Prints the fixed pupil's three sheets, for the print-server test: "system" on the default printer,
// "pdf DIR" as PDF files into DIR. A printer error goes to stderr with exit code 2.
#include "platform/Printer.h"
#include "pupil_fixture.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const bool system = argc == 2 && std::strcmp(argv[1], "system") == 0;
    const bool pdf = argc == 3 && std::strcmp(argv[1], "pdf") == 0;
    if (!system && !pdf) {
        std::fprintf(stderr, "usage: %s system | pdf DIR\n", argv[0]);
        return 1;
    }
    fw::platform::SystemPrintBackend systemPrinter;
    fw::platform::PdfPrintBackend pdfFiles(pdf ? QString::fromLocal8Bit(argv[2]) : QString());
    fw::platform::PrintBackend& backend = system ? static_cast<fw::platform::PrintBackend&>(systemPrinter) : pdfFiles;
    try {
        fw::platform::printSheets(backend, fw::sheetCount(2), fw::testing::samplePupil(),
            fw::testing::samplePersonalData(), fw::testing::fixedClock());
    } catch (const fw::platform::PrintError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return 0;
}
