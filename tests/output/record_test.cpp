/*
 * Checks the record line that one pupil is saved as, working up from the parts to the whole: the
 * padded field, the conversion to Windows-1252 and the subject codes come first, then complete
 * lines from recordLine. The complete lines all use the same fixed date and time. Four of them go
 * through DataFile to a real file and are compared with checked-in files. The last test fills the
 * fields with random text and uses a line of the same pupil, built before that, to show that
 * nothing outside those fields moves.
 */
#include "output/record.h"
#include "platform/DataFile.h"
#include "platform/Overrides.h"
#include "pupil_fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace fw;
using fw::test::Pupil;

namespace {

// Fixed so that the lines can be reproduced; the random test also derives the start of the first
// field from the lengths of these two texts.
const QString Date = QStringLiteral("17.12.2026");
const QString Time = QStringLiteral("09:30:05");

// Takes int because a value such as 0xF6 does not fit a signed char, and a braced list of char
// would reject it as narrowing.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result += char(v);
    return result;
}

// The leading "#" does not count towards the width, so a field is always width + 1 bytes: "Ries"
// at width 20 gives "#", 4 letters and 16 blanks, 21 bytes.
TEST(PadField, CutsOrFillsToTheWidth)
{
    struct Case {
        QByteArray text;
        int width;
        QByteArray expected;
    };
    const Case cases[] = {
        { "Ries", 20, "#Ries                " },
        { "Sachsencoburgundgothaheim", 20, "#Sachsencoburgundgoth" },
        { "", 6, "#      " },
        { "G", 1, "#G" },
        { " ", 1, "# " },
        { "Trier", 5, "#Trier" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadField(c.text, c.width), c.expected) << c.text.constData() << " / " << c.width;
    // An umlaut is one character of the field.
    EXPECT_EQ(PadField(QStringLiteral("Jörg"), 5), bytes({ '#', 'J', 0xF6, 'r', 'g', ' ' }));
    // The cut counts characters too. In UTF-8 the "ü" takes two bytes, so cutting after four bytes
    // would keep only "Mül".
    EXPECT_EQ(PadField(QStringLiteral("Müllerßöäü"), 4), bytes({ '#', 'M', 0xFC, 'l', 'l' }));
}

TEST(Windows1252, OneBytePerCharacter)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray expected;
    };
    // Some rows differ only in how a letter is reached. "ǖ" loses its macron but stays "ü" (0xFC),
    // because that letter is in the code page. "Ł" has no Unicode decomposition, so stripping
    // accents cannot give "L". A character outside the BMP is two UTF-16 units but must give one
    // "?", or the following columns would shift. Control characters become blanks, not "?", so
    // that a line break cannot split the record.
    const Case cases[] = {
        { "latin1", QStringLiteral("äöüÄÖÜßØé"), bytes({ 0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF, 0xD8, 0xE9 }) },
        { "windowsBlock", QStringLiteral("€„“”–—ŠšŒœŽžŸ"),
            bytes({ 0x80, 0x84, 0x93, 0x94, 0x96, 0x97, 0x8A, 0x9A, 0x8C, 0x9C, 0x8E, 0x9E, 0x9F }) },
        { "baseLetter", QStringLiteral("őŐűčćșŞİ"), "oOuccsSI" },
        { "baseLetterInCodePage", QStringLiteral("ǖǕ"), bytes({ 0xFC, 0xDC }) },
        { "composedFirst", QStringLiteral("Mu\u0308ller"), bytes({ 'M', 0xFC, 'l', 'l', 'e', 'r' }) },
        { "ownTable", QStringLiteral("ŁłĐđıħŦẞ"), bytes({ 'L', 'l', 'D', 'd', 'i', 'h', 'T', 0xDF }) },
        { "noLatinLetter", QStringLiteral("Жω中"), "???" },
        { "outsideBmp", QString::fromUtf8("a😀b𝔸"), "a?b?" },
        { "loneSurrogates", QString(QChar(0xD83D)) + u'x' + QChar(0xDE00), "?x?" },
        { "controlCharacters", QStringLiteral("a\tb\nc\rd") + QChar(0) + QChar(0x7F) + QChar(0x85) + u'e',
            "a b c d   e" },
        { "hashStays", QStringLiteral("#1#"), "#1#" },
        { "separatorsAreNoLetters", QStringLiteral("a\u2028b"), "a?b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toWindows1252(c.text), c.expected) << c.name;
}

TEST(SubjectCodes, FollowTheirTables)
{
    // Entries that the course choice never produces still apply when met.
    EXPECT_EQ(advancedSubjectCode(QStringLiteral("Bildende Kunst")), "#??");
    EXPECT_EQ(advancedSubjectCode(QStringLiteral("Französisch")), "#FR");
    EXPECT_EQ(advancedSubjectCode(QStringLiteral("Soz.-/Erdkunde")), "");
    // The lookup is case-sensitive, and a name without an entry gives an empty result, without
    // even the "#".
    EXPECT_EQ(advancedSubjectCode(QStringLiteral("mathematik")), "");

    struct Case {
        const char* name;
        int sequence;
        const char* basic;
        const char* additional;
    };
    // For Latein and Französisch the language sequence decides which column gets the "3": Latein
    // has it as a basic course in sequence 2 and as an additional course in sequence 4. In
    // sequence 6 plain Latein writes nothing as a basic course, while "Latein (5-stündig)" gives
    // "#lr" in both columns.
    const Case cases[] = {
        { "Latein", 1, "#la", "#la" },
        { "Latein", 2, "#la3", "#la" },
        { "Latein", 4, "#la", "#la3" },
        { "Latein", 6, "", "#la3" },
        { "Französisch", 4, "#fr3", "#fr" },
        { "Französisch", 5, "#fr", "#fr3" },
        { "Latein (5-stündig)", 6, "#lr", "#lr" },
        { "Erdkunde", 1, "#??", "" },
        { "Deutsch", 1, "#de", "" },
        { "Ethik", 1, "", "" },
        { "", 1, "", "" },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(basicSubjectCode(name, c.sequence), c.basic) << c.name << " " << c.sequence;
        EXPECT_EQ(additionalSubjectCode(name, c.sequence), c.additional) << c.name << " " << c.sequence;
    }
}

TEST(RecordLine, CodesOutsideTheirTablesWriteNothing)
{
    // Confession and sex keep their one-byte column with a "?" when the index is outside the
    // table. The combination number is not looked up at all: -3 appears as it is.
    Pupil pupil;
    pupil.record.SchoolInClass10 = 0;
    pupil.record.RepeatedYear = -1;
    pupil.record.CurrentClass = 6;
    pupil.record.LanguageSequence = 7;
    pupil.record.CombinationNumber = -3;
    pupil.personal.confessionIndex = 4;
    pupil.personal.sexIndex = -1;
    const QByteArray line = recordLine(pupil.record, pupil.personal, Date, Time);
    // Confession, sex and the parent's field, then straight to the combination number and the closing marks.
    const QByteArray tail
        = QByteArray("#?#?#") + QByteArray(20, ' ') + "#-3##" + "# - - - - # - - - - # - - - - # - - - - ";
    EXPECT_TRUE(line.endsWith(tail)) << line.constData();
}

// Whole record lines, written as SaveDataRecord writes them and compared with checked-in files.
struct ReferenceCase {
    // Serves as the name of the written file, of the reference file and of the test itself, so it
    // must be unique and, for GoogleTest, consist of letters, digits and underscores only.
    const char* name;
    Pupil pupil;
};

// The cases differ in where art or music stands among the basic courses: eighth in the first two,
// seventh in the last two. The first and third have one more course after it, the "additional" of
// their names. Any change to a value here that reaches the line needs the matching .ref file
// changed as well.
std::vector<ReferenceCase> referenceCases()
{
    const QString none = NoOralExamSubject;
    std::vector<ReferenceCase> cases;

    // The surname has 19 characters but 21 bytes in UTF-8, so it fits its 20 columns only when
    // characters are counted. The parent's name has 27 and is cut right after the comma.
    Pupil a(1);
    a.career(1, 1, 1, 1, 0, 12)
        .rows({ QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Zoë"), QStringLiteral("03.02.2010"),
            QStringLiteral("Győr"), QString(), QStringLiteral("Saarbrücken"), QStringLiteral("Große Straße 12"),
            QStringLiteral("österreichisch"), QStringLiteral("0681/123456"),
            QStringLiteral("Müller-Lüdenscheidt, Bärbel") })
        .advanced({ "Mathematik", "Englisch", "Physik" })
        .basic({ "Deutsch", "Geschichte", "Französisch", "Biologie", "Chemie", "Ev. Religionslehre", "Sport",
            "Bildende Kunst", "Informatik" })
        .oralExams(QStringLiteral("Deutsch, Englisch"), none, QStringLiteral("Mathematik"),
            QStringLiteral("Chemie, Biologie"));
    cases.push_back({ "umlauts_empty_postcode_arts_in_year12_with_additional", a });

    // The surname is cut from 25 to 20 characters. "#" typed by the pupil is kept, so a reader has
    // to go by columns and cannot split the line at "#"; the parent's field even ends in one, its
    // 20th character.
    Pupil b(6);
    b.career(2, 2, 4, 0, 1, 7)
        .rows({ QStringLiteral("Sachsencoburgundgothaheim"), QStringLiteral("Maximilian"), QStringLiteral("1.1.2010"),
            QStringLiteral("Trier"), QStringLiteral("54290"), QStringLiteral("Trier"),
            QStringLiteral("Am Bach 3 #Hinterhaus"), QStringLiteral("deutsch"), QString(),
            QStringLiteral("Sachsencoburg, Eva #2") })
        .advanced({ "Englisch", "Deutsch", "Geschichte" })
        .basic({ "Mathematik", "Soz.-/Erdkunde", "Latein (5-stündig)", "Biologie", "Chemie", "Kath. Religionslehre",
            "Informatik", "Musik" });
    cases.push_back({ "long_surname_hash_sequence6_music_in_year12_no_additional", b });

    // Polish letters mix the ways of conversion: in "Łódź" the "ó" is in the code page, "ź" falls
    // back to "z" and "Ł" needs the table of its own.
    Pupil c(4);
    c.career(5, 3, 5, 3, 0, 105)
        .rows({ QStringLiteral("Nowak"), QStringLiteral("Paweł"), QStringLiteral("12.08.2009"), QStringLiteral("Łódź"),
            QStringLiteral("54292"), QStringLiteral("Trier-Ehrang"), QStringLiteral("Kyllstraße 7"),
            QStringLiteral("polnisch"), QStringLiteral("+48 42 1234567"), QStringLiteral("Nowak, Małgorzata") })
        .advanced({ "Französisch", "Mathematik", "Chemie" })
        .basic({ "Deutsch", "Soz.-/Erdkunde", "Englisch", "Biologie", "Physik", "Ethikunterricht", "Bildende Kunst",
            "Latein" })
        .oralExams(QStringLiteral("Deutsch"), QStringLiteral("Englisch"), QStringLiteral("Mathematik, Biologie"),
            QStringLiteral("Physik"));
    cases.push_back({ "arts_seventh_with_additional_sequence4", c });

    Pupil d(2);
    d.career(4, 1, 3, 2, 0, 0)
        .rows({ QStringLiteral("Öztürk"), QStringLiteral("Ayşe"), QStringLiteral("30.11.2009"), QStringLiteral("İzmir"),
            QStringLiteral("54294"), QStringLiteral("Konz"), QStringLiteral("Saarstraße 101"),
            QStringLiteral("türkisch"), QStringLiteral("06501 9876"), QStringLiteral("Öztürk, Mehmet") })
        .advanced({ "Mathematik", "Französisch", "Physik" })
        .basic({ "Deutsch", "Geschichte", "Latein", "Englisch", "Biologie", "Ev. Religionslehre", "Musik" })
        .oralExams(QStringLiteral("Deutsch"), none, QStringLiteral("Mathematik"), none);
    cases.push_back({ "arts_seventh_no_additional_sequence2", d });
    return cases;
}

class RecordReference : public testing::TestWithParam<ReferenceCase> { };

TEST_P(RecordReference, MatchesTheCheckedInFileByteForByte)
{
    const ReferenceCase& c = GetParam();
    // The folder stays after the run, so that a file that differs can be compared by hand.
    const QString folder = QStringLiteral(FW_OUTPUT_DIR "/written");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fileName = QString::fromUtf8(c.name) + QStringLiteral(".agn");
    QFile written(folder + u'/' + fileName);
    // Opening for append does not create a missing file. Truncating drops the line of an earlier
    // run, which would otherwise stand before the new one.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate)); // the school creates the file
    written.close();

    {
        // The mapping of H: lasts only for this block; the file is read back below by its real
        // path.
        platform::Overrides overrides;
        overrides.drive(u'H', folder);
        platform::DataFile file(QStringLiteral("H:\\") + fileName);
        ASSERT_TRUE(file.openForAppend());
        file.appendLine(recordLine(c.pupil.record, c.pupil.personal, Date, Time));
        file.close();
    }

    // Opened without text mode, so the CR LF that appendLine adds is part of the comparison.
    QFile reference(QStringLiteral(FW_REFERENCE_DIR "/") + QString::fromUtf8(c.name) + QStringLiteral(".ref"));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << reference.fileName().toStdString();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), reference.readAll()) << "compare " << written.fileName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pupils, RecordReference, testing::ValuesIn(referenceCases()),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// Random grid values of any kind: the line keeps its shape whatever the pupil typed.
