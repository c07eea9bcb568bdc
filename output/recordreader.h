#pragma once
// Reading a data record line back, and checking it against the course choice.
//
// The reader is the writer (record.h) run backwards: the personal items come from their fixed byte
// columns, the school career from the same code tables, and the part from the combination number to the
// last oral-exam list is checked by producing it: ChoiceIndex walks the complete choices of the pupil's
// language sequence and confession, writes that part for each one with the writer itself, and looks the
// line's part up among them. A line passes only when some road through the course-choice page writes
// exactly its bytes; the matching choice then gives the subjects by name. The lines' own parts steer the
// walk (prepareParts), so that only the roads towards them are taken; a part that no road writes is looked
// up in an index of the choices with its advanced subjects, which also tells why it fits none.
#include "base/PupilRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace fw {

// What a line holds before the course choice is checked. Codes as in the pupil record: 0 (or -1 for the
// two groups) means the line holds none.
struct RecordFields {
    QString date; // as written, in the regional short-date format
    QString time; // as written, in the regional long-time format
    QDateTime moment; // date and time read, as UTC; invalid when the texts are in no format known here
    std::array<QString, 11> rows {}; // personal items 1..10 without the blanks the padding added
    int confessionIndex = -1;
    int sexIndex = -1;
    int schoolInClass10 = 0;
    int repeatedYear = 0;
    int currentClass = 0;
    int languageSequence = 0;
    QByteArray choicePart; // "#" and the combination number up to the end of the line
};

// One line read: the fields, or the German reason why the line cannot be read.
struct LineReading {
    std::optional<RecordFields> fields;
    QString problem;
};

// Reads one line (without its line end; a CR before it is already gone).
LineReading readRecordLine(QByteArrayView line);

// The complete choice that a line's choice part names.
struct CheckedChoice {
    std::array<QString, 4> advanced; // positions 1..3
    std::array<QString, 10> basic; // positions 1..9 as the course choice fills them, "" for none
    QString artsInYearTwelve; // "" for none
    QString additional; // "" for none
    int combinationNumber = 0;
    int weeklyHours = 0;
    int weeklyHours12 = 0;
    std::array<QString, 4> oralExams; // NW4, NW5, SP4, SP5
    QString confessionText; // as the course choice names the confession
};

// Every complete choice, indexed by the choice part the writer makes of it, built once per language
// sequence and confession when a line first asks for it. Not safe to share between threads.
class ChoiceIndex {
public:
    ChoiceIndex();
    ~ChoiceIndex();
    ChoiceIndex(const ChoiceIndex&) = delete;
    ChoiceIndex& operator=(const ChoiceIndex&) = delete;

    // The choice whose part is exactly `part`; otherwise a German reason naming what does not fit.
    struct Result {
        std::optional<CheckedChoice> choice;
        QString problem;
    };
    Result check(int languageSequence, int confessionIndex, QByteArrayView part);

    // Indexes the given (sequence, confession) walks that are not indexed yet, side by side on the
    // machine's cores, each for the choices with the given advanced subjects only (their codes as a part
    // holds them, see advancedCodes); a later check of other advanced subjects makes that walk again in
    // full. `walkDone` is called (from any of those threads, one call at a time) after each walk.
    using WalkRequests = std::map<std::pair<int, int>, std::set<QByteArray>>;
    void prepare(const WalkRequests& walks, const std::function<void()>& walkDone = {});

    // Walks the given (sequence, confession) pairs side by side, each only along the roads that can still
    // lead to one of the given choice parts, and keeps the choices that write one of them exactly; check()
    // then answers those parts without the index. The work grows with the lines asked about, not with
    // every possible choice. A part that no road writes is left to the index (prepare), which names the
    // reason. `walkDone` as for prepare.
    using PartRequests = std::map<std::pair<int, int>, std::set<QByteArray>>;
    void prepareParts(const PartRequests& parts, const std::function<void()>& walkDone = {});
    // Whether check() answers this part from the choices prepareParts kept.
    bool knows(int languageSequence, int confessionIndex, QByteArrayView part) const;

    // How many (sequence, confession) walks have been indexed so far.
    int walksIndexed() const;

    struct Walk;
    // The choices prepareParts kept, by walk: each choice once in a vector, found by its part through a
    // small hash of positions (a hash holding the choices themselves moved them on every growth).
    struct Found {
        QHash<QByteArray, std::uint32_t> byPart;
        std::vector<CheckedChoice> choices;
        const CheckedChoice* find(const QByteArray& part) const;
        void add(const QByteArray& part, CheckedChoice choice);
    };

private:
    Walk& walk(int languageSequence, int confessionIndex, QByteArrayView advancedCodes);
    static std::unique_ptr<Walk> buildWalk(
        int languageSequence, int confessionIndex, const std::set<QByteArray>* wanted);
    std::map<int, std::unique_ptr<Walk>> m_walks;
    std::map<int, Found> m_found;
};

// The three advanced subjects' codes of a choice part ("#DE#MA#BI"); empty when the part is too short to
// hold them and its oral-exam lists.
QByteArray advancedCodes(QByteArrayView part);

// Reads and checks one line: a problem when the line cannot be read, when its choice part is written by
// no complete choice, or when it holds no language sequence or confession to check it against.
struct CheckedLine {
    std::optional<RecordFields> fields;
    std::optional<CheckedChoice> choice;
    QString problem; // empty when the line is good
};
CheckedLine checkRecordLine(QByteArrayView line, ChoiceIndex& index);

} // namespace fw
