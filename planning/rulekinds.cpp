/*
 * Keeps one constant table of rule kinds and answers every lookup by scanning it from the top.
 * Enum to name goes through the row found by kind, and text to enum compares against the same name
 * column, so a name written out reads back as its kind. Nothing here changes after compilation, so
 * calls may come in any order.
 */
#include "planning/rulekinds.h"

namespace fw::planning {

namespace {
    // Lookups match the kind field, not the position, so rows can be reordered; that changes only
    // the order ruleKinds() hands out.
    constexpr RuleKindInfo Kinds[] = {
        { RuleKind::CourseInBand, "Kurs in Schiene", RuleOperand::Course, RuleOperand::Band,
            "Kurs, z. B. Biologie-GK1", "Schiene, z. B. 3" },
        { RuleKind::CourseNotInBand, "Kurs nicht in Schiene", RuleOperand::Course, RuleOperand::Band,
            "Kurs, z. B. Biologie-GK1", "Schiene, z. B. 3" },
        { RuleKind::KursartInBands, "Kursart in Schienen", RuleOperand::Kursart, RuleOperand::BandRange,
            "Kursart, z. B. LK", "Schienen VON-BIS, z. B. 1-3" },
        { RuleKind::CoursesTogether, "Kurse in einer Schiene", RuleOperand::Course, RuleOperand::Course, "Kurs",
            "Kurs" },
        { RuleKind::CoursesApart, "Kurse nicht in einer Schiene", RuleOperand::Course, RuleOperand::Course, "Kurs",
            "Kurs" },
        { RuleKind::PupilInCourse, "Schüler in Kurs", RuleOperand::Pupil, RuleOperand::Course,
            "Schüler, wie in den Wahlen genannt", "Kurs" },
        { RuleKind::PupilNotInCourse, "Schüler nicht in Kurs", RuleOperand::Pupil, RuleOperand::Course,
            "Schüler, wie in den Wahlen genannt", "Kurs" },
        { RuleKind::MostPerBand, "Höchstens je Schiene", RuleOperand::Subject, RuleOperand::Number, "Fach",
            "höchstens so viele Kurse je Schiene" },
        { RuleKind::Teacher, "Lehrkraft", RuleOperand::Course, RuleOperand::TeacherCode, "Kurs",
            "Kürzel der Lehrkraft" },
    };
} // namespace

std::span<const RuleKindInfo> ruleKinds()
{
    // The span views static storage, so it stays valid after the call.
    return Kinds;
}

const RuleKindInfo& ruleKindInfo(RuleKind kind)
{
    for (const RuleKindInfo& k : Kinds)
        if (k.kind == kind)
            return k;
    return Kinds[0]; // not reached: every enumerator has its row (rulekinds_test)
}

QString ruleKindName(RuleKind kind)
{
    return QString::fromUtf8(ruleKindInfo(kind).name);
}

bool ruleKindFromName(const QString& name, RuleKind& kind)
{
    const QString wanted = name.trimmed();
    // Whole names are compared after trimming the ends: " SCHÜLER IN KURS " gives PupilInCourse,
    // but doubled inner blanks match nothing.
    for (const RuleKindInfo& k : Kinds)
        if (wanted.compare(QString::fromUtf8(k.name), Qt::CaseInsensitive) == 0) {
            kind = k.kind;
            return true;
        }
    // An unknown or empty name leaves `kind` as the caller set it.
    return false;
}

} // namespace fw::planning
