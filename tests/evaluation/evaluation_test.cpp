/*
 * Samples pupils with known choices, writes them as collection-file lines, runs these through
 * evaluate() and compares the result with what was sampled. From there the tests move outwards: to
 * the tables and their CSV form, to the evaluation program run as a child process, and to the
 * workbook and PDF read back with external tools. The sampled pupils and the collection evaluated
 * from them are built once and shared, so tests change copies of lines and not the originals.
 * Tests that need a missing tool or an unavailable xlsx writer skip that part.
 */
#include "evaluation/collection.h"
#include "evaluation/export.h"
#include "choice/ChoiceWalk.h"
#include "output/recordreader.h"
#include "sample_pupils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace fw;
using namespace fw::evaluation;

namespace {

// What the file keeps of a personal item: its Windows-1252 form cut to the field, without trailing blanks.
QString kept(const QString& value, int width)
{
    // The cut is made on the encoded bytes. Windows-1252 has one byte per character, so `width`
    // counts characters and no character can be split.
    QString text = fromWindows1252(toWindows1252(value).left(width));
    // Blanks are removed after the cut, because cutting can itself leave a blank at the end: "Anna
    // Maria" cut to 5 gives "Anna " and then "Anna".
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The rows of a CSV export, cells split at ";" (the tests' values hold no quotes).
std::vector<QStringList> csvRows(const QByteArray& bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    std::vector<QStringList> rows;
    // The three bytes skipped are the byte order mark checked above. SkipEmptyParts drops the
    // empty piece behind the final line end, which would otherwise become a row of one empty cell.
    for (const QString& line : QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows.push_back(line.split(QLatin1Char(';')));
    return rows;
}

// The course table as it comes out of the CSV, keyed by subject. The name is taken off each row,
// so index 0 is LK1, 3 is LK, 4 is GK, 5 is Jgst12 and 6 is freiwillig.
std::map<QString, QStringList> coursesByName(const Collection& collection)
{
    std::map<QString, QStringList> byName;
    const auto rows = csvRows(csvBytes(coursesTable(collection)));
    // Callers address the counts by position, so the column order is pinned here. A reordered
    // table fails at this line and not just with puzzling numbers later.
    EXPECT_EQ(rows.front().join(QLatin1Char(';')), QStringLiteral("Fach;LK1;LK2;LK3;LK;GK;Jgst12;freiwillig"));
    for (std::size_t i = 1; i < rows.size(); ++i)
        byName[rows[i][0]] = rows[i].mid(1);
    return byName;
}

// Drawn on first use and then kept, so that index i means the same pupil in every test and in
// every helper that builds lines from it.
const std::vector<test::SampledPupil>& pupils()
{
    static const std::vector<test::SampledPupil> sampled = test::samplePupils(400, 20261217);
    return sampled;
}

} // namespace

// Compares in two ways: field by field for each pupil, then over the whole course table, whose
// expected counts are added up here from the sampled records and not from anything evaluate()
// returned.
TEST(RoundTrip, EveryWrittenLineReadsBackToItsChoiceAndTheCountsAreThoseOfTheChoices)
{
    const Collection collection = evaluate(test::collectionFile(pupils()));
    // Any problem ends the test, because the comparison below pairs sampled pupil i with read
    // pupil i. The message may call front(), since gtest evaluates it only when the check fails
    // and the list therefore has an entry.
    ASSERT_TRUE(collection.problems.empty())
        << collection.problems.front().line << ": " << collection.problems.front().reason.toStdString();
    ASSERT_EQ(collection.pupils.size(), pupils().size());

    std::map<QString, std::array<int, 7>> expected; // LK1..3, LK, GK, Jgst12, freiwillig
    for (std::size_t i = 0; i < pupils().size(); ++i) {
        const test::SampledPupil& written = pupils()[i];
        const PupilRecord& r = written.record;
        const PupilLine& read = collection.pupils[i];
        SCOPED_TRACE(written.line().toStdString());
        EXPECT_EQ(read.line, int(i) + 1);
        // Rows count from 1 and the widths from 0, hence row - 1. Row 10 has a width constant of
        // its own and is compared separately.
        for (int row = 1; row <= 9; ++row)
            EXPECT_EQ(read.fields.rows[std::size_t(row)],
                kept(written.personal.rows[std::size_t(row)], PersonalItemWidths[std::size_t(row - 1)]));
        EXPECT_EQ(read.fields.rows[10], kept(written.personal.rows[10], ParentWidth));
        EXPECT_EQ(read.fields.confessionIndex, written.personal.confessionIndex);
        EXPECT_EQ(read.fields.sexIndex, written.personal.sexIndex);
        EXPECT_EQ(read.fields.schoolInClass10, r.SchoolInClass10);
        EXPECT_EQ(read.fields.repeatedYear, r.RepeatedYear);
        EXPECT_EQ(read.fields.currentClass, r.CurrentClass);
        EXPECT_EQ(read.fields.languageSequence, r.LanguageSequence);
        // Date and clock time are compared separately, so a differing time zone or offset in the
        // two QDateTime values plays no part.
        EXPECT_EQ(read.fields.moment.date(), written.moment.date());
        EXPECT_EQ(read.fields.moment.time(), written.moment.time());
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(read.choice.advanced[std::size_t(p)], r.advanced(p).Name);
        for (int p = 1; p <= 9; ++p)
            EXPECT_EQ(read.choice.basic[std::size_t(p)], r.basic(p).Name);
        EXPECT_EQ(read.choice.combinationNumber, r.CombinationNumber);
        EXPECT_EQ(read.choice.weeklyHours, r.WeeklyHours);
        EXPECT_EQ(read.choice.weeklyHours12, r.WeeklyHours12);
        EXPECT_EQ(read.choice.oralExams, (std::array { r.OralExamNw4, r.OralExamNw5, r.OralExamSp4, r.OralExamSp5 }));

        // The counts as the record holds the choice: positions 1..7 are basic courses, position 8 is the
        // arts subject of year 12 when it is one, the additional subject follows.
        for (int p = 1; p <= 3; ++p) {
            // A new map entry starts with seven zeros. Each advanced subject is counted twice: in
            // the column of its position (p = 2 goes to index 1, LK2) and in the sum column LK at
            // index 3.
            ++expected[r.advanced(p).Name][std::size_t(p - 1)];
            ++expected[r.advanced(p).Name][3];
        }
        // Unfilled positions have an empty name. Counting them would create an entry without a
        // subject, for which the last loop would then demand a row.
        for (int p = 1; p <= 7; ++p)
            if (!r.basic(p).Name.isEmpty())
                ++expected[r.basic(p).Name][4];
        if (r.basic(8).Kind == Kind::Arts)
            ++expected[r.basic(8).Name][5];
        // Index 0 means that the pupil has no additional subject.
        if (additionalSubjectIndex(r) != 0)
            ++expected[r.subject(additionalSubjectIndex(r)).Name][6];
    }
    const auto counts = coursesByName(collection);
    for (const auto& [subject, row] : counts) {
        // Subjects that nobody chose may have a row too, and it must hold zeros. The lookup
        // through count() keeps such subjects from being added to `expected`.
        const std::array<int, 7> want = expected.count(subject) ? expected[subject] : std::array<int, 7> {};
        for (std::size_t c = 0; c < 7; ++c)
            EXPECT_EQ(row[qsizetype(c)].toInt(), want[c]) << subject.toStdString() << " column " << c;
    }
    // The opposite direction: the loop above sees just the subjects that have a row, so a subject
    // missing from the table would go unnoticed there.
    for (const auto& [subject, row] : expected)
        EXPECT_TRUE(counts.count(subject)) << subject.toStdString() << " has no row in kurse.csv";
    // A walk is indexed only for the language sequences and confessions the file holds.
    ChoiceIndex index;
    // The result is of no interest. The call makes the fresh index answer one line, which has one
    // language sequence and one confession, so exactly one walk may be indexed.
    checkRecordLine(pupils()[0].line(), index);
    EXPECT_EQ(index.walksIndexed(), 1);
}

// The walk that takes only the roads towards the lines' own choices finds every choice the whole index
// finds, and the same choice for it: every 97th complete choice of every walk, asked for at once.
TEST(RoundTrip, TheWalkTowardsTheLinesFindsWhatTheWholeIndexFinds)
{
    // Keyed by language sequence and confession: 6 × 4 = 24 walks. The parts are held in a set, so
    // the same part met twice is asked for once.
    ChoiceIndex::PartRequests requests;
    for (int sequence = 1; sequence <= 6; ++sequence)
        for (int confession = 0; confession <= 3; ++confession) {
            std::set<QByteArray>& parts = requests[{ sequence, confession }];
            long long row = 0;
            ChoiceRowVisitor visitor;
            visitor.onStuck = [](const PupilRecord&, const ChoicePath&) {};
            visitor.onRow = [&](const PupilRecord& r, const ChoicePath&) {
                // The counter starts anew for each walk and is raised after the comparison, so
                // rows 0, 97, 194 and so on are taken and a walk with any complete choice
                // contributes at least its first.
                if (row++ % 97 == 0)
                    parts.insert(choicePart(r,
                        { OralExamText(r, r.OralExamNw4Set), OralExamText(r, r.OralExamNw5Set),
                            OralExamText(r, r.OralExamSp4Set), OralExamText(r, r.OralExamSp5Set) }));
            };
            WalkChoiceRows(sequence, PersonalData { {}, confession, 0 }, visitor);
        }
    ChoiceIndex towards, whole;
    // All requests go in together before the first question. `whole` gets no such preparation, so
    // the two objects reach their answers by different ways.
    towards.prepareParts(requests);
    EXPECT_EQ(towards.walksIndexed(), 0) << "no index was needed";
    // Compares the choices member by member through references, without copying. The tuples must
    // not outlive the two results they point into, which is why they are used within a single
    // expression.
    const auto tied = [](const CheckedChoice& c) {
        return std::tie(c.advanced, c.basic, c.artsInYearTwelve, c.additional, c.combinationNumber, c.weeklyHours,
            c.weeklyHours12, c.oralExams, c.confessionText);
    };
    std::size_t asked = 0;
    for (const auto& [walk, parts] : requests)
        for (const QByteArray& part : parts) {
            ++asked;
            SCOPED_TRACE(part.toStdString());
            // Asked before check(), so a part that the prepared walk missed stops the test here
            // instead of being answered in some other way.
            ASSERT_TRUE(towards.knows(walk.first, walk.second, part));
            const ChoiceIndex::Result found = towards.check(walk.first, walk.second, part);
            const ChoiceIndex::Result indexed = whole.check(walk.first, walk.second, part);
            // Both results are dereferenced in the next line, so an empty one has to end the test.
            ASSERT_TRUE(found.choice && indexed.choice);
            EXPECT_TRUE(tied(*found.choice) == tied(*indexed.choice));
        }
    // Without a lower bound, walks that yielded no rows would leave the loops empty and the test
    // would pass having compared nothing.
    EXPECT_GT(asked, 8000u);
}

// Lines changed by hand, cut or made of noise, and pupils saved more than once: each lands in the problems
// with its own line number, and every other line still counts.
TEST(Problems, TamperedLinesAndLaterSavingsAreListedAndTheRestCounts)
{
    std::vector<QByteArray> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back(pupils()[std::size_t(i)].line());
    const auto partOf = [&](int i) { return choicePart(pupils()[std::size_t(i)].record); };
    // Works on a copy of the line and relies on choicePart() giving exactly the bytes that stand
    // in it. Everything before and after the choice stays as it was written.
    const auto replacePart = [&](int i, const QByteArray& part) {
        QByteArray line = lines[std::size_t(i)];
        return line.replace(line.indexOf(partOf(i)), partOf(i).size(), part);
    };
    struct Case {
        QByteArray line;
        QString reason; // the beginning of the reason
    };
    const PupilRecord& r3 = pupils()[3].record;
    const QByteArray firstBasic
        = basicSubjectCode(pupils()[4].record.basic(1).Name, pupils()[4].record.LanguageSequence);
    // With an empty code the search text below would shrink to "#", and the replacement would hit
    // every separator of the choice part.
    ASSERT_FALSE(firstBasic.isEmpty());
    // In order: a combination number raised by one, a damaged basic course list, a line short of
    // its last three bytes, a line cut to 120 bytes, and two lines of noise. The search for '#'
    // from index 1 passes over the leading one, so "#12#…" keeps "#…" and becomes "#13#…".
    // Successive arg() calls fill the lowest placeholders left: %1, then %2 to %4 together, then
    // %5. The last noise line needs an explicit length because it contains a NUL byte, at which a
    // plain literal would end.
    const std::vector<Case> cases {
        { replacePart(3, "#" + QByteArray::number(r3.CombinationNumber + 1) + partOf(3).mid(partOf(3).indexOf('#', 1))),
            QStringLiteral("Kombinationsnummer %1 passt nicht zu den Leistungsfächern %2, %3, %4 (richtig wäre %5)")
                .arg(r3.CombinationNumber + 1)
                .arg(r3.advanced(1).Name, r3.advanced(2).Name, r3.advanced(3).Name)
                .arg(r3.CombinationNumber) },
        { replacePart(4, partOf(4).replace(firstBasic + "#", "#ph#ph#")), QStringLiteral("Die Grundfächer ") },
        { lines[5].left(lines[5].size() - 3), QStringLiteral("Die Listen der mündlichen Prüfungsfächer") },
        { lines[6].left(120), QStringLiteral("Die Angaben zur Person sind unvollständig") },
        { QByteArray("\x8d\xff\x01#\x80\x81 \x9f###\xfe"), QStringLiteral("Die Angaben zur Person") },
        { QByteArray("\xc3\xa4\x00\x7f\xe2\x82\xac noise", 14), QStringLiteral("Die Zeile enthält kein Trennzeichen") },
    };
    QByteArray file;
    int lineNumber = 0;
    std::map<int, QString> wanted;
    std::vector<QByteArray> fileLines;
    for (int i = 0; i < 12; ++i)
        if (i < 3 || i > 6)
            fileLines.push_back(lines[std::size_t(i)]);
    for (const Case& c : cases)
        fileLines.push_back(c.line);
    // Pupil 0 saved again later (counts; line 1 is replaced), pupil 1 saved again with an earlier time
    // (its first line counts for now, and both lines wait for a decision), pupil 2 again as a problem
    // line (which neither counts nor replaces).
    test::SampledPupil later = pupils()[0], earlier = pupils()[1], broken = pupils()[2];
    later.moment = later.moment.addSecs(60);
    earlier.moment = earlier.moment.addDays(-1);
    fileLines.push_back(later.line());
    fileLines.push_back(earlier.line());
    QByteArray brokenLine = broken.line();
    const QByteArray brokenPart = choicePart(broken.record);
    // Puts "x" in the place of the combination number and leaves the rest of the choice alone, so
    // the number is what the reason must name.
    fileLines.push_back(brokenLine.replace(
        brokenLine.indexOf(brokenPart), brokenPart.size(), "#x" + brokenPart.mid(brokenPart.indexOf('#', 1))));
    for (const QByteArray& line : fileLines)
        file += line + "\r\n";
    for (std::size_t c = 0; c < cases.size(); ++c)
        wanted[9 + int(c)] = cases[c].reason;
    lineNumber = 9 + int(cases.size());
    wanted[1] = QStringLiteral("ersetzt durch Zeile %1").arg(lineNumber);
    const QString conflict = QString::fromUtf8(ConflictText);
    wanted[2] = QStringLiteral("zählt vorerst – ") + conflict;
    wanted[lineNumber + 1] = QStringLiteral("ersetzt durch Zeile 2 – ") + conflict;
    wanted[lineNumber + 2] = QStringLiteral("Die Kombinationsnummer „x“ ist keine Zahl");

    const Collection collection = evaluate(file);
    const auto rows = csvRows(csvBytes(problemsTable(collection)));
    ASSERT_EQ(rows.front().join(QLatin1Char(';')), QStringLiteral("Zeile;Grund"));
    std::map<int, QString> found;
    // Row 0 is the header. A reason may itself contain ";", so the cells behind the line number
    // are joined again to restore its text.
    for (std::size_t i = 1; i < rows.size(); ++i)
        found[rows[i][0].toInt()] = rows[i].mid(1).join(QLatin1Char(';'));
    // Equal sizes rule out problems nobody expected. A wanted line that is missing shows up below,
    // where found[line] yields an empty text that does not start with the reason.
    ASSERT_EQ(found.size(), wanted.size());
    for (const auto& [line, reason] : wanted)
        EXPECT_TRUE(found[line].startsWith(reason))
            << "line " << line << ": " << found[line].toStdString() << "\n wanted: " << reason.toStdString();
    // Pupils 0 (by its later line), 1, 2 and 7..11 count.
    EXPECT_EQ(collection.countedPupils(), 8);
    EXPECT_EQ(collection.problemLines, int(cases.size()) + 1);
    EXPECT_EQ(collection.replacedLines, 2);
    EXPECT_EQ(collection.conflictLines, 2);
    int advanced = 0;
    for (const auto& [subject, row] : coursesByName(collection))
        advanced += row[3].toInt();
    // Index 3 is the LK column. Three advanced subjects for each of the eight counted pupils make
    // 24, so replaced and faulty lines must not have reached the course table.
    EXPECT_EQ(advanced, 3 * 8);
}

// Input that is no collection file at all never stops the reading, and a problem never hides the good
// lines around it.
TEST(Robustness, AnyBytesAreReadToTheEnd)
{
    const QByteArray good = pupils()[0].line();
    std::mt19937 rng(7);
    QByteArray noise(1 << 20, '\0');
    // The noise contains line feeds, so it falls into many lines of differing length. The fixed
    // seed keeps it the same from run to run with the same standard library.
    for (char& c : noise)
        c = char(std::uniform_int_distribution<int>(0, 255)(rng));
    // Separators with a letter at every seventh place and no line break: to the reader this is one
    // single line with millions of fields.
    QByteArray hugeLine(10 << 20, '#');
    for (qsizetype i = 0; i < hugeLine.size(); i += 7)
        hugeLine[i] = char('a' + i % 26);
    struct Case {
        const char* name;
        QByteArray bytes;
        int counted;
    };
    // The third value is the number of pupils that must count. A lone line feed ends a line as
    // CRLF does, while a last line without any line end does not count even if its text is
    // complete. In the last case line feeds in the noise are replaced by blanks, because otherwise
    // the record would stand on a line of its own and not behind the noise.
    const std::vector<Case> cases {
        { "empty file", {}, 0 },
        { "empty lines only", "\r\n\n\r\n  \r\n", 0 },
        { "LF-only lines", good + "\n\n" + pupils()[1].line() + "\n", 2 },
        { "last line without its line end", good + "\r\n" + pupils()[1].line(), 1 },
        { "last line cut", good + "\r\n" + pupils()[1].line().left(30), 1 },
        { "random bytes", good + "\r\n" + noise + "\r\n" + pupils()[1].line() + "\r\n", 2 },
        { "a line of 10 MB", good + "\r\n" + hugeLine + "\r\n" + good.left(good.size() - 1) + "\r\n", 1 },
        { "a 10 MB choice part", good + hugeLine + "\r\n", 0 },
        { "a long line of digits and marks", QByteArray("1234567#").repeated(7000) + "\r\n" + good + "\r\n", 1 },
        { "a fragment of a date glued to a record", good.left(4) + pupils()[1].line() + "\r\n", 1 },
        { "a record after 100 kB of noise", noise.left(100000).replace('\n', ' ') + good + "\r\n", 1 },
    };
    for (const Case& c : cases) {
        const Collection collection = evaluate(c.bytes);
        EXPECT_EQ(collection.countedPupils(), c.counted) << c.name;
        // Bounds the text of a reason, so that a line of megabytes is not quoted in full.
        for (const ProblemLine& p : collection.problems)
            EXPECT_LT(p.reason.size(), 400) << c.name;
    }

    // 100 000 lines: 50 pupils, each saved 2 000 times a second apart; the latest of each counts.
    std::vector<QByteArray> afterTime; // each pupil's line from the end of the time on
    for (int p = 0; p < 50; ++p) {
        const QByteArray line = pupils()[std::size_t(p)].line();
        // Finds the second '#', the one behind the time: in "01.03.2026#08:00:00#…" it is at index
        // 19. The rest keeps this '#', so a new date and time can be put directly in front.
        afterTime.push_back(line.mid(line.indexOf('#', line.indexOf('#') + 1)));
    }
    QByteArray many;
    const QDateTime first(QDate(2026, 3, 1), QTime(8, 0));
    for (int i = 0; i < 100000; ++i)
        many += first.addSecs(i / 50).toString(QStringLiteral("dd.MM.yyyy#HH:mm:ss")).toLatin1()
            + afterTime[std::size_t(i % 50)] + "\r\n";
    const Collection collection = evaluate(many);
    EXPECT_EQ(collection.lines, 100000);
    EXPECT_EQ(collection.countedPupils(), 50);
    EXPECT_EQ(collection.replacedLines, 100000 - 50);
    // The last line carries the latest time, so nothing replaces it; 0 stands for that, as line
    // numbers start at 1.
    EXPECT_EQ(collection.pupils.back().replacedBy, 0);
}

// Text that begins with =, +, - or @ must come out with an apostrophe in front, so that a
// spreadsheet shows it and does not calculate it. A filler that begins with a blank and a cell
// marked as a number stay as they are.
TEST(Csv, GermanSpreadsheetFormAndInertFormulas)
{
    Table table { QStringLiteral("t"), QStringLiteral("T"), { QStringLiteral("A"), QStringLiteral("B") }, {} };
    const auto cell = [](const char* text, bool number = false) {
        return Cell { QString::fromUtf8(text), number, false, {} };
    };
    table.rows = { { cell("=SUMME(A1)"), cell("+49 651") }, { cell("-x"), cell("@Müller") },
        { cell("a;b"), cell("Zitat \"x\"") }, { cell("12", true), cell(" - - - - ") },
        { cell("=a;\"b\""), cell("Zeile\r\n\xF0\x9F\x98\x80") } };
    // Cells with a separator, a quote or a line break are put in quotes, with inner quotes
    // doubled. The apostrophe goes inside them: =a;"b" becomes "'=a;""b""".
    EXPECT_EQ(csvBytes(table),
        QByteArray(
            "\xEF\xBB\xBF"
            "A;B\r\n'=SUMME(A1);'+49 651\r\n'-x;'@M\xC3\xBCller\r\n\"a;b\";\"Zitat \"\"x\"\"\"\r\n12; - - - - \r\n"
            "\"'=a;\"\"b\"\"\";\"Zeile\r\n\xF0\x9F\x98\x80\"\r\n"));
}

TEST(CommandLine, WritesTheExportsAndTellsByItsExitStatus)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so the bytes are on disk before a child process
    // opens it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString good
        = write(QStringLiteral("gut.agn"), test::collectionFile({ pupils().begin(), pupils().begin() + 5 }));
    const QString flawed = write(
        QStringLiteral("fehler.agn"), test::collectionFile({ pupils().begin(), pupils().begin() + 3 }) + "kaputt\r\n");
    const auto run = [&](const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(FW_EVALUATION_PROGRAM), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        // Both output channels are joined, so the checks on the text hold whichever of them the
        // program writes to.
        return std::pair { process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()) };
    };
    const QString out = dir.filePath(QStringLiteral("csv"));
    QStringList args { good, QStringLiteral("--csv"), out, QStringLiteral("--pdf"),
        dir.filePath(QStringLiteral("b.pdf")) };
    if (xlsxAvailable())
        args << QStringLiteral("--xlsx") << dir.filePath(QStringLiteral("a.xlsx"));
    auto [status, text] = run(args);
    EXPECT_EQ(status, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5 Zeilen gelesen, 5 Schüler gezählt, 0 Zeilen mit Problemen")))
        << text.toStdString();
    for (const char* name : { "kurse.csv", "schueler.csv", "probleme.csv" })
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(QString::fromLatin1(name)))) << name;
    QFile pupilsCsv(QDir(out).filePath(QStringLiteral("schueler.csv")));
    ASSERT_TRUE(pupilsCsv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pupilsCsv.readAll().startsWith("\xEF\xBB\xBFZeile;Name;Vorname;Geburtsdatum;Klasse;"));
    // Windows keeps an open file from being replaced by the next run's export.
    pupilsCsv.close();
    QFile pdf(dir.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF begins with this mark, and the "PK" checked below is the beginning of a ZIP archive,
    // which is what an xlsx file is.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    pdf.close();
    if (xlsxAvailable()) {
        QFile xlsx(dir.filePath(QStringLiteral("a.xlsx")));
        ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
        EXPECT_TRUE(xlsx.read(2) == "PK");
    }

    // Exports into the folder filled by the first run, so existing files have to be replaced.
    // Status 1 means that the exports were made but lines have problems.
    std::tie(status, text) = run({ flawed, QStringLiteral("--csv"), out });
    EXPECT_EQ(status, 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile 4: "))) << text.toStdString();

    // Status 2 is for runs that cannot be carried out: a missing collection file, --pdf without
    // --csv, --csv without a folder, an unknown option, and a regular file named as the folder.
    for (const QStringList& wrong :
        { QStringList { dir.filePath(QStringLiteral("fehlt.agn")), QStringLiteral("--csv"), out },
            QStringList { good, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("c.pdf")) },
            QStringList { good, QStringLiteral("--csv") }, QStringList { good, QStringLiteral("--tabelle"), out },
            QStringList { good, QStringLiteral("--csv"), good } }) {
        std::tie(status, text) = run(wrong);
        EXPECT_EQ(status, 2) << wrong.join(QLatin1Char(' ')).toStdString() << ": " << text.toStdString();
    }
}

namespace {

// The text a command prints, or empty when the tool is missing.
QByteArray output(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// The cells of worksheet `sheet` (1-based) of a workbook, by reference ("A1"), read back from its XML.
std::map<QString, QString> xlsxCells(const QString& path, int sheet)
{
    // A workbook stores texts once in a shared list, and cells refer to them by position, so the
    // order of appending matters. One <t> element per entry is assumed, which holds for text
    // without mixed formatting.
    QStringList shared;
    QXmlStreamReader strings(output(QStringLiteral("unzip"), { QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml") }));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared.append(strings.readElementText());
    std::map<QString, QString> cells;
    QXmlStreamReader xml(output(QStringLiteral("unzip"),
        { QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet) }));
    QString ref, type;
    // A <c> element gives reference and type, and the <v> inside it the value, so both are
    // remembered from one to the other. For type "s" the value is an index into the shared texts.
    // Cells without a <v> do not enter the map.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString value = xml.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
        }
    }
    return cells;
}

// Row and column count from 0: (0, 0) is "A1" and (1, 2) is "C2". One letter is formed, so columns
// must stay below 26.
QString cellName(int row, int column)
{
    return QString(QChar(u'A' + column)) + QString::number(row + 1);
}

const Collection& sampleCollection()
{
    static const Collection collection = evaluate(test::collectionFile(pupils()));
    return collection;
}

} // namespace

// Each class alone: every count carries pupils of that class only, and the totals are those of the
// class's pupils (three advanced subjects each, three pairs each, one triple each).
TEST(ClassFilter, CoursesPairsAndTriplesCountThePupilsOfTheClass)
{
    struct Case {
        const char* view;
        // A function pointer carries no default arguments, so the filter is passed explicitly even
        // for class 0.
        Table (*make)(const Collection&, Filter);
        int column; // the first count column
        int perPupil; // what one pupil adds up to over the count cells
    };
    // Column 4 of the course table is LK. A pupil's three pairs add up to 6 because each is
    // counted twice in the pair table.
    const std::vector<Case> cases {
        { "courses (LK)", coursesTable, 4, 3 },
        { "pairs", pairsTable, 1, 6 },
        { "triples", triplesTable, 2, 1 },
    };
    // Class 0 means no filter, so the first round checks the totals over everybody.
    for (int currentClass = 0; currentClass <= 5; ++currentClass) {
        int inClass = 0;
        for (const PupilLine& p : sampleCollection().pupils)
            inClass += currentClass == 0 || p.fields.currentClass == currentClass ? 1 : 0;
        for (const Case& c : cases) {
            const Table table = c.make(sampleCollection(), Filter { currentClass });
            int total = 0;
            for (const auto& row : table.rows)
                for (std::size_t column = std::size_t(c.column); column < row.size(); ++column) {
                    // Cells that hold no count are passed over. In the course table the columns
                    // behind LK are left out as well, since they would add basic courses to the
                    // three advanced ones.
                    if (!row[column].isCount || (c.column == 4 && column != 4))
                        continue;
                    total += int(row[column].pupils.size());
                    for (int i : row[column].pupils)
                        EXPECT_TRUE(currentClass == 0
                            || sampleCollection().pupils[std::size_t(i)].fields.currentClass == currentClass)
                            << c.view;
                }
            EXPECT_EQ(total, c.perPupil * inClass) << c.view << ", class " << currentClass;
        }
    }
}

// The workbook and the report read back: the cells hold the views, the report's text the counts and lists.
TEST(Exports, WorkbookAndReportReadBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "needs unzip and pdftotext";
    QTemporaryDir dir;
    const std::vector<Table> tables = allTables(sampleCollection());
    if (xlsxAvailable()) {
        const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
        ASSERT_TRUE(writeXlsx(tables, xlsx).error.isEmpty());
        // Worksheets follow the order of the tables and count from 1, so sheet 1 is tables[0].
        for (int sheet : { 1, 2 }) {
            const Table& table = tables[std::size_t(sheet - 1)];
            const auto cells = xlsxCells(xlsx, sheet);
            for (int c = 0; c < int(table.header.size()); ++c)
                EXPECT_EQ(cells.at(cellName(0, c)), table.header[c]);
            for (int r = 0; r < int(table.rows.size()); ++r)
                for (int c = 0; c < int(table.rows[std::size_t(r)].size()); ++c) {
                    const Cell& cell = table.rows[std::size_t(r)][std::size_t(c)];
                    // The header takes the first worksheet row, so table row r is found one row
                    // further down. An empty cell may be absent from the sheet and is then
                    // compared as empty text.
                    const auto found = cells.find(cellName(r + 1, c));
                    EXPECT_EQ(found == cells.end() ? QString() : found->second, cell.text)
                        << table.name.toStdString() << ' ' << cellName(r + 1, c).toStdString();
                }
        }

        // Past a worksheet's limits: rows left out and the sheet named, a long cell cut with "…".
        Table big { QStringLiteral("t"), QStringLiteral("Groß"), { QStringLiteral("A") }, {} };
        for (int i = 0; i < 5; ++i)
            big.rows.push_back({ Cell { QString(i == 0 ? 40000 : 3, QLatin1Char('x')), false, false, {} } });
        // The limit of 4 rows includes the header: A1 is the header, A2 to A4 hold the first three
        // data rows, and the other two are left out.
        const XlsxResult cut = writeXlsx({ big }, dir.filePath(QStringLiteral("b.xlsx")), 4);
        EXPECT_EQ(cut.cutSheets, QStringList { QStringLiteral("Groß") });
        EXPECT_EQ(cut.cutCells, 1);
        const auto cells = xlsxCells(dir.filePath(QStringLiteral("b.xlsx")), 1);
        // The "…" counts towards the limit, so the 40000 characters come back at exactly the
        // maximum length.
        EXPECT_EQ(cells.at(QStringLiteral("A2")).size(), XlsxMaxCell);
        EXPECT_TRUE(cells.at(QStringLiteral("A2")).endsWith(QChar(0x2026)));
        EXPECT_TRUE(cells.count(QStringLiteral("A4")));
        EXPECT_FALSE(cells.count(QStringLiteral("A5")));
    }

    const QString pdf = dir.filePath(QStringLiteral("b.pdf"));
    ASSERT_TRUE(writePdfReport(sampleCollection(), {}, QStringLiteral("daten.agn"), pdf).isEmpty());
    const QString text = QString::fromUtf8(output(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }));
    EXPECT_TRUE(text.contains(QStringLiteral("Fächerwahl-Auswertung: Kurse")));
    EXPECT_TRUE(text.contains(QStringLiteral("Datei: daten.agn")));
    EXPECT_TRUE(text.contains(QStringLiteral("%1 Schüler gezählt").arg(sampleCollection().countedPupils())));
    for (const auto& row : tables.front().rows) {
        // Index 4 is LK. Subjects that nobody has as an advanced course are not looked for in the
        // report.
        const Cell& lk = row[4];
        if (!lk.pupils.empty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("Leistungskurs %1: %2 Schüler").arg(row[0].text).arg(lk.pupils.size())))
                << row[0].text.toStdString();
        }
    }
    const PupilLine& first = sampleCollection().pupils.front();
    EXPECT_TRUE(text.contains(first.fields.rows[1])) << first.fields.rows[1].toStdString();
}
