#include "output/summary.h"

#include "base/SchoolCareer.h"

namespace fw {

namespace {
    const QString YearTwelveLabel = QStringLiteral("in Jahrgangsstufe 12....");
    const QString AdditionalLabel = QStringLiteral("freiwill. Grundfach.....");

    // A value is shown as typed, except that a line break in it would split its summary line in two and
    // shift every later line; the text box must keep one logical line per label.
    QString oneLine(QString value)
    {
        for (QChar& c : value) {
            switch (c.unicode()) {
            case u'\n':
            case u'\r':
            case u'\v':
            case u'\f':
            case 0x0085:
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator:
                c = u' ';
                break;
            default:
                break;
            }
        }
        return value;
    }
} // namespace

QStringList summaryTemplate()
{
    return {
        QStringLiteral("Name...................."),
        QStringLiteral("Vorname................."),
        QStringLiteral("Geburtsdatum............"),
        QStringLiteral("Geburtsort.............."),
        QStringLiteral("Postleitzahl............"),
        QStringLiteral("Wohnort................."),
        QStringLiteral("Straße und Hausnr......."),
        QStringLiteral("Staatsangehörigkeit....."),
        QStringLiteral("Telefon................."),
        QStringLiteral("Religion................"),
        QStringLiteral("Geschlecht.............."),
        QStringLiteral("Erziehungsberechtigter.."),
        QStringLiteral("Schule.................."),
        QStringLiteral("Klasse.................."),
        QStringLiteral("Fremdsprachenfolge......"),
        QStringLiteral("1. Leistungskurs........"),
        QStringLiteral("2. Leistungskurs........"),
        QStringLiteral("3. Leistungskurs........"),
        QStringLiteral("1. Grundkurs............"),
        QStringLiteral("2. Grundkurs............"),
        QStringLiteral("3. Grundkurs............"),
        QStringLiteral("4. Grundkurs............"),
        QStringLiteral("5. Grundkurs............"),
        QStringLiteral("6. Grundkurs............"),
        QStringLiteral("7. Grundkurs............"),
    };
}

QString summarySchoolText(int schoolInClass10)
{
    return careerText(Schools, schoolInClass10, &SchoolRow::summary);
}

QString summaryClassText(int currentClass)
{
    return careerText(Classes, currentClass, &ClassRow::record);
}

QString summaryLanguageSequenceText(int languageSequence)
{
    return careerText(LanguageSequences, languageSequence, &LanguageSequenceRow::summary);
}

QStringList BereiteMemo(const QStringList& memoLines, const PupilRecord& record, const PersonalData& personal)
{
    const QStringList labels = summaryTemplate();
    QStringList lines = memoLines;
    // The text box always holds the template; a shorter list is completed from it.
    for (qsizetype i = lines.size(); i < SummaryTemplateLineCount; ++i)
        lines.append(labels[i]);

    // Reset: cut lines 1 to 24 back to their labels, empty every line from 25 on but keep it.
    for (int i = 0; i < SummaryTemplateLineCount - 1; ++i)
        lines[i].truncate(SummaryLabelWidth);
    for (qsizetype i = SummaryTemplateLineCount - 1; i < lines.size(); ++i)
        lines[i].clear();

    const auto row = [&](int r) { return oneLine(personal.rows[std::size_t(r)]); };
    for (int r = 1; r <= 9; ++r)
        lines[r - 1] += row(r);
    lines[9] += record.ConfessionText;
    lines[10] += record.SexText;
    lines[11] += row(10);
    lines[12] += summarySchoolText(record.SchoolInClass10);
    lines[13] += summaryClassText(record.CurrentClass);
    lines[14] += summaryLanguageSequenceText(record.LanguageSequence);
    for (int position = 1; position <= 3; ++position)
        lines[15 + position - 1] += record.advanced(position).Name;
    for (int position = 1; position <= 6; ++position)
        lines[18 + position - 1] += record.basic(position).Name;
    lines[24] = labels[24] + record.basic(7).Name;

    // Only a pupil without an arts subject among the seven has one in year 12, at position 8.
    if (record.basic(7).Kind != Kind::Arts)
        lines.append(YearTwelveLabel + record.basic(8).Name);
    if (const int additional = additionalSubjectIndex(record); additional != 0)
        lines.append(AdditionalLabel + record.subject(additional).Name);
    return lines;
}

} // namespace fw
