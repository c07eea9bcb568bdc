#include "choice/CourseChoice.h"

#include "choice/LastStep.h"
#include "choice/catalogue.h"

namespace fw {

using detail::OralExamRow;

namespace {

    // The combination number of the three advanced subjects. The tests are made in this order and every
    // test that holds overwrites the number, so a later row wins over an earlier one: with "Englisch" and
    // two natural sciences in sequence 6 both the two-languages row and the two-sciences row hold, and the
    // two sciences decide.
    enum class KindTest { Equals, Within };
    enum class Counter { Always, TwoLanguages, TwoSciences };
    struct CombinationTest {
        KindTest test;
        IndexSet32 kinds;
        Counter condition;
        int number;
    };
    constexpr std::array<CombinationTest, 21> CombinationTests { {
        { KindTest::Equals, { 1, 7, 8 }, Counter::Always, 1 },
        { KindTest::Equals, { 2, 7, 8 }, Counter::Always, 1 },
        { KindTest::Equals, { 1, 3, 7 }, Counter::Always, 2 },
        { KindTest::Equals, { 2, 3, 7 }, Counter::Always, 2 },
        { KindTest::Equals, { 1, 4, 7 }, Counter::Always, 3 },
        { KindTest::Equals, { 2, 4, 7 }, Counter::Always, 3 },
        { KindTest::Within, { 1, 2, 8 }, Counter::TwoLanguages, 4 },
        { KindTest::Within, { 1, 2, 3 }, Counter::TwoLanguages, 5 },
        { KindTest::Within, { 1, 2, 4 }, Counter::TwoLanguages, 6 },
        { KindTest::Equals, { 1, 3, 8 }, Counter::Always, 7 },
        { KindTest::Equals, { 2, 3, 8 }, Counter::Always, 7 },
        { KindTest::Equals, { 1, 4, 8 }, Counter::Always, 9 },
        { KindTest::Equals, { 2, 4, 8 }, Counter::Always, 9 },
        { KindTest::Within, { 1, 2, 3 }, Counter::TwoSciences, 10 },
        { KindTest::Equals, { 1, 3, 4 }, Counter::Always, 11 },
        { KindTest::Equals, { 2, 3, 4 }, Counter::Always, 11 },
        { KindTest::Equals, { 3, 7, 8 }, Counter::Always, 13 },
        { KindTest::Equals, { 4, 7, 8 }, Counter::Always, 14 },
        { KindTest::Equals, { 3, 4, 8 }, Counter::Always, 15 },
        { KindTest::Equals, { 3, 7 }, Counter::TwoSciences, 16 },
        { KindTest::Equals, { 3, 4, 7 }, Counter::Always, 18 },
    } };

    // For each combination number, the kinds of basic subject from which the 4th and 5th (oral) exam
    // subject come, in the maths-science (Nw) and the language (Sp) exam profile (OralExamRow in
    // choice/LastStep.h). Numbers without a row (0, 8, 12, 17) leave every list empty.
    constexpr IndexSet32 NoKinds {};
    constexpr IndexSet32 NewLanguages { 1, 2, 10, 11 };
    constexpr std::array<OralExamRow, 15> OralExamRows { {
        { 1, NoKinds, NoKinds, { 4, 5 }, NoKinds },
        { 2, NoKinds, NoKinds, { 4, 5 }, NoKinds },
        { 3, NoKinds, NoKinds, { 8, 3 }, NoKinds },
        { 4, { 3, 9 }, { 4, 5 }, { 7 }, { 4, 5 } },
        { 5, { 8 }, { 4, 5 }, { 7 }, { 4, 5 } },
        { 6, { 8 }, { 3, 9 }, { 7 }, { 8, 3 } },
        { 7, { 4, 5 }, NoKinds, NoKinds, NoKinds },
        { 9, { 3, 9 }, NoKinds, { 7 }, NoKinds },
        { 10, { 8 }, { 4, 5 }, { 7 }, { 4, 5 } },
        { 11, { 8 }, NoKinds, { 7 }, NoKinds },
        { 13, { 4, 5 }, NoKinds, NoKinds, NoKinds },
        { 14, { 3, 9 }, NoKinds, NewLanguages, NoKinds },
        { 15, { 7, 1, 2, 10, 11 }, NoKinds, NoKinds, NoKinds },
        { 16, { 8 }, { 4, 5 }, NewLanguages, { 4, 5 } },
        { 18, { 8 }, NoKinds, NewLanguages, NoKinds },
    } };