class RandomText {
public:
    // A fixed seed repeats the same texts on every run, though only with the same standard
    // library: the standard does not lay down how uniform_int_distribution picks its numbers.
    explicit RandomText(std::uint32_t seed)
        : m_random(seed)
    {
    }

    QString value()
    {
        const int kind = pick(0, 99);
        // One value in ten is empty, six in ten have up to 40 pieces, and the rest run far past
        // the widest field, up to 10000.
        const int length = kind < 10 ? 0 : kind < 70 ? pick(1, 40) : kind < 95 ? pick(41, 300) : pick(301, 10000);
        QString text;
        for (int i = 0; i < length; ++i)
            append(text);
        return text;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    void append(QString& text)
    {
        const int kind = pick(0, 99);
        if (kind < 30)
            text += QChar(pick(0x20, 0x7E));
        else if (kind < 35)
            text += u'#';
        else if (kind < 45) {
            // 0 to 31 are used as they are, 32 becomes 0x7F, and from 33 on the count goes up from
            // 0x80, so 38 gives 0x85. The blank is left out because it is no control character.
            const int control = pick(0, 65);
            text += QChar(control < 32 ? control : control < 33 ? 0x7F : 0x80 + control - 33);
        } else if (kind < 55)
            text += QChar(pick(0xA0, 0xFF));
        else if (kind < 65)
            text += QChar(pick(0x300, 0x36F)); // combining marks
        else if (kind < 80) {
            int c;
            // Surrogates are drawn again here, since the last branch adds them at a rate of its
            // own.
            do
                c = pick(0x100, 0xFFFF);
            while (c >= 0xD800 && c <= 0xDFFF);
            text += QChar(c);
        } else if (kind < 95) {
            const char32_t c = char32_t(pick(0x10000, 0x10FFFF));
            text += QString::fromUcs4(&c, 1);
        } else
            text += QChar(pick(0xD800, 0xDFFF)); // a lone half of a surrogate pair
    }

    std::mt19937 m_random;
};

// Code points as the record counts them: after composing, a lone surrogate counts as one.
std::vector<char32_t> codePoints(const QString& text)
{
    // Composing comes first because "u" followed by U+0308 fills one column, not two.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    std::vector<char32_t> result;
    for (qsizetype i = 0; i < composed.size(); ++i) {
        if (composed[i].isHighSurrogate() && i + 1 < composed.size() && composed[i + 1].isLowSurrogate()) {
            result.push_back(QChar::surrogateToUcs4(composed[i], composed[i + 1]));
            ++i;
        } else
            result.push_back(composed[i].unicode());
    }
    return result;
}

// Tells which characters rightly end up as a blank byte, so that the field check does not take
// them for a lost character.
bool showsAsBlank(char32_t c)
{
    return c == u' ' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

TEST(RecordLineProperty, RandomGridValuesKeepEveryFieldInItsColumns)
{
    // Widths of rows 1 to 9 without their "#". Row 10, the parent's name, is 20 wide and comes
    // after confession and sex.
    static constexpr int Widths[] = { 20, 20, 10, 16, 6, 15, 29, 10, 15 };
    Pupil pupil = fw::test::Pupil(1);
    pupil.advanced({ "Mathematik", "Englisch", "Physik" })
        .basic({ "Deutsch", "Geschichte", "Französisch", "Biologie", "Chemie", "Kath. Religionslehre", "Sport", "Musik",
            "Spanisch" });
    const QByteArray emptyLine = recordLine(pupil.record, pupil.personal, Date, Time);
    // 10 characters of date, one between and 8 of time: the first field starts at offset 19.
    const qsizetype start = Date.size() + 1 + Time.size();

    RandomText random(20261217);
    for (int round = 0; round < 1500; ++round) {
        for (int r = 1; r <= 10; ++r)
            pupil.personal.rows[std::size_t(r)] = random.value();
        const QByteArray line = recordLine(pupil.record, pupil.personal, Date, Time);
        SCOPED_TRACE("round " + std::to_string(round));

        ASSERT_EQ(line.size(), emptyLine.size());
        // The cast matters where char is signed: 0xFC would be negative and count as below 0x20.
        // Bytes from 0x80 to 0x9F are allowed, as Windows-1252 has printable characters there,
        // such as the euro sign.
        for (char byte : line)
            ASSERT_FALSE(uchar(byte) < 0x20 || uchar(byte) == 0x7F) << "control byte " << int(uchar(byte));

        // Each field: "#", one byte for each of its first characters, blanks after the last one.
        const auto checkField = [&](qsizetype offset, int width, const QString& value) {
            // A failed ASSERT leaves only this lambda, so the remaining fields of the round are
            // still checked.
            ASSERT_EQ(line[offset], '#');
            const std::vector<char32_t> points = codePoints(value);
            const qsizetype used = std::min<qsizetype>(qsizetype(points.size()), width);
            for (qsizetype i = used; i < width; ++i)
                ASSERT_EQ(line[offset + 1 + i], ' ') << "padding at " << i << " of width " << width;
            // With "Ries" in 20 columns, used is 4: bytes 5 to 20 must be blank and byte 4 must
            // not be. A character that gave no byte or two would break one of the two checks.
            if (used > 0 && !showsAsBlank(points[std::size_t(used - 1)])) {
                ASSERT_NE(line[offset + used], ' ') << "last character of width " << width;
            }
        };
        qsizetype offset = start;
        for (int r = 1; r <= 9; ++r) {
            checkField(offset, Widths[r - 1], pupil.personal.rows[std::size_t(r)]);
            offset += Widths[r - 1] + 1;
        }
        ASSERT_EQ(line.mid(offset, 4), "#K#W");
        offset += 4;
        checkField(offset, 20, pupil.personal.rows[10]);
        offset += 21;
        // Courses, exams and closing marks must be the same as before the random values, whatever
        // stands in the fields ahead of them.
        ASSERT_EQ(line.mid(offset), emptyLine.mid(offset));
    }
}

} // namespace
