#include "choice/catalogue.h"

namespace fw {

namespace {

    // Appends one subject at the next free entry. The table has room for every catalogue the build can
    // produce (at most 20 subjects), so the guard only keeps a broken caller inside the array.
    void append(
        PupilRecord& record, int& count, std::uint8_t area, std::uint8_t kind, std::uint8_t usage, const QString& name)
    {
        if (count + 1 >= SubjectTableSize)
            return;
        ++count;
        record.SubjectTable[std::size_t(count)] = TSubjectEntry { area, kind, usage, name };
    }

} // namespace

void ResetSubjectTable(PupilRecord& record)
{
    for (TSubjectEntry& entry : record.SubjectTable)
        entry = TSubjectEntry {};
}

void BuildSubjectTable(PupilRecord& record, const PersonalData& personal)
{
    const int sequence = record.LanguageSequence;
    int count = 0;
    auto add = [&](std::uint8_t area, std::uint8_t kind, std::uint8_t usage, const QString& name) {
        append(record, count, area, kind, usage, name);
    };

    add(Area::LanguagesArts, Kind::German, Usage::Both, QStringLiteral("Deutsch"));
    add(Area::MathsSciences, Kind::Mathematics, Usage::Both, QStringLiteral("Mathematik"));
    // Geschichte twice: the basic course and the advanced course are separate entries, so that a social
    // science taken as advanced subject can take the matching basic course out by name.
    add(Area::SocialSciences, Kind::SocialScience, Usage::BasicOnly, QStringLiteral("Geschichte"));
    add(Area::SocialSciences, Kind::SocialScience, Usage::BasicOnly, QStringLiteral("Soz.-/Erdkunde"));
    add(Area::SocialSciences, Kind::SocialScience, Usage::AdvancedOnly, QStringLiteral("Geschichte"));
    add(Area::SocialSciences, Kind::SocialScience, Usage::AdvancedOnly, QStringLiteral("Erdkunde"));
    add(Area::SocialSciences, Kind::SocialScience, Usage::AdvancedOnly, QStringLiteral("Sozialkunde"));

    // The language block; the tests are made in this order, and sequences 2 and 4 add their class-9
    // language after the two continued ones.
    if (sequence == 1 || sequence == 2) {
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Französisch"));
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Englisch"));
    }
    if (sequence == 3 || sequence == 4) {
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Latein"));
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Englisch"));
    }
    if (sequence == 2)
        add(Area::LanguagesArts, Kind::ThirdLanguage, Usage::Both, QStringLiteral("Latein"));
    if (sequence == 4)
        add(Area::LanguagesArts, Kind::ThirdLanguage, Usage::Both, QStringLiteral("Französisch"));
    if (sequence == 5) {
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Englisch"));
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Französisch"));
    }
    if (sequence == 6)
        add(Area::LanguagesArts, Kind::ContinuedLanguage, Usage::Both, QStringLiteral("Englisch"));

    add(Area::MathsSciences, Kind::NaturalScience, Usage::Both, QStringLiteral("Biologie"));
    add(Area::MathsSciences, Kind::NaturalScience, Usage::Both, QStringLiteral("Chemie"));
    add(Area::MathsSciences, Kind::NaturalScience, Usage::Both, QStringLiteral("Physik"));

    // An index outside the listed ones (no item selected) keeps the previous texts.
    switch (personal.confessionIndex) {
    case 0:
        add(Area::None, Kind::Religion, Usage::BasicOnly, QStringLiteral("Kath. Religionslehre"));
        record.ConfessionText = QStringLiteral("katholisch");
        break;
    case 1:
        add(Area::None, Kind::Religion, Usage::BasicOnly, QStringLiteral("Ev. Religionslehre"));
        record.ConfessionText = QStringLiteral("evangelisch");
        break;
    case 2:
        // The personal-data page calls it "andere"; the summary and the sheets say "sonstige".
        record.ConfessionText = QStringLiteral("sonstige");
        break;
    case 3:
        record.ConfessionText = QStringLiteral("keine");
        break;
    default:
        break;
    }
    if (personal.sexIndex == 0)
        record.SexText = QStringLiteral("weiblich");
    else if (personal.sexIndex == 1)
        record.SexText = QStringLiteral("männlich");

    add(Area::None, Kind::Religion, Usage::BasicOnly, QStringLiteral("Ethikunterricht"));
    add(Area::LanguagesArts, Kind::Arts, Usage::BasicOnly, QStringLiteral("Bildende Kunst"));
    add(Area::LanguagesArts, Kind::Arts, Usage::BasicOnly, QStringLiteral("Musik"));
    add(Area::MathsSciences, Kind::Informatics, Usage::BasicOnly, QStringLiteral("Informatik"));
    // Latin begun in the upper level is for the pupils who have had no Latin in classes 5 to 10.
    if (sequence == 1 || sequence == 5 || sequence == 6)
        add(Area::LanguagesArts, Kind::Latin5, Usage::BasicOnly, QStringLiteral("Latein (5-stündig)"));
    add(Area::None, Kind::Sport, Usage::BasicOnly, QStringLiteral("Sport"));
    add(Area::LanguagesArts, Kind::Spanish, Usage::BasicOnly, QStringLiteral("Spanisch"));

    record.SubjectCount = count;
}

void FillEligibleSets(PupilRecord& record)
{
    record.AdvancedEligibleSet.clear();
    record.BasicEligibleSet.clear();
    for (int i = 1; i <= record.SubjectCount; ++i) {
        const std::uint8_t usage = record.subject(i).Usage;
        if (usage == Usage::AdvancedOnly || usage == Usage::Both)
            record.AdvancedEligibleSet.add(i);
    }
    for (int i = 1; i <= record.SubjectCount; ++i) {
        const std::uint8_t usage = record.subject(i).Usage;
        if (usage == Usage::BasicOnly || usage == Usage::Both)
            record.BasicEligibleSet.add(i);
    }
}

void OfferFirstAdvancedSubject(PupilRecord& record, QStringList& items)
{
    // Deutsch and the social sciences cannot be the first advanced subject.
    constexpr IndexSet32 firstKinds { Kind::ContinuedLanguage, Kind::ThirdLanguage, Kind::NaturalScience,
        Kind::Mathematics };
    int offered = 0;
    for (int i = 1; i <= record.SubjectCount; ++i) {
        const TSubjectEntry& entry = record.subject(i);
        if (!record.AdvancedEligibleSet.contains(i) || !firstKinds.contains(entry.Kind))
            continue;
        ++offered;
        if (offered < OfferedNamesSize)
            record.OfferedNames[std::size_t(offered)] = entry.Name;
        items.append(entry.Name);
    }
}

void BuildCatalogue(PupilRecord& record, const PersonalData& personal, QStringList& firstOfferItems)
{
    BuildSubjectTable(record, personal);
    FillEligibleSets(record);
    OfferFirstAdvancedSubject(record, firstOfferItems);
}

IndexSet32 FindSubjects(const PupilRecord& record, QStringView name)
{
    IndexSet32 found;
    for (int i = 1; i <= record.SubjectCount; ++i) {
        // The lengths first: this runs for every step of every choice, and most names differ in length.
        const QString& entry = record.subject(i).Name;
        if (entry.size() == name.size() && entry == name)
            found.add(i);
    }
    return found;
}

} // namespace fw