    void clearItems(ChoiceGroup& group)
    {
        // Assigning an empty list rather than clear(): clear() on a list shared with a copy of the page
        // allocates a fresh buffer of the old capacity.
        group.items = QStringList();
        group.itemIndex = -1;
    }

    // Position p of BasicSubjects has kind `kind` (an empty position has no kind).
    bool positionHasKind(const PupilRecord& record, int position, int kind)
    {
        return record.BasicSubjects[std::size_t(position)] != 0 && record.basic(position).Kind == kind;
    }

} // namespace

QString OralExamText(const PupilRecord& record, PositionSet16 positions)
{
    // The length of the whole list, so that it is allocated once.
    qsizetype length = 0;
    for (int p = 1; p <= 9; ++p)
        if (positions.contains(p))
            length += record.basic(p).Name.size() + 2;

    QString text = NoOralExamSubject;
    for (int p = 1; p <= 9; ++p) {
        if (!positions.contains(p))
            continue;
        const QString& name = record.basic(p).Name;
        if (text == NoOralExamSubject) {
            text = name;
        } else {
            if (text.capacity() < length)
                text.reserve(length);
            text.append(u"; ").append(name);
        }
    }
    return text;
}

namespace {

    // The own update of a step that counts the subjects of one kind.
    auto counting(const PupilRecord& record, int kind, std::int32_t& counter)
    {
        return [&record, kind, &counter](int index) {
            if (record.subject(index).Kind == kind)
                ++counter;
        };
    }

    bool isOpenArtsSubject(const PupilRecord& record, int index)
    {
        return record.BasicEligibleSet.contains(index) && record.subject(index).Kind == Kind::Arts;
    }

    QString fifthExamSubjectCaption(const QString& candidates)
    {
        if (candidates == NoOralExamSubject)
            return QStringLiteral("Kein verpflichtendes 5. Prüfungsfach");
        return QStringLiteral("5. Prüfungsfach aus: ") + candidates;
    }

} // namespace

namespace detail {

    // Position 0 is never an offer: an unselected group (item index -1) names no subject.
    QString offeredName(const PupilRecord& record, int position)
    {
        if (position < 1 || position >= OfferedNamesSize)
            return QString();
        return record.OfferedNames[std::size_t(position)];
    }

    void appendBasicSubject(PupilRecord& record, int index)
    {
        ++record.BasicCount;
        if (record.BasicCount >= 1 && record.BasicCount <= 9)
            record.BasicSubjects[std::size_t(record.BasicCount)] = std::uint8_t(index);
    }

    // The record's part of the last step (choice/LastStep.h).

    // Takes the subjects of the additional-subject group's item (some items stand for more than one entry of
    // the table) and lists them in listBox when one is given.
    void takeAdditionalSubjects(PupilRecord& r, IndexSet32 subjects, QStringList* listBox)
    {
        for (int i : ascending(subjects)) {
            if (!r.BasicEligibleSet.contains(i))
                continue;
            if (listBox)
                listBox->append(r.subject(i).Name);
            r.BasicEligibleSet.remove(i);
            appendBasicSubject(r, i);
        }
    }

    // Takes the additional subject of item itemIndex of RadioGroup8 ("keines", item 0, takes nothing) and
    // lists it in listBox when one is given.
    void takeAdditionalSubject(PupilRecord& r, int itemIndex, QStringList* listBox)
    {
        takeAdditionalSubjects(r, FindSubjects(r, offeredName(r, itemIndex)), listBox);
    }

    // The oral-exam row of a combination number; numbers without a row have none.
    const OralExamRow* oralExamRow(int combinationNumber)
    {
        for (const OralExamRow& row : OralExamRows)
            if (row.number == combinationNumber)
                return &row;
        return nullptr;
    }

    // Adds position p of BasicSubjects to the lists whose kinds hold its subject.
    void addOralExamCandidate(PupilRecord& r, const OralExamRow& row, int p)
    {
        const int kind = r.basic(p).Kind;
        if (row.nw4.contains(kind))
            r.OralExamNw4Set.add(p);
        if (row.nw5.contains(kind))
            r.OralExamNw5Set.add(p);
        if (row.sp4.contains(kind))
            r.OralExamSp4Set.add(p);
        if (row.sp5.contains(kind))
            r.OralExamSp5Set.add(p);
    }

