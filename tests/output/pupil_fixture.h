#pragma once
// Pupil records filled by hand, as the course choice would leave them: each named subject gets the next
// free SubjectTable entry with the Kind the catalogue gives it.
#include "base/PupilRecord.h"
#include "choice/catalogue.h"

#include <QDateTime>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace fw::test {

// The Kind the catalogue gives a subject in this language sequence (with either religion), 255 for a
// name it does not hold there.
inline std::uint8_t catalogueKind(const QString& name, int languageSequence)
{
    for (int confession : { 0, 1 }) {
        PupilRecord catalogue;
        catalogue.LanguageSequence = languageSequence;
        PersonalData personal;
        personal.confessionIndex = confession;
        BuildSubjectTable(catalogue, personal);
        for (int i : ascending(FindSubjects(catalogue, name)))
            return catalogue.subject(i).Kind;
    }
    return 255;
}

struct Pupil {
    PupilRecord record;
    PersonalData personal;

    explicit Pupil(int languageSequence = 1)
    {
        record.LanguageSequence = languageSequence;
        record.SchoolInClass10 = 1;
        record.RepeatedYear = 1;
        record.CurrentClass = 1;
        personal.confessionIndex = 0;
        personal.sexIndex = 0;
        record.ConfessionText = QStringLiteral("katholisch");
        record.SexText = QStringLiteral("weiblich");
        record.OralExamNw4 = record.OralExamNw5 = record.OralExamSp4 = record.OralExamSp5 = NoOralExamSubject;
    }

    // The index of a subject, entered into the table on first use; "" is the empty entry 0.
    std::uint8_t subject(const QString& name)
    {
        if (name.isEmpty())
            return 0;
        for (int i = 1; i <= record.SubjectCount; ++i) {
            if (record.SubjectTable[std::size_t(i)].Name == name)
                return std::uint8_t(i);
        }
        const int index = ++record.SubjectCount;
        TSubjectEntry& entry = record.SubjectTable[std::size_t(index)];
        entry.Name = name;
        entry.Kind = catalogueKind(name, record.LanguageSequence);
        entry.Area = 0;
        entry.Usage = 2;
        return std::uint8_t(index);
    }

    Pupil& advanced(const std::vector<const char*>& names)
    {
        int position = 1;
        for (const char* name : names)
            record.AdvancedSubjects[std::size_t(position++)] = subject(QString::fromUtf8(name));
        return *this;
    }

    // Positions 1 to 9 of BasicSubjects; "" leaves a position empty.
    Pupil& basic(const std::vector<const char*>& names)
    {
        record.BasicSubjects.fill(0);
        int position = 1;
        for (const char* name : names)
            record.BasicSubjects[std::size_t(position++)] = subject(QString::fromUtf8(name));
        record.BasicCount = position - 1;
        return *this;
    }

    // The school career codes, the personal-data page's group indices and the combination number.
    Pupil& career(int school, int repeatedYear, int currentClass, int confession, int sex, int combination)
    {
        record.SchoolInClass10 = school;
        record.RepeatedYear = repeatedYear;
        record.CurrentClass = currentClass;
        personal.confessionIndex = confession;
        personal.sexIndex = sex;
        record.CombinationNumber = combination;
        return *this;
    }

    Pupil& oralExams(const QString& nw4, const QString& nw5, const QString& sp4, const QString& sp5)
    {
        record.OralExamNw4 = nw4;
        record.OralExamNw5 = nw5;
        record.OralExamSp4 = sp4;
        record.OralExamSp5 = sp5;
        return *this;
    }

    Pupil& rows(std::initializer_list<QString> values)
    {
        int r = 1;
        for (const QString& value : values)
            personal.rows[std::size_t(r++)] = value;
        return *this;
    }
};

} // namespace fw::test

namespace fw::test {

// The pupil of save number `save` of writer process `writer` in the stress test: the two numbers are in
// the name fields, so every line in the file tells which save wrote it.
inline Pupil stressPupil(int writer, int save)
{
    Pupil pupil(1);
    pupil.rows(
        { QStringLiteral("Schreiber%1").arg(writer), QStringLiteral("Nr%1").arg(save), QStringLiteral("01.01.2010"),
            QStringLiteral("Trier"), QStringLiteral("54290"), QStringLiteral("Trier"), QStringLiteral("Domfreihof 1"),
            QStringLiteral("deutsch"), QStringLiteral("0651 1"), QStringLiteral("Schreiber, Eltern") });
    pupil.advanced({ "Mathematik", "Englisch", "Physik" })
        .basic({ "Deutsch", "Geschichte", "Französisch", "Biologie", "Chemie", "Kath. Religionslehre", "Sport", "Musik",
            "Spanisch" });
    return pupil;
}

inline QDateTime stressMoment()
{
    return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5));
}

} // namespace fw::test
