#include "output/recordreader.h"

#include "choice/ChoiceWalk.h"
#include "output/record.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace fw {

namespace {

    // Quoted values in reasons are cut, so that a line of random bytes cannot make a reason of megabytes.
    QString shown(QByteArrayView bytes)
    {
        constexpr qsizetype Longest = 24;
        QString text = fromWindows1252(bytes.first(std::min(bytes.size(), Longest)));
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c == QChar(0x7F))
                c = QChar(u'·');
        if (bytes.size() > Longest)
            text += QStringLiteral("…");
        return QStringLiteral("„") + text + QStringLiteral("“");
    }

    QString withoutPadding(QByteArrayView field)
    {
        qsizetype end = field.size();
        while (end > 0 && field[end - 1] == ' ')
            --end;
        return fromWindows1252(field.first(end));
    }

    // The digits of text[from, from + count) as a number, -1 when one of them is no digit.
    int digits(QStringView text, qsizetype from, qsizetype count)
    {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    }

    // The moment in the form the wizard writes under German regional settings ("17.12.2026", "08:05:09"),
    // read without Qt's format parser: that parser asks the C library for the local time zone on every
    // call, which cost more than all the rest of reading a line. Anything else (or a date or time that
    // does not exist) is left to the parser below, which then gives what it always gave.
    QDateTime commonMoment(const QString& date, const QString& time)
    {
        if (date.size() != 10 || time.size() != 8 || date[2] != u'.' || date[5] != u'.' || time[2] != u':'
            || time[5] != u':')
            return {};
        const int day = digits(date, 0, 2), month = digits(date, 3, 2), year = digits(date, 6, 4);
        const int hour = digits(time, 0, 2), minute = digits(time, 3, 2), second = digits(time, 6, 2);
        if (day < 0 || month < 0 || year < 1970 || hour < 0 || minute < 0 || second < 0)
            return {};
        const QDate d(year, month, day);
        const QTime t(hour, minute, second);
        if (!d.isValid() || !t.isValid())
            return {};
        return QDateTime(d, t, Qt::UTC);
    }

    // The moment of saving, in the formats the regional settings of a school's computers may give.
    QDateTime readMoment(const QString& date, const QString& time)
    {
        if (QDateTime common = commonMoment(date, time); common.isValid())
            return common;
        // Every format below has its separators: text without them is no date or time, and needs no parser
        // (a record glued after a fragment is looked for at many places of a line).
        if (!time.contains(u':') || !(date.contains(u'.') || date.contains(u'-') || date.contains(u'/')))
            return {};
        QDate day;
        for (const char* format : { "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy", "dd.MM.yy" }) {
            day = QDate::fromString(date.trimmed(), QLatin1StringView(format));
            if (day.isValid()) {
                if (day.year() < 1970)
                    day = day.addYears(100);
                break;
            }
        }
        QTime clock;
        for (const char* format : { "HH:mm:ss", "H:mm:ss", "hh:mm:ss AP", "h:mm:ss AP", "HH:mm" }) {
            clock = QTime::fromString(time.trimmed(), QLatin1StringView(format));
            if (clock.isValid())
                break;
        }
        if (!day.isValid() || !clock.isValid())
            return {};
        // The file holds local time without a zone; read as UTC, two moments compare by their digits alone,
        // with no time-zone lookup per comparison and no gap or overlap at a change of daylight saving.
        return QDateTime(day, clock, Qt::UTC);
    }

    // The code of a coded field at the start of rest: the 1-based index of the text whose padded field
    // stands there, followed by the next element's "#" or the end; 0 when none does.
    // Compared in place with what PadField writes ("#", the text cut to the width, blanks up to it): making
    // the field for every row of every table cost an allocation each, a few dozen for each line read.
    template <typename Row, std::size_t N>
    int codedField(QByteArrayView rest, const std::array<Row, N>& table, const char* Row::*text, int width)
    {
        if (width < 0 || rest.size() < width + 1 || rest[0] != '#')
            return 0;
        const QByteArrayView field = rest.sliced(1, width);
        if (rest.size() != width + 1 && rest[width + 1] != '#')
            return 0;
        for (std::size_t i = 0; i < N; ++i) {
            const QByteArrayView name(table[i].*text);
            const qsizetype kept = std::min<qsizetype>(name.size(), width);
            if (field.first(kept) != name.first(kept))
                continue;
            if (std::all_of(field.begin() + kept, field.end(), [](char c) { return c == ' '; }))
                return int(i) + 1;
        }
        return 0;
    }

    template <std::size_t N> int codeOf(QByteArrayView code, const std::array<const char*, N>& codes)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (code == QByteArrayView(codes[i]))
                return int(i);
        return -1;
    }

    std::size_t hashOf(QByteArrayView bytes)
    {
        return qHash(bytes, 0x51A7E);
    }

    QString nameList(const QStringList& names)
    {
        return names.join(QStringLiteral(", "));
    }

} // namespace

