#pragma once
// The collection file as the coordinator sees it: every line read and checked, the same pupil saved more
// than once resolved to the latest saving, and the views of the pupils that count (courses, combinations,
// pupils, problems) as tables that the window shows and the exports write alike.
#include "output/recordreader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace fw::evaluation {

// A line that was read and whose choice some road through the course-choice page produces.
struct PupilLine {
    int line = 0; // 1-based line number in the file
    RecordFields fields;
    CheckedChoice choice;
    int replacedBy = 0; // the line of a later saving of the same pupil; 0 when this line counts
};

struct ProblemLine {
    int line = 0;
    QString reason;
};

struct Collection {
    std::vector<PupilLine> pupils; // the good lines in file order, counted or replaced
    std::vector<ProblemLine> problems; // lines that cannot be read or checked, and replaced lines, by line
    int lines = 0; // lines that are not empty
    int problemLines = 0; // lines that cannot be read or checked
    int replacedLines = 0;
    int countedPupils() const { return int(pupils.size()) - replacedLines; }
};

// Called now and then with the share done so far (done of total); returning false stops the reading, and
// the result is then incomplete. Called from other threads too while the walks are indexed.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Reads and checks every line of a collection file's contents. Lines end at LF, with or without the CR
// before it; a line that is empty or holds blanks only is passed over.
Collection evaluate(const QByteArray& bytes, const Progress& progress = {});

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