    // The candidates for the 4th and 5th exam subject, as positions of BasicSubjects.
    void setOralExamCandidates(PupilRecord& r)
    {
        r.OralExamNw4Set.clear();
        r.OralExamNw5Set.clear();
        r.OralExamSp4Set.clear();
        r.OralExamSp5Set.clear();
        const OralExamRow* row = oralExamRow(r.CombinationNumber);
        if (!row)
            return;
        for (int p = 1; p <= 9; ++p)
            if (r.BasicSubjects[std::size_t(p)] != 0)
                addOralExamCandidate(r, *row, p);
    }

    // Weekly hours: "Latein (5-stündig)" has two lessons more than a basic course; an arts subject in year 12
    // only counts in year 12; the additional subject counts in every year.
    void setWeeklyHours(PupilRecord& r)
    {
        r.WeeklyHours = 32;
        r.WeeklyHours12 = 32;
        for (int p = 1; p <= 9; ++p) {
            if (positionHasKind(r, p, Kind::Latin5)) {
                r.WeeklyHours += 2;
                r.WeeklyHours12 += 2;
            }
        }
        if (artsInYearTwelve(r))
            r.WeeklyHours12 += 3;
        if (additionalSubjectIndex(r) != 0) {
            r.WeeklyHours += 3;
            r.WeeklyHours12 += 3;
        }
    }

} // namespace detail

CourseChoicePage::CourseChoicePage()
{
    const std::array<QString, 11> captions { QString(), QStringLiteral("1. Leistungfach"),
        QStringLiteral("2. Leistungsfach"), QStringLiteral("3. Leistungsfach"),
        QStringLiteral("Eine fortgeführte FS aus SI"), QStringLiteral("Eine Naturwissenschaft"),
        QStringLiteral("2. FS / 2. NW / Inf"), QStringLiteral("weiteres Fach"),
        QStringLiteral("zusätzliches, freiwilliges Fach"), QStringLiteral("Religion oder Ethik"), QString() };
    for (int g = 1; g <= GroupCount; ++g) {
        RadioGroup[std::size_t(g)].caption = captions[std::size_t(g)];
        RadioGroup[std::size_t(g)].visible = g <= ThirdAdvancedGroup;
    }
    RadioGroup[FirstAdvancedGroup].white = true;

    ButtonVisible[NextPageButton] = true;

    const auto label = [this](int number, const QString& caption, bool visible) {
        LabelCaption[std::size_t(number)] = caption;
        LabelVisible[std::size_t(number)] = visible;
    };
    label(AdvancedLabel(1), QStringLiteral("1. Leistungskurs"), true);
    label(AdvancedLabel(2), QStringLiteral("2. Leistungskurs"), true);
    label(AdvancedLabel(3), QStringLiteral("3. Leistungskurs"), true);
    label(AdvancedListLabel, QStringLiteral("Deine LK"), true);
    label(BasicListLabel, QStringLiteral("Deine GK"), true);
    label(AdditionalListLabel, QStringLiteral("zus. freiwilliges Fach"), true);
    label(WeeklyHoursLabel, QStringLiteral("Wochenstundenzahl:"), false);
    label(WrittenExamsLabel, QStringLiteral("Schriftliche Abiturprüfungsfächer sind die drei Leistungsfächer."), false);
    label(FirstOralExamLabel, QStringLiteral("Verpflichtende mündliche Abiturprüfungsfächer"), false);
    label(MathsScienceProfileLabel, QStringLiteral("im mathem.-naturwiss. Abiturprüfungsprofil"), false);
    label(LanguageProfileLabel, QStringLiteral("im sprachlichen Abiturprüfungsprofil"), false);
    label(OralExamNw4Label, QStringLiteral("NW 4 PF"), false);
    label(OralExamNw5Label, QStringLiteral("NW 5 PF"), false);
    label(OralExamSp4Label, QStringLiteral("SP 4 PF"), false);
    label(OralExamSp5Label, QStringLiteral("SP 5 PF"), false);
}

void CourseChoice::FormActivate(const PersonalData& personal)
{
    PupilRecord& r = m_record;

    // 1. Oral-exam lists.
    r.OralExamNw4Set.clear();
    r.OralExamNw5Set.clear();
    r.OralExamSp4Set.clear();
    r.OralExamSp5Set.clear();
    r.OralExamNw4 = r.OralExamNw5 = r.OralExamSp4 = r.OralExamSp5 = NoOralExamSubject;
    // 2. The catalogue.
    ResetSubjectTable(r);
    // 3.
    for (int l = FirstOralExamLabel; l <= OralExamSp5Label; ++l)
        m_page.LabelVisible[std::size_t(l)] = false;
    // 4.
    for (int g = 1; g <= GroupCount; ++g)
        clearItems(m_page.RadioGroup[std::size_t(g)]);
    // 5. Every group after the advanced subjects' ones.
    for (int g = ThirdAdvancedGroup + 1; g <= GroupCount; ++g) {
        m_page.RadioGroup[std::size_t(g)].caption.clear();
        m_page.RadioGroup[std::size_t(g)].white = false;
    }
    // 6.
    m_page.LabelVisible[BasicListLabel] = m_page.LabelVisible[AdditionalListLabel] = false;
    m_page.ListBox2Visible = m_page.ListBox3Visible = false;
    m_page.ListBox1.clear();
    m_page.ListBox2.clear();
    m_page.ListBox3.clear();
    // 7.
    m_page.RadioGroup[FirstAdvancedGroup].white = true;
    m_page.Edit1.clear();
    // 8.
    r.WeeklyHours = r.WeeklyHours12 = 0;
    m_page.LabelVisible[WeeklyHoursLabel] = false;
    m_page.Edit2Visible = false;
    m_page.ButtonVisible[NextPageButton] = false;
    // 9. BasicCount and CombinationNumber are set from scratch by the third advanced subject.
    r.NaturalScienceCount = r.ForeignLanguageCount = r.InformaticsCount = 0;
    r.AdvancedSubjects.fill(0);
    r.BasicSubjects.fill(0);
    // 10.
    BuildCatalogue(r, personal, m_page.RadioGroup[FirstAdvancedGroup].items);
}

void CourseChoice::RadioGroupClick(int group, int itemIndex)
{
    if (group < 1 || group > GroupCount)
        return;
    ChoiceGroup& g = m_page.RadioGroup[std::size_t(group)];
    if (itemIndex < 0 || itemIndex >= g.items.size())
        return;
    g.itemIndex = itemIndex;
    m_page.ButtonVisible[std::size_t(ConfirmButton(group))] = true;
}

void CourseChoice::Confirm(int group)
{
    using Handler = void (CourseChoice::*)();
    // Indexed by the button number: Button3 confirms RadioGroup1 ... Button12 confirms RadioGroup10.
    static constexpr std::array<Handler, 13> confirmations { nullptr, nullptr, nullptr, &CourseChoice::Button3Click,
        &CourseChoice::Button4Click, &CourseChoice::Button5Click, &CourseChoice::Button6Click,
        &CourseChoice::Button7Click, &CourseChoice::Button8Click, &CourseChoice::Button9Click,
        &CourseChoice::Button10Click, &CourseChoice::Button11Click, &CourseChoice::Button12Click };
    if (group < 1 || group > GroupCount)
        return;
    (this->*confirmations[std::size_t(ConfirmButton(group))])();
}

QString CourseChoice::offeredName(int position) const
{
    return detail::offeredName(m_record, position);
}

void CourseChoice::clearOfferedNames(int last)
{
    for (int k = 1; k <= last && k < OfferedNamesSize; ++k)
        m_record.OfferedNames[std::size_t(k)].clear();
}

void CourseChoice::appendBasicSubject(int index)
{
    detail::appendBasicSubject(m_record, index);
}

// Appends every entry that passes `offered` to OfferedNames (from position 1) and to the group's items.
template <typename Offered> static void appendOffer(PupilRecord& r, ChoiceGroup& group, Offered offered)
{
    // Room for every subject at once: growing the list item by item reallocated it several times, for each
    // of the hundreds of thousands of groups that the complete walk opens.
    group.items.reserve(group.items.size() + r.SubjectCount);
    int k = 0;
    for (int i = 1; i <= r.SubjectCount; ++i) {
        if (!offered(i))
            continue;
        ++k;
        if (k < OfferedNamesSize)
            r.OfferedNames[std::size_t(k)] = r.subject(i).Name;
        group.items.append(r.subject(i).Name);
    }
}

template <typename Offered> void CourseChoice::openGroup(int group, const QString& caption, Offered offered)
{
    ChoiceGroup& g = m_page.RadioGroup[std::size_t(group)];
    g.caption = caption;
    clearItems(g);
    g.visible = true;
    g.white = true;
    appendOffer(m_record, g, offered);
}

void CourseChoice::closeStep(int group)
{
    closeGroup(group);
    clearOfferedNames(m_record.SubjectCount);
}

void CourseChoice::removeKindFromBasicSubjects(int kind)
{
    for (int i = 1; i <= m_record.SubjectCount; ++i)
        if (m_record.subject(i).Kind == kind)
            m_record.BasicEligibleSet.remove(i);
}

void CourseChoice::closeGroup(int group)
{
    ChoiceGroup& g = m_page.RadioGroup[std::size_t(group)];
    clearItems(g);
    g.white = false;
    g.visible = false;
    m_page.ButtonVisible[std::size_t(ConfirmButton(group))] = false;
}

void CourseChoice::recordAdvancedSubject(int position, const QString& name, bool socialScienceLast)
{
    PupilRecord& r = m_record;
    for (int i : ascending(FindSubjects(r, name))) {
        const TSubjectEntry& entry = r.subject(i);
        r.AdvancedSubjects[std::size_t(position)] = std::uint8_t(i);
        r.AdvancedEligibleSet.remove(i);
        r.BasicEligibleSet.remove(i);
        // One social science as advanced subject is the most; its own basic course goes too, found by the
        // first three letters ("Ges" for Geschichte, "Erd" and "Soz" both take "Soz.-/Erdkunde").
        const auto excludeSocialSciences = [&] {
            if (position == 1 || entry.Kind != Kind::SocialScience)
                return;
            const QStringView prefix = QStringView(name).left(3);
            for (int j = 1; j <= r.SubjectCount; ++j) {
                if (r.subject(j).Kind != Kind::SocialScience)
                    continue;
                r.AdvancedEligibleSet.remove(j);
                if (r.subject(j).Name.contains(prefix))
                    r.BasicEligibleSet.remove(j);
            }
        };
        if (!socialScienceLast)
            excludeSocialSciences();
        // The basic-only "Geschichte" matches too, but must not enter the list a second time.
        if (m_page.textsShown && (position == 1 || entry.Usage == Usage::AdvancedOnly || entry.Usage == Usage::Both))
            m_page.ListBox1.append(name);
        if (socialScienceLast)
            excludeSocialSciences();
    }
}

ChoiceGroup& CourseChoice::confirmAdvancedSubject(int position)
{
    ChoiceGroup& current = m_page.RadioGroup[std::size_t(AdvancedGroup(position))];
    ChoiceGroup& next = m_page.RadioGroup[std::size_t(AdvancedGroup(position + 1))];

    recordAdvancedSubject(position, offeredName(current.itemIndex + 1), false);

    clearItems(current);
    current.white = false;
    next.white = true;
    m_page.ButtonVisible[std::size_t(ConfirmButton(AdvancedGroup(position)))] = false;

    clearOfferedNames(20);
    clearItems(next);
    return next;
}

void CourseChoice::Button3Click()
{
    PupilRecord& r = m_record;
    ChoiceGroup& second = confirmAdvancedSubject(1);

    // After a natural science only Deutsch, Mathematik or a language learned from the start may follow.
    if (r.advanced(1).Kind == Kind::NaturalScience) {
        appendOffer(r, second, [&r](int i) {
            const int kind = r.subject(i).Kind;
            return r.AdvancedEligibleSet.contains(i)
                && (kind == Kind::German || kind == Kind::Mathematics || kind == Kind::ContinuedLanguage);
        });
    } else {
        appendOffer(r, second, [&r](int i) { return r.AdvancedEligibleSet.contains(i); });
    }
}

void CourseChoice::Button4Click()
{
    PupilRecord& r = m_record;
    ChoiceGroup& third = confirmAdvancedSubject(2);

    // The three advanced subjects must not all lie in one subject field.
    const int firstArea = r.advanced(1).Area;
    const int secondArea = r.advanced(2).Area;
    if (firstArea != secondArea) {
        appendOffer(r, third, [&r](int i) { return r.AdvancedEligibleSet.contains(i); });
    } else {
        appendOffer(r, third,
            [&r, firstArea](int i) { return r.AdvancedEligibleSet.contains(i) && r.subject(i).Area != firstArea; });
    }
}

void CourseChoice::Button5Click()
{
    PupilRecord& r = m_record;
    ChoiceGroup& third = m_page.RadioGroup[ThirdAdvancedGroup];

    // 1.
    m_page.LabelVisible[WrittenExamsLabel] = true;
    for (int position = 1; position <= 3; ++position) {
        m_page.RadioGroup[std::size_t(AdvancedGroup(position))].visible = false;
        m_page.LabelVisible[std::size_t(AdvancedLabel(position))] = false;
    }

    // 2.
    recordAdvancedSubject(3, offeredName(third.itemIndex + 1), true);

    // 3.
    closeGroup(ThirdAdvancedGroup);
    m_page.LabelVisible[BasicListLabel] = true;
    m_page.ListBox2Visible = true;

    // 4. Compulsory basic subjects: Deutsch and Mathematik unless advanced, the social sciences left open,
    // Sport, and for a pupil with one foreign language only, Englisch and "Latein (5-stündig)".
    r.BasicCount = 0;
    for (int i = 1; i <= r.SubjectCount; ++i) {
        if (!r.BasicEligibleSet.contains(i))
            continue;
        const TSubjectEntry& entry = r.subject(i);
        bool compulsory = entry.Kind == Kind::German || entry.Kind == Kind::Mathematics
            || entry.Kind == Kind::SocialScience || entry.Kind == Kind::Sport;
        if (!compulsory && r.LanguageSequence == OnlyEnglishSequence
            && (entry.Kind == Kind::Latin5 || entry.Name == QStringLiteral("Englisch"))) {
            compulsory = true;
            ++r.ForeignLanguageCount;
        }
        if (compulsory) {
            if (m_page.textsShown)
                m_page.ListBox2.append(entry.Name);
            r.BasicEligibleSet.remove(i);
            appendBasicSubject(i);
        }
    }

    // 5. Counters of the advanced subjects.
    for (int i = 1; i <= r.SubjectCount; ++i) {
        if (i != r.AdvancedSubjects[1] && i != r.AdvancedSubjects[2] && i != r.AdvancedSubjects[3])
            continue;
        switch (r.subject(i).Kind) {
        case Kind::ContinuedLanguage:
        case Kind::ThirdLanguage:
            ++r.ForeignLanguageCount;
            break;
        case Kind::NaturalScience:
            ++r.NaturalScienceCount;
            break;
        case Kind::Informatics:
            ++r.InformaticsCount;
            break;
        default:
            break;
        }
    }

    // 6. Combination number: the last test that holds decides.
    r.AdvancedKindSet.clear();
    for (int k = 1; k <= 3; ++k)
        r.AdvancedKindSet.add(r.advanced(k).Kind);
    r.CombinationNumber = 0;
    for (const CombinationTest& test : CombinationTests) {
        bool holds
            = test.test == KindTest::Equals ? r.AdvancedKindSet == test.kinds : r.AdvancedKindSet.within(test.kinds);
        if (test.condition == Counter::TwoLanguages)
            holds = holds && r.ForeignLanguageCount == 2;
        else if (test.condition == Counter::TwoSciences)
            holds = holds && r.NaturalScienceCount == 2;
        if (holds)
            r.CombinationNumber = test.number;
    }

    // 7.
    if (m_page.textsShown)
        m_page.Edit1 = QStringLiteral("LK-Kombinationsnummer: ") + QString::number(r.CombinationNumber);

    // 8.
    clearOfferedNames(r.SubjectCount);

    // 9. Religion or ethics: every subject of its kind (with no confession, "Ethikunterricht" alone).
    openGroup(
        ReligionGroup, QStringLiteral("Religion / Ethik"), [&r](int i) { return r.subject(i).Kind == Kind::Religion; });
}

template <typename OwnUpdates> void CourseChoice::takeChosenSubject(int group, OwnUpdates ownUpdates)
{
    PupilRecord& r = m_record;
    const QString name = offeredName(m_page.RadioGroup[std::size_t(group)].itemIndex + 1);
    for (int i : ascending(FindSubjects(r, name))) {
        ownUpdates(i);
        if (m_page.textsShown)
            m_page.ListBox2.append(r.subject(i).Name);
        r.BasicEligibleSet.remove(i);
        appendBasicSubject(i);
    }
}

void CourseChoice::Button11Click()
{
    PupilRecord& r = m_record;

    takeChosenSubject(ReligionGroup, [](int) {});
    // One religion or ethics subject only.
    removeKindFromBasicSubjects(Kind::Religion);
    closeStep(ReligionGroup);

    if (r.ForeignLanguageCount <= 0) {
        openGroup(ContinuedLanguageGroup, QStringLiteral("1 Fremdsprache aus SI"), [&r](int i) {
            const int kind = r.subject(i).Kind;
            return kind == Kind::ContinuedLanguage || kind == Kind::ThirdLanguage;
        });
        return;
    }
    // Each test sees the counters as the previous pass-over left them.
    if (r.NaturalScienceCount == 0)
        Button6Click();
    if (r.NaturalScienceCount > 0 && r.NaturalScienceCount < 2 && r.ForeignLanguageCount < 2)
        Button7Click();
    if (r.NaturalScienceCount > 0 && (r.NaturalScienceCount >= 2 || r.ForeignLanguageCount >= 2))
        Button8Click();
}

void CourseChoice::Button6Click()
{
    PupilRecord& r = m_record;

    // A language begun in class 9 does not count as a continued language here.
    takeChosenSubject(ContinuedLanguageGroup, counting(r, Kind::ContinuedLanguage, r.ForeignLanguageCount));
    closeStep(ContinuedLanguageGroup);

    if (r.NaturalScienceCount >= 1) {
        Button7Click();
        return;
    }
    openGroup(NaturalScienceGroup, QStringLiteral("1 Naturwissenschaft"),
        [&r](int i) { return r.subject(i).Kind == Kind::NaturalScience; });
}

void CourseChoice::Button7Click()
{
    PupilRecord& r = m_record;

    takeChosenSubject(NaturalScienceGroup, counting(r, Kind::NaturalScience, r.NaturalScienceCount));
    closeStep(NaturalScienceGroup);

    if (r.NaturalScienceCount >= 2 || r.ForeignLanguageCount >= 2 || r.InformaticsCount >= 1) {
        Button8Click();
        return;
    }
    openGroup(SecondSubjectGroup, QStringLiteral("2. FS o. 2. NW o. Inf"), [&r](int i) {
        const int kind = r.subject(i).Kind;
        return r.BasicEligibleSet.contains(i)
            && (kind == Kind::ContinuedLanguage || kind == Kind::ThirdLanguage || kind == Kind::NaturalScience
                || kind == Kind::Informatics || kind == Kind::Latin5);
    });
}

void CourseChoice::Button8Click()
{
    PupilRecord& r = m_record;

    takeChosenSubject(SecondSubjectGroup, [this, &r](int i) {
        switch (r.subject(i).Kind) {
        case Kind::NaturalScience:
            ++r.NaturalScienceCount;
            break;
        case Kind::ContinuedLanguage:
            ++r.ForeignLanguageCount;
            break;
        case Kind::Informatics:
            // Informatik and Spanisch are not both possible.
            ++r.InformaticsCount;
            removeKindFromBasicSubjects(Kind::Spanish);
            break;
        default:
            break;
        }
    });

    // Seven basic subjects already: the arts subject moves to year 12. The second-subject group was never
    // opened on this road (its step itself was passed over), so it is not closed here.
    if (r.BasicCount == 7) {
        Button9Click();
        return;
    }
    closeStep(SecondSubjectGroup);
    openGroup(ArtsGroup, QStringLiteral("Bild. Kunst oder Musik"), [&r](int i) { return isOpenArtsSubject(r, i); });
}

void CourseChoice::Button9Click()
{
    PupilRecord& r = m_record;

    // One arts subject only: the other cannot become the additional subject.
    takeChosenSubject(ArtsGroup, [this, &r](int i) {
        if (r.subject(i).Kind == Kind::Arts)
            removeKindFromBasicSubjects(Kind::Arts);
    });
    closeGroup(ArtsGroup);
    m_page.RadioGroup[ArtsGroup].caption.clear();

    if (r.basic(7).Kind == Kind::Arts) {
        openAdditionalSubjectGroup(QStringLiteral("zus., freiw. Fach"));
    } else {
        // Passed over with seven basic subjects: nothing was taken, both arts subjects are still open.
        openGroup(ArtsInYearTwelveGroup, QStringLiteral("Künstlerisches Fach in 12"),
            [&r](int i) { return isOpenArtsSubject(r, i); });
    }

    m_page.LabelVisible[AdditionalListLabel] = true;
    m_page.ListBox3Visible = true;
}

void CourseChoice::Button12Click()
{
    PupilRecord& r = m_record;

    const QString name = offeredName(m_page.RadioGroup[ArtsInYearTwelveGroup].itemIndex + 1);
    for (int i : ascending(FindSubjects(r, name))) {
        if (!r.BasicEligibleSet.contains(i))
            continue;
        if (m_page.textsShown)
            m_page.ListBox2.append(QStringLiteral("in 12:") + r.subject(i).Name);
        appendBasicSubject(i);
    }
    removeKindFromBasicSubjects(Kind::Arts);
    closeStep(ArtsInYearTwelveGroup);
    m_page.RadioGroup[ArtsInYearTwelveGroup].caption.clear();

    if (r.basic(7).Kind != Kind::Arts)
        openAdditionalSubjectGroup(QStringLiteral("zusätzliches Fach"));
}

void CourseChoice::openAdditionalSubjectGroup(const QString& caption)
{
    PupilRecord& r = m_record;
    ChoiceGroup& g = m_page.RadioGroup[AdditionalSubjectGroup];
    g.caption = caption;
    clearItems(g);
    g.visible = true;
    g.white = true;
    // Item 0 "keines" has no subject; item j >= 1 carries OfferedNames[j], so the first subject
    // overwrites the "keines" placed at position 1.
    r.OfferedNames[1] = QStringLiteral("keines");
    g.items.reserve(1 + r.SubjectCount);
    g.items.append(QStringLiteral("keines"));
    appendOffer(r, g, [&r](int i) { return r.BasicEligibleSet.contains(i); });
}

void CourseChoice::Button10Click()
{
    PupilRecord& r = m_record;
    ChoiceGroup& additional = m_page.RadioGroup[AdditionalSubjectGroup];

    // 1. The additional subject; "keines" (item 0) takes nothing.
    detail::takeAdditionalSubject(r, additional.itemIndex, &m_page.ListBox3);

    // 2.
    closeGroup(AdditionalSubjectGroup);
    additional.caption.clear();
    m_page.ButtonVisible[NextPageButton] = true;

    // 3. and 4.
    detail::setOralExamCandidates(r);

    // 5.
    r.OralExamNw4 = OralExamText(r, r.OralExamNw4Set);
    r.OralExamNw5 = OralExamText(r, r.OralExamNw5Set);
    r.OralExamSp4 = OralExamText(r, r.OralExamSp4Set);
    r.OralExamSp5 = OralExamText(r, r.OralExamSp5Set);

    // 6.
    m_page.LabelCaption[OralExamNw4Label] = QStringLiteral("4. Prüfungsfach aus: ") + r.OralExamNw4;
    m_page.LabelCaption[OralExamNw5Label] = fifthExamSubjectCaption(r.OralExamNw5);
    m_page.LabelCaption[OralExamSp4Label] = QStringLiteral("4. Prüfungsfach aus: ") + r.OralExamSp4;
    m_page.LabelCaption[OralExamSp5Label] = fifthExamSubjectCaption(r.OralExamSp5);

    // 7.
    for (int l = FirstOralExamLabel; l <= OralExamSp5Label; ++l)
        m_page.LabelVisible[std::size_t(l)] = true;
    m_page.LabelVisible[WeeklyHoursLabel] = true;

    // 8.
    if (prepareSummary)
        prepareSummary();

    // 9.
    m_page.Edit2Visible = true;
    detail::setWeeklyHours(r);

    // 10.
    m_page.Edit2 = QString::number(r.WeeklyHours);
}

int OpenGroup(const CourseChoicePage& page)
{
    for (int g = 1; g <= GroupCount; ++g)
        if (page.RadioGroup[std::size_t(g)].visible && page.RadioGroup[std::size_t(g)].white)
            return g;
    return 0;
}

} // namespace fw