LineReading readRecordLine(QByteArrayView line)
{
    const auto fail = [](const QString& reason) { return LineReading { std::nullopt, reason }; };
    if (line.trimmed().isEmpty())
        return fail(QStringLiteral("Die Zeile ist leer."));
    const qsizetype dateEnd = line.indexOf('#');
    if (dateEnd < 0)
        return fail(QStringLiteral("Die Zeile enthält kein Trennzeichen „#“ und ist keine Zeile der Sammeldatei."));
    const qsizetype timeEnd = line.indexOf('#', dateEnd + 1);
    if (timeEnd < 0)
        return fail(QStringLiteral("Die Zeile endet nach Datum und Uhrzeit; alle weiteren Angaben fehlen."));

    RecordFields fields;
    fields.date = fromWindows1252(line.first(dateEnd));
    fields.time = fromWindows1252(line.sliced(dateEnd + 1, timeEnd - dateEnd - 1));
    fields.moment = readMoment(fields.date, fields.time);

    qsizetype pos = timeEnd;
    const auto rest = [&] { return line.sliced(pos); };
    // A padded field: "#" and width bytes at their fixed place.
    const auto padded = [&](int width, QString& value) {
        if (line.size() - pos < width + 1 || line[pos] != '#')
            return false;
        value = withoutPadding(line.sliced(pos + 1, width));
        pos += width + 1;
        return true;
    };
    const QString personalCut = QStringLiteral(
        "Die Angaben zur Person sind unvollständig oder verschoben, die Zeile ist abgeschnitten oder verändert.");
    for (int r = 1; r <= int(PersonalItemWidths.size()); ++r)
        if (!padded(PersonalItemWidths[std::size_t(r - 1)], fields.rows[std::size_t(r)]))
            return fail(personalCut);

    if (line.size() - pos < 4)
        return fail(personalCut);
    const QByteArrayView confession = line.sliced(pos, 2);
    const QByteArrayView sex = line.sliced(pos + 2, 2);
    fields.confessionIndex = codeOf(confession, ConfessionCodes);
    fields.sexIndex = codeOf(sex, SexCodes);
    if (fields.confessionIndex < 0 && confession != "#?")
        return fail(QStringLiteral("Das Kürzel %1 für die Konfession ist unbekannt.").arg(shown(confession)));
    if (fields.sexIndex < 0 && sex != "#?")
        return fail(QStringLiteral("Das Kürzel %1 für das Geschlecht ist unbekannt.").arg(shown(sex)));
    pos += 4;
    if (!padded(ParentWidth, fields.rows[10]))
        return fail(personalCut);

    const int schoolType = codedField(rest(), Schools, &SchoolRow::recordType, CareerFieldWidths[0]);
    if (schoolType != 0)
        pos += CareerFieldWidths[0] + 1;
    fields.schoolInClass10 = codedField(rest(), Schools, &SchoolRow::record, CareerFieldWidths[1]);
    if (fields.schoolInClass10 != 0)
        pos += CareerFieldWidths[1] + 1;
    // The type is written from the same code as the school, so the two must agree.
    const bool typeFits = fields.schoolInClass10 == 0 ? schoolType == 0
                                                      : schoolType != 0
            && QByteArrayView(careerRow(Schools, schoolType)->recordType)
                == QByteArrayView(careerRow(Schools, fields.schoolInClass10)->recordType);
    if (!typeFits)
        return fail(QStringLiteral("Schulart und Schule in Klasse 10 passen nicht zueinander."));
    fields.repeatedYear = codedField(rest(), RepeatedYears, &RepeatedYearRow::record, CareerFieldWidths[2]);
    if (fields.repeatedYear != 0)
        pos += CareerFieldWidths[2] + 1;
    fields.currentClass = codedField(rest(), Classes, &ClassRow::record, CareerFieldWidths[3]);
    if (fields.currentClass != 0)
        pos += CareerFieldWidths[3] + 1;
    fields.languageSequence = codedField(rest(), LanguageSequences, &LanguageSequenceRow::record, CareerFieldWidths[4]);
    if (fields.languageSequence != 0)
        pos += CareerFieldWidths[4] + 1;

    if (pos >= line.size())
        return fail(QStringLiteral("Die Zeile endet nach der Schullaufbahn; Kombinationsnummer und Fächer fehlen."));
    if (line[pos] != '#')
        return fail(QStringLiteral("Die Angaben zur Schullaufbahn sind unbekannt oder verändert: %1.")
                        .arg(shown(line.sliced(pos))));
    fields.choicePart = line.sliced(pos).toByteArray();
    return { std::move(fields), {} };
}

