/*
 * Builds the bytes of a pupil's record line and turns such bytes back into text. recordLine joins
 * date, time, padded personal items and coded career fields, then appends choicePart, which looks
 * the chosen subjects up in the three code tables. Typed text passes through toWindows1252 before
 * PadField cuts it, so widths count file bytes. The tables are constant and nothing else is shared
 * between calls. The order of the fields and the number of "#" marks are a contract with
 * readRecordLine and sectionsOf, so a change here needs the same change there.
 */
#include "output/record.h"

#include <QHash>

namespace fw {

namespace {
    // The bytes 0x80 to 0x9F of Windows-1252; 0 where the code page leaves a byte undefined.
    constexpr char16_t HighBlock[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
        0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

    // Letters that have no canonical decomposition, with the letter a reader of the file expects.
    const QHash<char32_t, char> LettersWithoutDecomposition = { { U'Ł', 'L' }, { U'ł', 'l' }, { U'Đ', 'D' },
        { U'đ', 'd' }, { U'Ɖ', 'D' }, { U'ɖ', 'd' }, { U'ı', 'i' }, { U'ȷ', 'j' }, { U'Ħ', 'H' }, { U'ħ', 'h' },
        { U'Ŧ', 'T' }, { U'ŧ', 't' }, { U'Ŀ', 'L' }, { U'ŀ', 'l' }, { U'Ɨ', 'I' }, { U'ɨ', 'i' }, { U'ƀ', 'b' },
        { U'Ƶ', 'Z' }, { U'ƶ', 'z' }, { U'Ǥ', 'G' }, { U'ǥ', 'g' }, { U'ſ', 's' }, { U'ẞ', char(0xDF) } };

    bool isControl(char32_t c)
    {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    }

    // The Windows-1252 byte of a character the code page holds; -1 otherwise.
    int directByte(char32_t c)
    {
        // ASCII and 0xA0 to 0xFF have the same number in both encodings. Control characters below
        // 0x20 pass here too, so byteFor has to sort them out beforehand.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            return int(c);
        // The position in the table gives the byte: "Œ" (0x0152) stands at index 12 and becomes
        // 0x8C.
        for (int i = 0; i < 32; ++i) {
            if (HighBlock[i] != 0 && HighBlock[i] == c)
                return 0x80 + i;
        }
        return -1;
    }

    char byteFor(char32_t c)
    {
        // Has to come before directByte, which would hand a line feed through unchanged and split
        // the record into two lines.
        if (isControl(c))
            return ' ';
        if (const int direct = directByte(c); direct >= 0)
            return char(direct);
        // Called from toWindows1252 with single UTF-16 units, this catches the lone surrogates;
        // complete pairs are handled there.
        if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            return '?';
        // The base letter: the first character of the canonical decomposition, followed down until the
        // code page holds it ("ǖ" -> "ü", "ő" -> "o").
        char32_t base = c;
        // Only canonical decompositions are followed. A letter with a mere compatibility
        // decomposition, such as "ſ", leaves the loop at once and is looked up in the table below.
        for (int depth = 0; depth < 4 && QChar::decompositionTag(base) == QChar::Canonical; ++depth) {
            const QString parts = QChar::decomposition(base);
            if (parts.isEmpty())
                break;
            base = parts.at(0).isHighSurrogate() && parts.size() > 1 ? QChar::surrogateToUcs4(parts.at(0), parts.at(1))
                                                                     : parts.at(0).unicode();
            if (const int direct = directByte(base); direct >= 0 && !isControl(base))
                return char(direct);
        }
        // Looks up the original character, not the base the loop may have reached.
        return LettersWithoutDecomposition.value(c, '?');
    }
} // namespace

QByteArray toWindows1252(QStringView text)
{
    // Printable Latin-1 is its own Windows-1252 and already composed: the subject names and most personal
    // items take this way, which spares the normalization (the record check writes every choice's lists).
    QByteArray latin1(text.size(), Qt::Uninitialized);
    // The pointer reaches the end only if no character broke the loop. Otherwise the half-filled
    // array is dropped and the whole text is converted again below. Empty text counts as finished.
    char* out = latin1.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            break;
        *out++ = char(u);
    }
    if (out == latin1.data() + latin1.size())
        return latin1;

    // Without composing, "e" followed by U+0301 would give two bytes, "e?", instead of the single
    // byte for "é", and would shift what a padded field can hold.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QByteArray bytes;
    bytes.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar unit = composed.at(i);
        if (unit.isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate()) {
            bytes += '?'; // one character outside the Basic Multilingual Plane, one byte
            ++i;
            continue;
        }
        bytes += byteFor(unit.unicode());
    }
    return bytes;
}

