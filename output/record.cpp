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
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            return int(c);
        for (int i = 0; i < 32; ++i) {
            if (HighBlock[i] != 0 && HighBlock[i] == c)
                return 0x80 + i;
        }
        return -1;
    }

    char byteFor(char32_t c)
    {
        if (isControl(c))
            return ' ';
        if (const int direct = directByte(c); direct >= 0)
            return char(direct);
        if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            return '?';
        // The base letter: the first character of the canonical decomposition, followed down until the
        // code page holds it ("ǖ" -> "ü", "ő" -> "o").
        char32_t base = c;
        for (int depth = 0; depth < 4 && QChar::decompositionTag(base) == QChar::Canonical; ++depth) {
            const QString parts = QChar::decomposition(base);
            if (parts.isEmpty())
                break;
            base = parts.at(0).isHighSurrogate() && parts.size() > 1 ? QChar::surrogateToUcs4(parts.at(0), parts.at(1))
                                                                     : parts.at(0).unicode();
            if (const int direct = directByte(base); direct >= 0 && !isControl(base))
                return char(direct);
        }
        return LettersWithoutDecomposition.value(c, '?');
    }
} // namespace

QByteArray toWindows1252(QStringView text)
{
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
        if (isControl(c.unicode()) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

QByteArray PadField(const QByteArray& text, int width)
{
    width = std::max(width, 0);
    QByteArray field;
    field.reserve(width + 1);
    field += '#';
    field += text.left(width);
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
    QByteArray codedField(int code, std::initializer_list<const char*> texts, int width)
    {
        if (code < 1 || code > int(texts.size()))
            return {};
        return PadField(QByteArray(texts.begin()[code - 1]), width);
    }
} // namespace

QByteArray recordLine(const PupilRecord& record, const PersonalData& personal, const QString& date, const QString& time)
{
    const auto row = [&](int r) { return QStringView(personal.rows[std::size_t(r)]); };
    QByteArray line;
    line.reserve(400);

    line += toWindows1252(date);
    line += '#';
    line += toWindows1252(time);
    line += PadField(row(1), 20);
    line += PadField(row(2), 20);
    line += PadField(row(3), 10);
    line += PadField(row(4), 16);
    line += PadField(row(5), 6);
    line += PadField(row(6), 15);
    line += PadField(row(7), 29);
    line += PadField(row(8), 10);
    line += PadField(row(9), 15);

    static constexpr const char* ConfessionCodes[] = { "#K", "#E", "#S", "#O" };
    line += personal.confessionIndex >= 0 && personal.confessionIndex < 4 ? ConfessionCodes[personal.confessionIndex]
                                                                          : "#?";
    line += personal.sexIndex == 0 ? "#W" : personal.sexIndex == 1 ? "#M" : "#?";
    line += PadField(row(10), 20);

    line += codedField(record.SchoolInClass10, { "G", "R", "G", "R", "R" }, 1);
    line += codedField(record.SchoolInClass10, { "TBG", "RSK", "Gymnasium", "Realschule", "Reg.schule" }, 12);
    line += codedField(record.RepeatedYear, { " ", "Z", "E" }, 1);
    line += codedField(record.CurrentClass, { "10a", "10b", "10c", "10d", "??" }, 4);
    line += codedField(record.LanguageSequence,
        { "F, E, X, X ", "F, E, L, X ", "L, E, X, X ", "L, E, F, X ", "E, F, X, X ", "E, X, X, X " }, 12);
    line += '#';
    line += QByteArray::number(record.CombinationNumber);

    for (int position = 1; position <= 3; ++position)
        line += advancedSubjectCode(record.advanced(position).Name);
    for (int position = 1; position <= 7; ++position)
        line += basicSubjectCode(record.basic(position).Name, record.LanguageSequence);

    // Only a pupil without an arts subject among the seven has one in year 12, at position 8.
    if (record.basic(7).Kind != Kind::Arts) {
        const QString& yearTwelve = record.basic(8).Name;
        if (yearTwelve == QStringLiteral("Bildende Kunst"))
            line += "#bkP";
        else if (yearTwelve == QStringLiteral("Musik"))
            line += "#muP";
    }
    if (const int additional = additionalSubjectIndex(record); additional != 0)
        line += additionalSubjectCode(record.subject(additional).Name, record.LanguageSequence);
    if (record.BasicSubjects[8] == 0)
        line += '#';
    line += '#';

    for (const QString* oral : { &record.OralExamNw4, &record.OralExamNw5, &record.OralExamSp4, &record.OralExamSp5 }) {
        line += '#';
        line += toWindows1252(*oral);
    }
    return line;
}

} // namespace fw