// One walk: the catalogue of its sequence and confession, every complete choice in a compact form, and the
// hashes of their choice parts. The reasons for a part that no choice writes come from the hashes of its
// sections: the three advanced codes, and everything before the oral-exam lists.
struct ChoiceIndex::Walk {
    struct Choice {
        std::array<std::uint8_t, 4> advanced;
        std::array<std::uint8_t, 10> basic;
        std::int32_t combination;
        std::int16_t hours;
        std::int16_t hours12;
        std::array<std::uint16_t, 4> oral;
    };
    int sequence = 0;
    std::array<TSubjectEntry, SubjectTableSize> table {};
    QString confessionText;
    std::vector<Choice> choices;
    QStringList orals;
    QHash<QString, std::uint16_t> oralIds;
    // Sorted once the walk is done: (hash of the choice part, choice), and the hashes of the parts up to
    // the oral-exam lists. Flat vectors: a node per choice cost more than the walk itself.
    std::vector<std::pair<std::size_t, std::uint32_t>> byPart;
    std::vector<std::size_t> subjectsBeforeOrals;
    std::unordered_map<std::size_t, int> combinationByAdvanced;
    // Made for the advanced subjects' codes in `wanted` only ("#DE#MA#BI"): other choices were not walked.
    bool partial = false;
    QSet<QByteArray> wanted;
    QHash<QByteArray, QString> names; // a code without its "#" -> the subject's name

    PupilRecord record(const Choice& choice) const
    {
        PupilRecord r;
        r.LanguageSequence = sequence;
        r.SubjectTable = table;
        for (std::size_t p = 0; p < 4; ++p)
            r.AdvancedSubjects[p] = choice.advanced[p];
        for (std::size_t p = 0; p < 10; ++p)
            r.BasicSubjects[p] = choice.basic[p];
        r.CombinationNumber = choice.combination;
        r.OralExamNw4 = orals[choice.oral[0]];
        r.OralExamNw5 = orals[choice.oral[1]];
        r.OralExamSp4 = orals[choice.oral[2]];
        r.OralExamSp5 = orals[choice.oral[3]];
        return r;
    }

    std::uint16_t oralId(const QString& list)
    {
        auto it = oralIds.constFind(list);
        if (it != oralIds.constEnd())
            return *it;
        const auto id = std::uint16_t(orals.size());
        orals.append(list);
        oralIds.insert(list, id);
        return id;
    }
};

namespace {

    // Where the sections of a choice part begin: the advanced codes after the combination number, the basic
    // codes after them, the oral-exam lists after the closing mark. Empty when the part is too short to
    // hold them.
    struct Sections {
        qsizetype advanced = 0, basic = 0, orals = 0;
        bool complete = false;
    };
    Sections sectionsOf(QByteArrayView part)
    {
        Sections s;
        qsizetype hashes = 0, p = 0;
        for (; p < part.size() && hashes < 5; ++p) {
            if (part[p] == '#') {
                ++hashes;
                if (hashes == 2)
                    s.advanced = p;
                if (hashes == 5)
                    s.basic = p;
            }
        }
        if (hashes < 5)
            return s;
        qsizetype fromEnd = 0;
        for (qsizetype q = part.size() - 1; q >= s.basic; --q) {
            if (part[q] == '#' && ++fromEnd == 4) {
                s.orals = q;
                break;
            }
        }
        // Between the basic codes and the lists at least the closing mark's "#" must stand.
        s.complete = fromEnd == 4 && s.orals > s.basic;
        return s;
    }

