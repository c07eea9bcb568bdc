#pragma once
// The two assignments inside the planner and its bounds: a pupil's choices (rows) into bands (columns).
//
// Maximum matching (Kuhn's method): as many rows as can be, each to a column of its own; what the quick
// placement of a pupil and the bounds on bands use. Minimum-cost assignment (the Hungarian method): every row
// to a column of its own at the least total cost; what the exact placement of a pupil uses.
#include <cstdint>
#include <vector>

namespace fw::planning::detail {

// Kuhn's method by augmenting paths, with its scratch kept between calls (the planner matches a pupil at
// every step). Neither method has a cap on rows or columns.
class Matching {
public:
    // Row i may take the columns column[start[i]] .. column[start[i + 1] - 1], tried in that order: a row keeps
    // an earlier column of its list wherever that costs no other row its match. Fills taken[0 .. rows - 1]
    // with the index into `column` of each row's edge (-1: not matched) and returns how many rows are matched.
    // Columns count from 0 to columns - 1.
    int match(int rows, const int* start, const int* column, int columns, int* taken);
    // The rows matched when row i may take the columns set in columnsOfRow[i] (columns < 64).
    int matchMasks(const std::vector<uint64_t>& columnsOfRow, int columns);

private:
    bool augment(int row);

    const int* m_start = nullptr;
    const int* m_column = nullptr;
    int* m_taken = nullptr;
    std::vector<int> m_owner; // per column the row that holds it, -1: none
    std::vector<char> m_seen; // per column: visited by the current search for a path
    std::vector<int> m_maskStart, m_maskColumn, m_maskTaken;
};

// `cost` is row after row, `columns` cells each, rows <= columns; costs must be at most 2^56 so that sums
// stay exact. Returns per row the column it takes.
std::vector<int> minimumCostAssignment(const std::vector<long long>& cost, int rows, int columns);

} // namespace fw::planning::detail
