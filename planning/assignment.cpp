/*
 * Gives rows columns of their own in two ways. match() adds one row at a time, and augment() moves
 * earlier rows to other columns when the new row needs theirs; matchMasks() turns bit masks into
 * the same edge lists first. These share the members of Matching, so one object serves one call at
 * a time, while minimumCostAssignment() keeps nothing between calls.
 */
#include "planning/assignment.h"

#include <algorithm>
#include <cstddef>

namespace fw::planning::detail {

int Matching::match(int rows, const int* start, const int* column, int columns, int* taken)
{
    m_start = start;
    m_column = column;
    m_taken = taken;
    m_owner.assign(std::size_t(columns), -1);
    m_seen.resize(std::size_t(columns));
    int matched = 0;
    for (int i = 0; i < rows; ++i) {
        taken[i] = -1;
        // The marks hold for one row's search only; old ones would hide columns from the next row.
        std::fill(m_seen.begin(), m_seen.end(), 0);
        matched += augment(i);
    }
    return matched;
}

// Example: row 0 may take columns 0 and 1, row 1 only column 0. Row 0 takes 0; for row 1 the
// search asks row 0 to move, which skips the marked column 0 and takes 1. Owners change only on
// success, so a failed search leaves the matching as it was.
bool Matching::augment(int row)
{
    for (int t = m_start[row]; t < m_start[row + 1]; ++t) {
        const int b = m_column[t];
        if (m_seen[std::size_t(b)])
            continue;
        // Marked before the recursion, which could otherwise come back to this column without end.
        m_seen[std::size_t(b)] = 1;
        const int holder = m_owner[std::size_t(b)];
        if (holder < 0 || augment(holder)) {
            m_owner[std::size_t(b)] = row;
            m_taken[row] = t;
            return true;
        }
    }
    return false;
}

int Matching::matchMasks(const std::vector<uint64_t>& columnsOfRow, int columns)
{
    // One start per row plus a final end: the masks 101 and 010 (binary) give starts 0, 2, 3 and
    // columns 0, 2, 1.
    m_maskStart.assign(1, 0);
    m_maskColumn.clear();
    for (uint64_t mask : columnsOfRow) {
        for (int b = 0; b < columns; ++b)
            if (mask >> b & 1)
                m_maskColumn.push_back(b);
        m_maskStart.push_back(int(m_maskColumn.size()));
    }
    m_maskTaken.resize(columnsOfRow.size());
    return match(int(columnsOfRow.size()), m_maskStart.data(), m_maskColumn.data(), columns, m_maskTaken.data());
}

// The Hungarian method with potentials, one row added at a time along a shortest augmenting path
// (O(rows^2 * columns)); rows and columns count from 1 inside, column 0 is the path's root.
std::vector<int> minimumCostAssignment(const std::vector<long long>& cost, int n, int m)
{
    constexpr long long Inf = 1LL << 62;
    const auto at = [&](int i, int j) { return cost[std::size_t(i - 1) * std::size_t(m) + std::size_t(j - 1)]; };
    std::vector<long long> u(std::size_t(n) + 1, 0), v(std::size_t(m) + 1, 0), minv(std::size_t(m) + 1);
    std::vector<int> owner(std::size_t(m) + 1, 0), way(std::size_t(m) + 1, 0);
    std::vector<char> used(std::size_t(m) + 1);
    for (int i = 1; i <= n; ++i) {
        owner[0] = i;
        int j0 = 0;
        std::fill(minv.begin(), minv.end(), Inf);
        std::fill(used.begin(), used.end(), 0);
        // Ends at a column without a row, which exists only while rows <= columns.
        do {
            used[std::size_t(j0)] = 1;
            const int i0 = owner[std::size_t(j0)];
            long long delta = Inf;
            int j1 = 0;
            for (int j = 1; j <= m; ++j)
                if (!used[std::size_t(j)]) {
                    const long long cur = at(i0, j) - u[std::size_t(i0)] - v[std::size_t(j)];
                    if (cur < minv[std::size_t(j)]) {
                        minv[std::size_t(j)] = cur;
                        way[std::size_t(j)] = j0;
                    }
                    if (minv[std::size_t(j)] < delta) {
                        delta = minv[std::size_t(j)];
                        j1 = j;
                    }
                }
            for (int j = 0; j <= m; ++j)
                if (used[std::size_t(j)]) {
                    // Raising the row's potential as its column's falls keeps assigned pairs at
                    // reduced cost 0.
                    u[std::size_t(owner[std::size_t(j)])] += delta;
                    v[std::size_t(j)] -= delta;
                } else {
                    minv[std::size_t(j)] -= delta;
                }
            j0 = j1;
        } while (owner[std::size_t(j0)] != 0);
        // Walks back to the root, each column taking over the row of the one before it; column 0
        // supplies the new row i.
        do {
            const int j1 = way[std::size_t(j0)];
            owner[std::size_t(j0)] = owner[std::size_t(j1)];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> column(std::size_t(n), -1);
    for (int j = 1; j <= m; ++j)
        if (owner[std::size_t(j)] > 0)
            column[std::size_t(owner[std::size_t(j)] - 1)] = j - 1;
    return column;
}

} // namespace fw::planning::detail