    QStringList codeNames(const QHash<QByteArray, QString>& names, QByteArrayView codes)
    {
        constexpr qsizetype Longest = 12; // more codes than a choice has: the reason names the first ones
        QStringList list;
        qsizetype start = 0;
        while (start < codes.size()) {
            qsizetype end = codes.indexOf('#', start);
            if (end < 0)
                end = codes.size();
            const QByteArrayView code = codes.sliced(start, end - start);
            start = end + 1;
            if (code.isEmpty())
                continue;
            if (list.size() == Longest) {
                list.append(QStringLiteral("…"));
                break;
            }
            const QString name = names.value(code.toByteArray());
            list.append(name.isEmpty() ? shown(code) : name);
        }
        return list;
    }
} // namespace

ChoiceIndex::ChoiceIndex() = default;

const CheckedChoice* ChoiceIndex::Found::find(const QByteArray& part) const
{
    const auto at = byPart.constFind(part);
    return at == byPart.constEnd() ? nullptr : &choices[*at];
}

void ChoiceIndex::Found::add(const QByteArray& part, CheckedChoice choice)
{
    byPart.insert(part, std::uint32_t(choices.size()));
    choices.push_back(std::move(choice));
}
ChoiceIndex::~ChoiceIndex() = default;

int ChoiceIndex::walksIndexed() const
{
    return int(m_walks.size());
}

namespace {
    int walkKey(int languageSequence, int confessionIndex)
    {
        return languageSequence * 8 + confessionIndex;
    }
} // namespace

ChoiceIndex::Walk& ChoiceIndex::walk(int languageSequence, int confessionIndex, QByteArrayView advancedCodes)
{
    std::unique_ptr<Walk>& slot = m_walks[walkKey(languageSequence, confessionIndex)];
    // A walk made for some advanced subjects only is made again in full for others.
    if (!slot || (slot->partial && !slot->wanted.contains(advancedCodes.toByteArray())))
        slot = buildWalk(languageSequence, confessionIndex, nullptr);
    return *slot;
}

namespace {
    bool walkable(int languageSequence, int confessionIndex)
    {
        return careerRow(LanguageSequences, languageSequence) && confessionIndex >= 0
            && confessionIndex < int(ConfessionCodes.size());
    }

    // Runs job(0) ... job(count - 1) on the machine's cores, calling `done` (one call at a time) after each.
    void sideBySide(std::size_t count, const std::function<void(std::size_t)>& job, const std::function<void()>& done)
    {
        std::atomic<std::size_t> next { 0 };
        std::mutex doneMutex;
        const auto work = [&] {
            for (std::size_t i = next++; i < count; i = next++) {
                job(i);
                if (done) {
                    const std::lock_guard lock(doneMutex);
                    done();
                }
            }
        };
        const std::size_t threadCount = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < threadCount; ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
    }

    // A choice part with its combination number moved behind the three advanced subjects' codes: the
    // order in which a road through the page decides them, so that every state on the road to a choice
    // writes a beginning of its key (RoadPrefix). Empty for a part without its sections.
    QByteArray roadKey(QByteArrayView part)
    {
        const Sections s = sectionsOf(part);
        if (!s.complete)
            return {};
        QByteArray key;
        key.reserve(part.size());
        key += part.sliced(s.advanced, s.basic - s.advanced);
        key += part.first(s.advanced);
        key += part.sliced(s.basic);
        return key;
    }

    // The beginning of the road key that a state of the walk has decided: the codes of the advanced
    // subjects taken so far; once all three are, the combination number and the codes of the basic
    // subjects taken so far (positions 1 to 7, in the order the writer writes them). A position once
    // filled is never changed by a later step, so a choice's key begins with the prefix of every state on
    // its road. The codes come from the writer's own functions, once per entry of the subject table.
    class RoadPrefix {
    public:
        explicit RoadPrefix(int languageSequence)
            : m_sequence(languageSequence)
        {
        }
        // Made in one buffer kept from call to call: it is asked for at every state of the walk, and a new
        // byte array for each cost more than the steps of the page themselves.
        std::string_view operator()(const PupilRecord& r)
        {
            m_prefix.clear();
            for (int p = 1; p <= 3; ++p) {
                if (r.AdvancedSubjects[std::size_t(p)] == 0)
                    return m_prefix;
                append(code(r, r.AdvancedSubjects[std::size_t(p)], m_advanced));
            }
            m_prefix += '#';
            char number[16];
            const auto [end, error] = std::to_chars(std::begin(number), std::end(number), r.CombinationNumber);
            m_prefix.append(number, end);
            for (int p = 1; p <= std::min(r.BasicCount, 7); ++p)
                append(code(r, r.BasicSubjects[std::size_t(p)], m_basic));
            return m_prefix;
        }

