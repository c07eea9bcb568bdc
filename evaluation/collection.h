#pragma once
// The collection file as the coordinator sees it: every line read and checked, the same pupil saved more
// than once resolved to the latest saving, and the views of the pupils that count (courses, combinations,
// pupils, problems) as tables that the window shows and the exports write alike.
#include "output/recordreader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace fw::evaluation {

// A line that was read and whose choice some road through the course-choice page produces.
struct PupilLine {
    int line = 0; // 1-based line number in the file
    RecordFields fields;
    CheckedChoice choice;
    int replacedBy = 0; // the line of a later saving of the same pupil; 0 when this line counts
    QByteArray fingerprint; // of the record's bytes, which a decision names the line by
    std::size_t choiceHash = 0; // of the choice part, to tell savings with a different choice apart
};

struct ProblemLine {
    enum class Kind {
        Unreadable, // the line cannot be read or checked
        Fragment, // a cut record before a record that counts
        Replaced, // a later saving of the same pupil with the same choice counts
        Conflict, // the same pupil saved with different choices or dates: a person decides
    };
    int line = 0;
    QString reason;
    Kind kind = Kind::Unreadable;
};

// The text of a pupil saved more than once with different choices, or with dates against the order of
// the lines, until a person has decided which line counts.
inline constexpr const char* ConflictText
    = "mehrfach gespeichert mit verschiedener Wahl: bitte mit dem unterschriebenen Blatt klären";

// The coordinator's decision for one pupil saved more than once: the line that counts, among exactly the
// lines the pupil had when it was decided (a further saving opens the question again). Lines are named by
// their fingerprints, so that a decision holds whatever line numbers they come to have.
struct Decision {
    QByteArray chosen;
    std::vector<QByteArray> lines;
    QString pupil; // name, first name, birth date, for whoever reads the file
};
using Decisions = std::vector<Decision>;

struct Collection {
    // At most this many problems are listed with their line numbers (conflicts always are); the rest are
    // counted in unlistedProblems, so that no file, whatever its size, fills the memory with them.
    static constexpr int MaxListedProblems = 5000;

    std::vector<PupilLine> pupils; // the good lines in file order, counted or replaced
    std::vector<ProblemLine> problems; // by line: lines that cannot be read or checked, replaced lines, conflicts
    int unlistedProblems = 0;
    int lines = 0; // lines that are not empty
    int problemLines = 0; // lines that cannot be read or checked, and fragments before a counted record
    int replacedLines = 0;
    int conflictLines = 0; // lines of pupils saved with different choices, not yet decided
    bool complete = true; // false when the reading was stopped
    int countedPupils() const { return int(pupils.size()) - replacedLines; }
};

// Called now and then with the share done so far (done of total); returning false stops the reading, and
// the result is then incomplete. Called from other threads too while the walks are indexed.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Gives the next bytes of a file: their count, 0 at its end, -1 on an error.
using ReadMore = std::function<qint64(char* data, qint64 size)>;

// Reads and checks every line of a collection file, piece by piece: what is kept is the pupils that were
// read and a bounded list of problems, never the file itself. Lines end at LF, with or without the CR
// before it; a line that is empty or holds blanks only is passed over; a last line without its line end
// is incomplete. `total` is the file's size, for the progress.
Collection evaluate(const ReadMore& read, qint64 total, const Progress& progress = {}, const Decisions& decisions = {});
Collection evaluate(const QByteArray& bytes, const Progress& progress = {}, const Decisions& decisions = {});

// Reads the file at `path` under the writers' lock (regular files only) and evaluates it; the German
// message when it cannot be read.
struct FileEvaluation {
    std::optional<Collection> collection;
    QString error;
};
FileEvaluation evaluateFile(const QString& path, const Progress& progress = {}, const Decisions& decisions = {});

// The decisions file: one decision a line. Reading a file that is not there gives none.
QString readDecisions(const QString& path, Decisions& decisions);
QByteArray decisionsBytes(const Decisions& decisions);
// The decision that `chosen` counts among the lines of the pupil of collection.pupils[chosen], replacing
// any earlier decision for the pupil.
void decide(Decisions& decisions, const Collection& collection, int chosen);
// The indices in collection.pupils of the lines of the pupil that the line `line` belongs to.
std::vector<int> linesOfPupil(const Collection& collection, int line);

// One cell of a view. A count carries the pupils behind it (indices into Collection::pupils).
struct Cell {
    QString text;
    bool isNumber = false;
    bool isCount = false;
    std::vector<int> pupils;
};

struct Table {
    QString name; // the export's file name without extension, e.g. "kurse"
    QString title; // German, for the window's tab and the report
    QStringList header;
    std::vector<std::vector<Cell>> rows;
};

// Which pupils a view counts: all counted pupils, or those of one class (its code 1..5).
struct Filter {
    int currentClass = 0; // 0: every class
};

// The views. Every subject name that any catalogue holds has a row in the courses, in catalogue order.
Table coursesTable(const Collection& collection, Filter filter = {});
Table pupilsTable(const Collection& collection, Filter filter = {});
Table pupilsTable(const Collection& collection, const std::vector<int>& pupils); // these pupils, in this order
Table triplesTable(const Collection& collection, Filter filter = {});
Table combinationNumbersTable(const Collection& collection, Filter filter = {});
Table pairsTable(const Collection& collection, Filter filter = {});
Table problemsTable(const Collection& collection);

// Every view, in the order of the exports.
std::vector<Table> allTables(const Collection& collection, Filter filter = {});

// Texts for the school-career codes as the record holds them ("10a", "F, E, X, X"), "" for none.
QString classText(int currentClass);
QString languageSequenceText(int languageSequence);

} // namespace fw::evaluation