QString controlsAsBlanks(QString text)
{
    for (QChar& c : text) {
        // The two separators are U+2028 and U+2029, outside the ranges isControl tests. Each
        // replacement is one for one, so the length stays the same.
        if (isControl(c.unicode()) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t c = b;
        // Only this block differs from Latin-1: 0x80 reads as "€", 0x81 as U+FFFD. Bytes below
        // 0x20 are passed on as they are.
        if (b >= 0x80 && b < 0xA0)
            c = HighBlock[b - 0x80] != 0 ? HighBlock[b - 0x80] : u'\uFFFD';
        *out++ = QChar(c);
    }
    return text;
}

QByteArray PadField(const QByteArray& text, int width)
{
    // A negative width counts as 0 and yields the "#" alone.
    width = std::max(width, 0);
    QByteArray field;
    field.reserve(width + 1);
    field += '#';
    field += text.left(width);
    // The field holds between 1 and width + 1 bytes here, so the count of blanks cannot be
    // negative. "Ulm" with width 5 gives "#Ulm" and two blanks, six bytes.
    field += QByteArray(width + 1 - field.size(), ' ');
    return field;
}

QByteArray PadField(QStringView text, int width)
{
    return PadField(toWindows1252(text), width);
}

QByteArray advancedSubjectCode(const QString& name)
{
    static const QHash<QString, QByteArray> codes = {
        { QStringLiteral("Deutsch"), "#DE" },
        { QStringLiteral("Mathematik"), "#MA" },
        { QStringLiteral("Geschichte"), "#GE" },
        { QStringLiteral("Erdkunde"), "#EK" },
        { QStringLiteral("Sozialkunde"), "#SK" },
        { QStringLiteral("Englisch"), "#EN" },
        { QStringLiteral("Französisch"), "#FR" },
        { QStringLiteral("Latein"), "#LA" },
        { QStringLiteral("Biologie"), "#BI" },
        { QStringLiteral("Chemie"), "#CH" },
        { QStringLiteral("Physik"), "#PH" },
        { QStringLiteral("Gemeinschaftskunde"), "#??" },
        { QStringLiteral("Kath. Religionslehre"), "#??" },
        { QStringLiteral("Ev. Religionslehre"), "#??" },
        { QStringLiteral("Ethik"), "#??" },
        { QStringLiteral("Bildende Kunst"), "#??" },
        { QStringLiteral("Musik"), "#??" },
        { QStringLiteral("Informatik"), "#??" },
        { QStringLiteral("Latein (5-stündig)"), "#??" },
        { QStringLiteral("Sport"), "#??" },
        { QStringLiteral("Spanisch"), "#??" },
    };
    return codes.value(name);
}

QByteArray basicSubjectCode(const QString& name, int languageSequence)
{
    if (name == QStringLiteral("Französisch"))
        return languageSequence == 4 ? "#fr3" : "#fr";
    if (name == QStringLiteral("Latein")) {
        // For sequence 6 Latin writes no code among the basic subjects; additionalSubjectCode
        // writes "#la3" for that sequence.
        if (languageSequence == 6)
            return {};
        return languageSequence == 2 ? "#la3" : "#la";
    }
    static const QHash<QString, QByteArray> codes = {
        { QStringLiteral("Deutsch"), "#de" },
        { QStringLiteral("Mathematik"), "#ma" },
        { QStringLiteral("Soz.-/Erdkunde"), "#se" },
        { QStringLiteral("Geschichte"), "#ge" },
        { QStringLiteral("Englisch"), "#en" },
        { QStringLiteral("Biologie"), "#bi" },
        { QStringLiteral("Chemie"), "#ch" },
        { QStringLiteral("Physik"), "#ph" },
        { QStringLiteral("Kath. Religionslehre"), "#kr" },
        { QStringLiteral("Ev. Religionslehre"), "#er" },
        { QStringLiteral("Ethikunterricht"), "#et" },
        { QStringLiteral("Bildende Kunst"), "#bk" },
        { QStringLiteral("Musik"), "#mu" },
        { QStringLiteral("Informatik"), "#in" },
        { QStringLiteral("Latein (5-stündig)"), "#lr" },
        { QStringLiteral("Sport"), "#sp" },
        { QStringLiteral("Spanisch"), "#es" },
        { QStringLiteral("Gemeinschaftskunde"), "#??" },
        { QStringLiteral("Erdkunde"), "#??" },
        { QStringLiteral("Sozialkunde"), "#??" },
    };
    return codes.value(name);
}

QByteArray additionalSubjectCode(const QString& name, int languageSequence)
{
    // The sequences that select "#fr3" and "#la3" differ from those in basicSubjectCode, so the
    // two functions cannot share one table.
    if (name == QStringLiteral("Französisch"))
        return languageSequence == 5 ? "#fr3" : "#fr";
    if (name == QStringLiteral("Latein"))
        return languageSequence == 4 || languageSequence == 6 ? "#la3" : "#la";
    static const QHash<QString, QByteArray> codes = {
        { QStringLiteral("Englisch"), "#en" },
        { QStringLiteral("Biologie"), "#bi" },
        { QStringLiteral("Chemie"), "#ch" },
        { QStringLiteral("Physik"), "#ph" },
        { QStringLiteral("Bildende Kunst"), "#bk" },
        { QStringLiteral("Musik"), "#mu" },
        { QStringLiteral("Informatik"), "#in" },
        { QStringLiteral("Latein (5-stündig)"), "#lr" },
        { QStringLiteral("Spanisch"), "#es" },
    };
    return codes.value(name);
}

namespace {
    // A coded field of the school career: the code's text padded, or nothing for a code outside the table.
    template <typename Row, std::size_t N>
    QByteArray codedField(int code, const std::array<Row, N>& table, const char* Row::*field, int width)
    {
        // careerRow gives null for a code outside the table. The field is then left out entirely,
        // not written as blanks, and the following fields move forward.
        const Row* row = careerRow(table, code);
        return row ? PadField(QByteArray(row->*field), width) : QByteArray();
    }
} // namespace

QByteArray choicePart(const PupilRecord& record)
{
    return choicePart(record, { record.OralExamNw4, record.OralExamNw5, record.OralExamSp4, record.OralExamSp5 });
}

QByteArray choicePart(const PupilRecord& record, const std::array<QString, 4>& oralExams)
{
    // With combination 12 the part begins "#12#DE#MA#BI". sectionsOf relies on this: the second
    // "#" starts the advanced codes, the fifth the basic codes, so each advanced subject has to
    // contribute exactly one mark.
    QByteArray part;
    part.reserve(200);
    part += '#';
    part += QByteArray::number(record.CombinationNumber);

    for (int position = 1; position <= 3; ++position)
        part += advancedSubjectCode(record.advanced(position).Name);
    for (int position = 1; position <= 7; ++position)
        part += basicSubjectCode(record.basic(position).Name, record.LanguageSequence);

    // Only a pupil without an arts subject among the seven has one in year 12, at position 8.
    if (record.basic(7).Kind != Kind::Arts) {
        // The codes end in "P" to keep this subject apart from "#bk" and "#mu" at positions 1 to
        // 7.
        const QString& yearTwelve = record.basic(8).Name;
        if (yearTwelve == QStringLiteral("Bildende Kunst"))
            part += "#bkP";
        else if (yearTwelve == QStringLiteral("Musik"))
            part += "#muP";
    }
    // Index 0 means that there is no additional subject.
    if (const int additional = additionalSubjectIndex(record); additional != 0)
        part += additionalSubjectCode(record.subject(additional).Name, record.LanguageSequence);
    // An empty position 8 leaves an extra mark before the closing one. sectionsOf finds the lists
    // by counting from the end, so this does not disturb it.
    if (record.BasicSubjects[8] == 0)
        part += '#';
    part += '#';

    // The mark is written even for an empty list. The reader takes the fourth "#" from the end as
    // the start of the lists, so a list must not contain one itself.
    for (const QString& oral : oralExams) {
        part += '#';
        part += toWindows1252(oral);
    }
    return part;
}

QByteArray recordLine(const PupilRecord& record, const PersonalData& personal, const QString& date, const QString& time)
{
    // Rows count from 1: 1 to 9 are the items before the confession, 10 is the parent.
    const auto row = [&](int r) { return QStringView(personal.rows[std::size_t(r)]); };
    QByteArray line;
    line.reserve(400);

    // Date and time are not padded; the reader ends each at the next "#". Fixed columns therefore
    // count from the end of the time: nine items take 150 bytes, the two codes 4, the parent 21.
    line += toWindows1252(date);
    line += '#';
    line += toWindows1252(time);
    for (int r = 1; r <= int(PersonalItemWidths.size()); ++r)
        line += PadField(row(r), PersonalItemWidths[std::size_t(r - 1)]);

    // An index outside the table, such as -1 for no selection, writes "#?". That is two bytes like
    // the real codes, so the parent field keeps its column.
    line += personal.confessionIndex >= 0 && personal.confessionIndex < int(ConfessionCodes.size())
        ? ConfessionCodes[std::size_t(personal.confessionIndex)]
        : "#?";
    line += personal.sexIndex >= 0 && personal.sexIndex < int(SexCodes.size())
        ? SexCodes[std::size_t(personal.sexIndex)]
        : "#?";
    line += PadField(row(10), ParentWidth);

    // School type and school come from the same code, so both appear or both are missing;
    // readRecordLine rejects a line where they disagree.
    line += codedField(record.SchoolInClass10, Schools, &SchoolRow::recordType, CareerFieldWidths[0]);
    line += codedField(record.SchoolInClass10, Schools, &SchoolRow::record, CareerFieldWidths[1]);
    line += codedField(record.RepeatedYear, RepeatedYears, &RepeatedYearRow::record, CareerFieldWidths[2]);
    line += codedField(record.CurrentClass, Classes, &ClassRow::record, CareerFieldWidths[3]);
    line += codedField(record.LanguageSequence, LanguageSequences, &LanguageSequenceRow::record, CareerFieldWidths[4]);
    line += choicePart(record);
    return line;
}

} // namespace fw