    private:
        using Codes = std::array<std::optional<QByteArray>, SubjectTableSize>;
        const QByteArray& code(const PupilRecord& r, int index, Codes& codes)
        {
            std::optional<QByteArray>& entry = codes[std::size_t(index)];
            if (!entry)
                entry = &codes == &m_advanced ? advancedSubjectCode(r.subject(index).Name)
                                              : basicSubjectCode(r.subject(index).Name, m_sequence);
            return *entry;
        }
        void append(const QByteArray& bytes) { m_prefix.append(bytes.constData(), std::size_t(bytes.size())); }
        int m_sequence;
        Codes m_advanced, m_basic;
        std::string m_prefix;
    };

    std::string_view viewOf(const QByteArray& bytes)
    {
        return { bytes.constData(), std::size_t(bytes.size()) };
    }

    // The keys asked for, sorted: whether some key begins with a prefix is one binary search.
    bool someKeyBegins(const std::vector<std::string>& keys, std::string_view prefix)
    {
        const auto at = std::lower_bound(keys.begin(), keys.end(), prefix);
        return at != keys.end() && at->starts_with(prefix);
    }

    CheckedChoice checkedChoice(const PupilRecord& r, const std::array<QString, 4>& orals, const QString& confession)
    {
        CheckedChoice choice;
        for (int p = 1; p <= 3; ++p)
            choice.advanced[std::size_t(p)] = r.advanced(p).Name;
        for (int p = 1; p <= 9; ++p)
            choice.basic[std::size_t(p)] = r.basic(p).Name;
        if (artsInYearTwelve(r))
            choice.artsInYearTwelve = r.basic(8).Name;
        choice.additional = r.subject(additionalSubjectIndex(r)).Name;
        choice.combinationNumber = r.CombinationNumber;
        choice.weeklyHours = r.WeeklyHours;
        choice.weeklyHours12 = r.WeeklyHours12;
        choice.oralExams = orals;
        choice.confessionText = confession;
        return choice;
    }

    // The choices of one walk that write one of `parts`, by part: the walk goes on from a state only while
    // some part's key begins with what the state has decided. Where two choices write the same part, the
    // first in the walk's order is kept, as the index finds it.
    ChoiceIndex::Found walkTowards(int languageSequence, int confessionIndex, const std::set<QByteArray>& parts)
    {
        std::vector<std::string> keys;
        for (const QByteArray& part : parts)
            if (QByteArray key = roadKey(part); !key.isEmpty())
                keys.push_back(key.toStdString());
        std::sort(keys.begin(), keys.end());
        ChoiceIndex::Found found;
        if (keys.empty())
            return found;
        found.byPart.reserve(qsizetype(keys.size()));
        found.choices.reserve(keys.size());

        RoadPrefix prefix(languageSequence);
        // The keys that begin with the prefix of the state before the last step: only a row whose additional
        // subject's code stands in one of them can write one, and only such a row is written out.
        std::vector<std::string>::const_iterator from = keys.end(), to = keys.end();
        std::array<std::optional<QByteArray>, SubjectTableSize> additionalCodes;
        QString confessionText;
        ChoiceRowVisitor visitor;
        visitor.onStuck = [](const PupilRecord&, const ChoicePath&) {};
        visitor.onOffer = [&](const PupilRecord& r, const CourseChoicePage&, const ChoicePath&, int) {
            return someKeyBegins(keys, prefix(r));
        };
        // An item that takes a subject is tried only when some key goes on from the state offering it with
        // that subject's code: an advanced subject's code next (the groups fill positions 1 to 3 in turn),
        // a basic subject's code next (each group fills the next position). Making a state only to find its
        // prefix in no key was most of the walk.
        std::array<std::optional<std::pair<QByteArray, QByteArray>>, SubjectTableSize> subjectCodes;
        std::string extended;
        visitor.onItem = [&](const PupilRecord& r, const ChoicePath& path) {
            const int subject = path.subject[std::size_t(path.length - 1)];
            if (subject <= 0 || subject >= SubjectTableSize)
                return true;
            std::optional<std::pair<QByteArray, QByteArray>>& codes = subjectCodes[std::size_t(subject)];
            if (!codes) {
                const QString& name = r.subject(subject).Name;
                codes = std::pair { advancedSubjectCode(name), basicSubjectCode(name, languageSequence) };
            }
            const int group = path.group[std::size_t(path.length - 1)];
            const bool advanced = group >= FirstAdvancedGroup && group <= ThirdAdvancedGroup;
            const QByteArray& code = advanced ? codes->first : codes->second;
            if (code.isEmpty())
                return true;
            extended = prefix(r);
            extended += viewOf(code);
            return someKeyBegins(keys, extended);
        };
        visitor.onParent = [&](const PupilRecord& r, const ChoicePath&) {
            const std::string_view begun = prefix(r);
            from = std::lower_bound(keys.cbegin(), keys.cend(), begun);
            for (to = from; to != keys.cend() && to->starts_with(begun);)
                ++to;
            if (confessionText.isEmpty())
                confessionText = r.ConfessionText;
        };
        visitor.onRow = [&](const PupilRecord& r, const ChoicePath&) {
            if (from == to)
                return;
            const int additional = std::clamp(additionalSubjectIndex(r), 0, SubjectTableSize - 1);
            std::optional<QByteArray>& code = additionalCodes[std::size_t(additional)];
            if (!code)
                code = additionalSubjectCode(r.subject(additional).Name, languageSequence);
            if (std::none_of(from, to, [&](const std::string& key) { return key.find(viewOf(*code)) != key.npos; }))
                return;
            const std::array<QString, 4> orals { OralExamText(r, r.OralExamNw4Set), OralExamText(r, r.OralExamNw5Set),
                OralExamText(r, r.OralExamSp4Set), OralExamText(r, r.OralExamSp5Set) };
            const QByteArray part = choicePart(r, orals);
            if (!std::binary_search(keys.begin(), keys.end(), viewOf(roadKey(part)), std::less<>()) || found.find(part))
                return;
            found.add(part, checkedChoice(r, orals, confessionText));
        };
        WalkChoiceRows(languageSequence, PersonalData { {}, confessionIndex, 0 }, visitor);
        return found;
    }
} // namespace

