#pragma once
// One pupil, filled by hand, for the sheet tests and the print test program: a boy whose arts subject
// is taken in year 12 only and who has an additional subject, so that every conditional line is printed.
#include "base/PupilRecord.h"
#include "output/sheet.h"
#include "tests/output/pupil_fixture.h"

namespace fw::testing {

// A made-up subject of the given Kind, in the next free entry: for the lines that depend on Kind alone.
inline int addSubject(PupilRecord& record, const QString& name, std::uint8_t kind = 0)
{
    const int index = ++record.SubjectCount;
    record.SubjectTable[std::size_t(index)] = { 0, kind, 2, name };
    return index;
}

inline PupilRecord samplePupil()
{
    fw::test::Pupil p(2);
    p.advanced({ "Mathematik", "Physik", "Englisch" })
        .basic({ "Deutsch", "Französisch", "Biologie", "Geschichte", "Evangelische Religion", "Sport", "Erdkunde",
            "Bildende Kunst", "Informatik" })
        .career(1, 1, 2, 1, 1, 17)
        .oralExams(QStringLiteral("Deutsch, Französisch, Geschichte"), QStringLiteral("Biologie, Erdkunde, Sport"),
            QStringLiteral("Biologie, Geschichte"), NoOralExamSubject);
    PupilRecord& r = p.record;
    r.ConfessionText = QStringLiteral("evangelisch");
    r.SexText = QStringLiteral("männlich");
    r.WeeklyHours = 32;
    r.WeeklyHours12 = 35;
    return r;
}

inline PersonalData samplePersonalData()
{
    PersonalData p;
    p.rows = { QString(), QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Jörg"), QStringLiteral("03.07.2010"),
        QStringLiteral("Zweibrücken"), QStringLiteral("66482"), QStringLiteral("Kelm"),
        QStringLiteral("Hauptstraße 12"), QStringLiteral("deutsch"), QStringLiteral("06332 123456"),
        QStringLiteral("Käthe Müller-Lüdenscheidt") };
    p.confessionIndex = 1;
    p.sexIndex = 1;
    return p;
}

inline SheetClock fixedClock()
{
    return { [] { return QStringLiteral("17.06.2027"); }, [] { return QStringLiteral("10:15:30"); } };
}

} // namespace fw::testing
