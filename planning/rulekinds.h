#pragma once
// The kinds of rule a coordinator can set, in one table: the name the rules file and the Kursplan file
// write, what the two texts A and B stand for, and an example for the window's fields. The readers, the
// window's rule editor and its completions all go by this table, so a new kind is one row here (and its
// meaning in the planner).
#include <QString>
#include <span>

namespace fw::planning {

enum class RuleKind {
    CourseInBand, // "Kurs in Schiene;KURS;N"
    CourseNotInBand, // "Kurs nicht in Schiene;KURS;N"
    KursartInBands, // "Kursart in Schienen;KURSART;VON-BIS"
    CoursesTogether, // "Kurse in einer Schiene;KURS;KURS"
    CoursesApart, // "Kurse nicht in einer Schiene;KURS;KURS"
    PupilInCourse, // "Schüler in Kurs;SCHÜLER;KURS"
    PupilNotInCourse, // "Schüler nicht in Kurs;SCHÜLER;KURS"
    MostPerBand, // "Höchstens je Schiene;FACH;N"
    Teacher, // "Lehrkraft;KURS;KÜRZEL"
};

// What one of a rule's two texts names; the window offers the names of that kind as completions.
enum class RuleOperand {
    Course, // "Biologie-GK1"
    Kursart, // "LK"
    Subject, // "Mathematik"
    Pupil, // as the choices name him
    Band, // "3"
    BandRange, // "1-3"
    Number, // "2"
    TeacherCode, // "MÜL"
};

struct RuleKindInfo {
    RuleKind kind;
    const char* name; // as the files write it, UTF-8
    RuleOperand a;
    RuleOperand b;
    const char* aMeaning; // German, for the field's hint: "Kurs, z. B. Biologie-GK1"
    const char* bMeaning;
};

// Every kind, in the order the window offers them.
std::span<const RuleKindInfo> ruleKinds();
const RuleKindInfo& ruleKindInfo(RuleKind kind);

// The German name of a kind as the rules file writes it ("Kurs in Schiene"), and back, ignoring case and
// surrounding blanks (false: unknown).
QString ruleKindName(RuleKind kind);
bool ruleKindFromName(const QString& name, RuleKind& kind);

} // namespace fw::planning