void ChoiceIndex::prepareParts(const PartRequests& parts, const std::function<void()>& walkDone)
{
    std::vector<PartRequests::const_iterator> walks;
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (walkable(it->first.first, it->first.second))
            walks.push_back(it);
    std::vector<Found> found(walks.size());
    sideBySide(
        walks.size(),
        [&](std::size_t i) {
            const auto& [key, wanted] = *walks[i];
            // Parts answered before need no road.
            const Found* known = nullptr;
            if (const auto at = m_found.find(walkKey(key.first, key.second)); at != m_found.end())
                known = &at->second;
            std::set<QByteArray> missing;
            for (const QByteArray& part : wanted)
                if (!known || !known->find(part))
                    missing.insert(part);
            found[i] = walkTowards(key.first, key.second, missing);
        },
        walkDone);
    for (std::size_t i = 0; i < walks.size(); ++i) {
        Found& known = m_found[walkKey(walks[i]->first.first, walks[i]->first.second)];
        if (known.choices.empty()) {
            known = std::move(found[i]);
            continue;
        }
        for (auto at = found[i].byPart.cbegin(); at != found[i].byPart.cend(); ++at)
            known.add(at.key(), std::move(found[i].choices[at.value()]));
    }
}

bool ChoiceIndex::knows(int languageSequence, int confessionIndex, QByteArrayView part) const
{
    const auto at = m_found.find(walkKey(languageSequence, confessionIndex));
    return walkable(languageSequence, confessionIndex) && at != m_found.end() && at->second.find(part.toByteArray());
}

void ChoiceIndex::prepare(const WalkRequests& walks, const std::function<void()>& walkDone)
{
    std::vector<WalkRequests::const_iterator> missing;
    for (auto it = walks.begin(); it != walks.end(); ++it) {
        const auto [sequence, confession] = it->first;
        if (walkable(sequence, confession) && !m_walks.count(walkKey(sequence, confession)))
            missing.push_back(it);
    }
    std::vector<std::unique_ptr<Walk>> built(missing.size());
    sideBySide(
        missing.size(),
        [&](std::size_t i) {
            built[i] = buildWalk(missing[i]->first.first, missing[i]->first.second, &missing[i]->second);
        },
        walkDone);
    for (std::size_t i = 0; i < missing.size(); ++i)
        m_walks[walkKey(missing[i]->first.first, missing[i]->first.second)] = std::move(built[i]);
}

