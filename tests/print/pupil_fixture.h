#pragma once
// One pupil, filled by hand, for the sheet tests and the print test program: a boy whose arts subject
// is taken in year 12 only and who has an additional subject, so that every conditional line is printed.
#include "app/PupilRecord.h"
#include "output/sheet.h"

namespace fw::testing {

inline int addSubject(PupilRecord& record, const QString& name, std::uint8_t kind = 0)
{
    const int index = ++record.SubjectCount;
    record.SubjectTable[std::size_t(index)] = { 0, kind, 2, name };
    return index;
}

inline PupilRecord samplePupil()
{
    PupilRecord r;
    r.SchoolInClass10 = 1;
    r.RepeatedYear = 1;
    r.CurrentClass = 2;
    r.LanguageSequence = 2;
    r.ConfessionText = QStringLiteral("evangelisch");
    r.SexText = QStringLiteral("männlich");
    r.CombinationNumber = 17;
    r.AdvancedSubjects = { 0, std::uint8_t(addSubject(r, QStringLiteral("Mathematik"))),
        std::uint8_t(addSubject(r, QStringLiteral("Physik"))),
        std::uint8_t(addSubject(r, QStringLiteral("Englisch"))) };
    const char* basics[]
        = { "Deutsch", "Französisch", "Biologie", "Geschichte", "Evangelische Religion", "Sport", "Erdkunde" };
    for (int k = 1; k <= 7; ++k)
        r.BasicSubjects[std::size_t(k)] = std::uint8_t(addSubject(r, QString::fromUtf8(basics[k - 1])));
    r.BasicSubjects[8] = std::uint8_t(addSubject(r, QStringLiteral("Bildende Kunst"), 6));
    r.BasicSubjects[9] = std::uint8_t(addSubject(r, QStringLiteral("Informatik")));
    r.BasicCount = 9;
    r.OralExamNw4 = QStringLiteral("Deutsch, Französisch, Geschichte");
    r.OralExamNw5 = QStringLiteral("Biologie, Erdkunde, Sport");
    r.OralExamSp4 = QStringLiteral("Biologie, Geschichte");
    r.OralExamSp5 = NoOralExamSubject;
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
