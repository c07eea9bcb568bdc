#include "output/sheet.h"

#include "base/SchoolCareer.h"
#include "output/record.h"

namespace fw {

namespace {

    QString weeklyHoursLine(const PupilRecord& r)
    {
        if (r.WeeklyHours == r.WeeklyHours12)
            return QStringLiteral("Wochenstundenzahl in 11 bis 13: ") + QString::number(r.WeeklyHours);
        return QStringLiteral("Wochenstundenzahl in 11 und 13: ") + QString::number(r.WeeklyHours)
            + QStringLiteral(" , in Jahrgangsstufe 12: ") + QString::number(r.WeeklyHours12);
    }

    class SheetWriter {
    public:
        void text(int x, int y, int height, const QString& text) { m_ops.push_back({ x, y, height, false, text }); }
        // A typed value, kept clear of the column at `right`; control characters print as blanks.
        void value(int x, int y, int height, const QString& text, int right)
        {
            m_ops.push_back({ x, y, height, false, controlsAsBlanks(text), right });
        }
        void boldItalic(int x, int y, int height, const QString& text)
        {
            m_ops.push_back({ x, y, height, true, text });
        }
        std::vector<DrawOp> take() { return std::move(m_ops); }

    private:
        std::vector<DrawOp> m_ops;
    };

    // The school career codes are the selected item plus 1; the school-career page lets the pupil go on
    // only with all four inside their tables, so a code outside prints as nothing.
    void commonContent(SheetWriter& w, const PupilRecord& r, const PersonalData& p, const SheetClock& clock)
    {
        const auto& row = p.rows;
        // The personal block has two columns: values on the left end before the captions at x 1000, the
        // values after the captions end at the edge of the printable area.
        constexpr int captions = 1000;
        w.value(200, -120, 50, row[1] + QStringLiteral(", ") + row[2], captions);
        w.text(1000, -120, 50, QStringLiteral("geboren am: "));
        w.value(1500, -120, 50, row[3], ToPrintableEdge);
        w.text(1000, -170, 50, QStringLiteral("geboren in: "));
        w.value(1500, -170, 50, row[4], ToPrintableEdge);
        // The street goes below the postcode-and-town line although it is drawn first.
        w.value(200, -220, 50, row[7], captions);
        w.value(200, -170, 50, row[5] + QStringLiteral(" ") + row[6], captions);
        w.text(1000, -220, 50, QStringLiteral("Staatsangehörigkeit: "));
        w.value(1500, -220, 50, row[8], ToPrintableEdge);
        w.text(1000, -270, 50, QStringLiteral("Telefonnummer: "));
        w.value(1500, -270, 50, row[9], ToPrintableEdge);
        w.text(1000, -320, 50, QStringLiteral("Konfession: "));
        w.text(1500, -320, 50, r.ConfessionText);
        w.text(200, -370, 50,
            QStringLiteral("Stammschule: ") + careerText(Schools, r.SchoolInClass10, &SchoolRow::sheet)
                + QStringLiteral(" ") + careerText(Classes, r.CurrentClass, &ClassRow::sheet));
        w.text(200, -420, 50,
            QStringLiteral("Wiederholung: ") + careerText(RepeatedYears, r.RepeatedYear, &RepeatedYearRow::sheet));
        w.text(200, -470, 50,
            QStringLiteral("Sprachenfolge: ")
                + careerText(LanguageSequences, r.LanguageSequence, &LanguageSequenceRow::sheet));

        w.text(200, -600, 80, QStringLiteral("Fächerwahl für die MSS am TBG"));
        w.text(200, -740, 60, QStringLiteral("Leistungsfächer:    "));
        w.text(700, -744, 40,
            QStringLiteral("(Leistungsfachkombinationsnummer ") + QString::number(r.CombinationNumber)
                + QStringLiteral(")"));
        for (int k = 1; k <= 3; ++k)
            w.text(300, -740 - 75 * k, 60, r.advanced(k).Name);

        constexpr int basicTop = -1075;
        w.text(200, basicTop, 60, QStringLiteral("Grundfächer:"));
        for (int k = 1; k <= 7; ++k)
            w.text(300, basicTop - 75 * k, 60, r.basic(k).Name);

        // Position 8 is either an arts subject taken in year 12 only (then the additional subject is in 9)
        // or, after an arts subject in position 7, the additional subject itself.
        int lastLine = 7;
        if (artsInYearTwelve(r)) {
            w.text(300, -1675, 60, QStringLiteral("in 12: ") + r.basic(8).Name);
            lastLine = 8;
        }
        if (const int additional = additionalSubjectIndex(r); additional != 0) {
            w.text(200, basicTop - 75 * lastLine - 110, 60, QStringLiteral("freiwilliges Grundfach:"));
            w.text(300, basicTop - 75 * lastLine - 190, 60, r.subject(additional).Name);
        }

        w.text(200, -2020, 40, weeklyHoursLine(r));
        w.text(200, -2080, 60, QStringLiteral("                        Verpflichtende mündliche Abiturprüfungsfächer"));
        w.text(200, -2140, 40, QStringLiteral("Im mathem.-naturwiss. Abiturprüfungsprofil muss"));
        w.text(200, -2200, 40, QStringLiteral("das 4. Prüfungsfach gewählt werden aus "));
        w.text(200, -2260, 40, r.OralExamNw4);
        w.text(200, -2320, 40, QStringLiteral("und das 5. Prüfungsfach aus "));
        w.text(200, -2380, 40, r.OralExamNw5);
        w.text(1030, -2140, 40, QStringLiteral("Im sprachlichen Abiturprüfungsprofil muss das"));
        w.text(1030, -2200, 40, QStringLiteral("4. Prüfungsfach gewählt werden aus"));
        w.text(1030, -2260, 40, r.OralExamSp4);
        w.text(1030, -2320, 40, QStringLiteral("und das 5. Prüfungsfach aus "));
        w.text(1030, -2380, 40, r.OralExamSp5);

        const QString date = clock.date ? clock.date() : QString();
        const QString time = clock.time ? clock.time() : QString();
        w.text(200, -2500, 50, QStringLiteral("Kelm, den ") + date + QStringLiteral(" um ") + time);
    }