std::unique_ptr<ChoiceIndex::Walk> ChoiceIndex::buildWalk(
    int languageSequence, int confessionIndex, const std::set<QByteArray>* wanted)
{
    auto built = std::make_unique<Walk>();
    Walk& w = *built;
    w.sequence = languageSequence;
    if (wanted) {
        w.partial = true;
        w.wanted = QSet<QByteArray>(wanted->begin(), wanted->end());
    }

    PersonalData personal;
    personal.confessionIndex = confessionIndex;
    personal.sexIndex = 0; // the catalogue does not depend on it
    // The row walk: each complete choice derived from the state before its last step, without the page's
    // texts; a stuck state (no group open, the choice not complete) is left out, as no pupil can save it.
    ChoiceRowVisitor visitor;
    visitor.onStuck = [](const PupilRecord&, const ChoicePath&) {};
    // Once the three advanced subjects are confirmed, the combination number is known for them; the choices
    // below are walked only for the advanced subjects some line holds.
    if (wanted) {
        visitor.onOffer = [&](const PupilRecord& r, const CourseChoicePage&, const ChoicePath& path, int) {
            if (path.length != 3 || r.AdvancedSubjects[3] == 0)
                return true;
            const QByteArray codes = advancedSubjectCode(r.advanced(1).Name) + advancedSubjectCode(r.advanced(2).Name)
                + advancedSubjectCode(r.advanced(3).Name);
            w.combinationByAdvanced.try_emplace(hashOf(codes), r.CombinationNumber);
            return w.wanted.contains(codes);
        };
    }
    visitor.onRow = [&](const PupilRecord& r, const ChoicePath&) {
        if (w.choices.empty()) {
            w.table = r.SubjectTable;
            w.confessionText = r.ConfessionText;
        }
        Walk::Choice c {};
        for (std::size_t p = 0; p < 4; ++p)
            c.advanced[p] = r.AdvancedSubjects[p];
        for (std::size_t p = 0; p < 10; ++p)
            c.basic[p] = r.BasicSubjects[p];
        c.combination = r.CombinationNumber;
        c.hours = std::int16_t(r.WeeklyHours);
        c.hours12 = std::int16_t(r.WeeklyHours12);
        const std::array<QString, 4> orals { OralExamText(r, r.OralExamNw4Set), OralExamText(r, r.OralExamNw5Set),
            OralExamText(r, r.OralExamSp4Set), OralExamText(r, r.OralExamSp5Set) };
        c.oral = { w.oralId(orals[0]), w.oralId(orals[1]), w.oralId(orals[2]), w.oralId(orals[3]) };
        const QByteArray part = choicePart(r, orals);
        const Sections s = sectionsOf(part);
        w.byPart.emplace_back(hashOf(part), std::uint32_t(w.choices.size()));
        w.combinationByAdvanced.try_emplace(
            hashOf(QByteArrayView(part).sliced(s.advanced, s.basic - s.advanced)), r.CombinationNumber);
        w.subjectsBeforeOrals.push_back(hashOf(QByteArrayView(part).first(s.orals)));
        w.choices.push_back(c);
    };
    WalkChoiceRows(languageSequence, personal, visitor);
    std::sort(w.byPart.begin(), w.byPart.end());
    std::sort(w.subjectsBeforeOrals.begin(), w.subjectsBeforeOrals.end());
    w.subjectsBeforeOrals.erase(
        std::unique(w.subjectsBeforeOrals.begin(), w.subjectsBeforeOrals.end()), w.subjectsBeforeOrals.end());

    // The names behind the codes, by the writer's own tables, for the reasons.
    PupilRecord probe;
    probe.SubjectTable = w.table;
    for (int i = 1; i < SubjectTableSize; ++i) {
        const QString& name = w.table[std::size_t(i)].Name;
        if (name.isEmpty())
            continue;
        for (const QByteArray& code : { advancedSubjectCode(name), basicSubjectCode(name, languageSequence),
                 additionalSubjectCode(name, languageSequence) })
            if (code.size() > 1 && code != "#??")
                w.names.insert(code.mid(1), name);
    }
    w.names.insert("bkP", QStringLiteral("Bildende Kunst (Jgst. 12)"));
    w.names.insert("muP", QStringLiteral("Musik (Jgst. 12)"));
    return built;
}

