// The one painter of the coordinator's PDFs: page numbers that know the last page, and blocks kept on one
// page where they fit on one, read back page by page with pdftotext.
#include "evaluation/pdf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fw::evaluation::PdfDocument;

namespace {

// The text of each page of a PDF.
QStringList pageTexts(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The lines that fit on one page at 10 points.
int linesPerPage(PdfDocument& page)
{
    int n = 0;
    while (page.pages() == 1) {
        page.text(QStringLiteral("Zeile %1").arg(n));
        ++n;
    }
    return n - 1;
}

class Pdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "needs pdftotext";
    }
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("a.pdf"));
};

} // namespace

TEST_F(Pdf, EveryPageNumberedWithTheLastPage)
{
    PdfDocument page(QStringLiteral("t"));
    page.setFont(10, false);
    for (int i = 0; i < 150; ++i)
        page.text(QStringLiteral("Zeile %1").arg(i));
    page.newPage();
    page.newPage(); // an empty page is not begun twice
    page.skip(3);
    page.newPage(); // nor one with only space on it
    page.text(QStringLiteral("Schluss"));
    const int count = page.pages();
    ASSERT_GE(count, 3);
    ASSERT_EQ(page.finish(path), QString());
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), count);
    for (int p = 0; p < count; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(count))) << p;
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Schluss")));
    EXPECT_FALSE(pages[count - 2].contains(QStringLiteral("Schluss")));
}

// A block that does not fit on the rest of a page begins on the next; one that fits stays; one longer
// than a page begins where it is and breaks; the measuring run writes nothing.
TEST_F(Pdf, KeepTogether)
{
    PdfDocument page(QStringLiteral("t"));
    page.setFont(10, false);
    const int perPage = linesPerPage(page); // page 2 now holds one line
    const auto block = [&](const QString& name, int lines) {
        page.keepTogether([&] {
            page.setFont(12, true);
            page.text(name);
            page.setFont(10, false);
            for (int i = 0; i < lines; ++i)
                page.text(QStringLiteral("%1 %2").arg(name, QString::number(i)));
        });
    };
    block(QStringLiteral("Fits"), 5); // page 2
    for (int i = 0; i < perPage - 12; ++i)
        page.text(QStringLiteral("Füllung"));
    block(QStringLiteral("Moved"), 10); // would cross the end of page 2: page 3
    block(QStringLiteral("Long"), perPage + 5); // longer than a page: on page 3 after "Moved", on to page 4
    ASSERT_EQ(page.pages(), 4);
    ASSERT_EQ(page.finish(path), QString());
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Fits 4")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Moved")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Moved\n")) && pages[2].contains(QStringLiteral("Moved 9")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Long\n")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Long %1").arg(perPage + 4)));
    EXPECT_EQ(pages.join(QString()).count(QStringLiteral("Moved 0")), 1);
}

// A paragraph is broken at its spaces, nothing lost or cut; a word longer than a line is cut with "…".
TEST_F(Pdf, ParagraphBreaksAtSpaces)
{
    PdfDocument page(QStringLiteral("t"));
    page.setFont(10, false);
    QStringList words;
    for (int i = 0; i < 80; ++i)
        words.append(QStringLiteral("Wort%1").arg(i));
    page.paragraph(words.join(QLatin1Char(' ')), page.width() * 0.1, page.width() * 0.05);
    page.paragraph(QString(400, QLatin1Char('x')));
    ASSERT_EQ(page.finish(path), QString());
    QStringList lines = pageTexts(path).front().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeLast(); // the page number
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(QLatin1Char(' ')).simplified(), words.join(QLatin1Char(' ')));
    EXPECT_TRUE(lines.back().trimmed().startsWith(QStringLiteral("xxx")) && lines.back().trimmed().endsWith(QChar(0x2026)));
}