    void signatureSheet(SheetWriter& w, const PupilRecord& r, const PersonalData& p)
    {
        const QString dots = QString(33, QLatin1Char('.'));
        w.text(200, -2700, 50, dots);
        w.text(1300, -2700, 50, dots);
        w.value(270, -2750, 20, QStringLiteral("Unterschrift ") + p.rows[2] + QStringLiteral(" ") + p.rows[1], 1300);
        w.value(1300, -2750, 20,
            QStringLiteral("Unterschrift ") + p.rows[10] + QStringLiteral(", Erziehungsberechtigte(r)"),
            ToPrintableEdge);
        // Drawn after the captions, placed above the dotted lines. This sentence goes by the text the
        // course-choice page derived; the pupil's copy below goes by the personal-data page's own group.
        w.text(1000, -2600, 40,
            r.SexText == QStringLiteral("männlich")
                ? QStringLiteral("Ich bin mit der Fächerwahl meines Sohnes einverstanden.")
                : QStringLiteral("Ich bin mit der Fächerwahl meiner Tochter einverstanden."));
    }

} // namespace

int sheetCount(int printSetting)
{
    switch (printSetting) {
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

std::vector<DrawOp> sheetOps(
    int sheet, int count, const PupilRecord& record, const PersonalData& personal, const SheetClock& clock)
{
    SheetWriter w;
    commonContent(w, record, personal, clock);
    if (count > 1) {
        switch (sheet) {
        case 1:
            signatureSheet(w, record, personal);
            break;
        case 2:
            w.boldItalic(200, -2650, 80,
                personal.sexIndex == 1 ? QStringLiteral("Dieses Blatt behält der Schüler.")
                                       : QStringLiteral("Dieses Blatt behält die Schülerin."));
            break;
        case 3:
            w.boldItalic(200, -2650, 80, QStringLiteral("Dieses Blatt bitte jetzt beim MSS-Leiter abgeben!"));
            break;
        }
    }
    return w.take();
}

} // namespace fw