ChoiceIndex::Result ChoiceIndex::check(int languageSequence, int confessionIndex, QByteArrayView part)
{
    const auto fail = [](const QString& reason) { return Result { std::nullopt, reason }; };
    if (!careerRow(LanguageSequences, languageSequence))
        return fail(QStringLiteral("Die Sprachenfolge fehlt oder ist unbekannt."));
    if (confessionIndex < 0 || confessionIndex >= int(ConfessionCodes.size()))
        return fail(QStringLiteral("Die Konfession fehlt."));
    // A part without its sections is written by no choice; that needs no walk.
    if (part.isEmpty() || part[0] != '#')
        return fail(QStringLiteral("Die Kombinationsnummer fehlt."));
    const qsizetype numberEnd = part.indexOf('#', 1) < 0 ? part.size() : part.indexOf('#', 1);
    const QByteArrayView number = part.sliced(1, numberEnd - 1);
    bool numeric = !number.isEmpty() && number.size() <= 6;
    for (const char c : number)
        numeric = numeric && c >= '0' && c <= '9';
    if (!numeric)
        return fail(QStringLiteral("Die Kombinationsnummer %1 ist keine Zahl.").arg(shown(number)));
    const Sections s = sectionsOf(part);
    if (!s.complete)
        return fail(QStringLiteral("Die Zeile ist unvollständig: Fächer oder Listen der mündlichen Prüfungsfächer "
                                   "fehlen."));
    if (const auto known = m_found.find(walkKey(languageSequence, confessionIndex)); known != m_found.end())
        if (const CheckedChoice* choice = known->second.find(part.toByteArray()))
            return { *choice, {} };
    const QByteArrayView advancedCodes = part.sliced(s.advanced, s.basic - s.advanced);
    Walk& w = walk(languageSequence, confessionIndex, advancedCodes);

    const std::size_t partHash = hashOf(part);
    for (auto it = std::lower_bound(w.byPart.begin(), w.byPart.end(), std::pair { partHash, std::uint32_t(0) });
         it != w.byPart.end() && it->first == partHash; ++it) {
        const Walk::Choice& c = w.choices[it->second];
        PupilRecord r = w.record(c);
        if (choicePart(r) != part)
            continue;
        r.WeeklyHours = c.hours;
        r.WeeklyHours12 = c.hours12;
        return { checkedChoice(r, { r.OralExamNw4, r.OralExamNw5, r.OralExamSp4, r.OralExamSp5 }, w.confessionText),
            {} };
    }

    // No choice writes this part: say which section is the first that no choice has.
    const QStringList advanced = codeNames(w.names, advancedCodes);
    const QString sequenceText
        = careerText(LanguageSequences, languageSequence, &LanguageSequenceRow::record).trimmed();
    const auto combination = w.combinationByAdvanced.find(hashOf(advancedCodes));
    if (combination == w.combinationByAdvanced.end())
        return fail(QStringLiteral("Die Leistungsfächer %1 sind mit der Sprachenfolge %2 und der Konfession „%3“ "
                                   "nicht wählbar.")
                        .arg(nameList(advanced), sequenceText, w.confessionText));
    if (number.toInt() != combination->second)
        return fail(QStringLiteral("Kombinationsnummer %1 passt nicht zu den Leistungsfächern %2 (richtig wäre %3).")
                        .arg(QString::fromLatin1(number))
                        .arg(nameList(advanced))
                        .arg(combination->second));
    if (!std::binary_search(w.subjectsBeforeOrals.begin(), w.subjectsBeforeOrals.end(), hashOf(part.first(s.orals)))) {
        const QStringList basic = codeNames(w.names, part.sliced(s.basic, s.orals - s.basic));
        return fail(QStringLiteral("Die Grundfächer %1 sind zu den Leistungsfächern %2 so nicht wählbar.")
                        .arg(nameList(basic), nameList(advanced)));
    }
    return fail(QStringLiteral("Die Listen der mündlichen Prüfungsfächer passen nicht zu den gewählten Fächern."));
}

QByteArray advancedCodes(QByteArrayView part)
{
    const Sections s = sectionsOf(part);
    if (!s.complete)
        return {};
    return part.sliced(s.advanced, s.basic - s.advanced).toByteArray();
}

CheckedLine checkRecordLine(QByteArrayView line, ChoiceIndex& index)
{
    LineReading reading = readRecordLine(line);
    if (!reading.fields)
        return { std::nullopt, std::nullopt, reading.problem };
    ChoiceIndex::Result result
        = index.check(reading.fields->languageSequence, reading.fields->confessionIndex, reading.fields->choicePart);
    if (!result.choice)
        return { std::move(reading.fields), std::nullopt, result.problem };
    return { std::move(reading.fields), std::move(result.choice), {} };
}

} // namespace fw
