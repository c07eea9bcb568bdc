#include "planning/assignment.h"

#include <algorithm>
#include <cstddef>

namespace fw::planning::detail {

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
                    u[std::size_t(owner[std::size_t(j)])] += delta;
                    v[std::size_t(j)] -= delta;
                } else {
                    minv[std::size_t(j)] -= delta;
                }
            j0 = j1;
        } while (owner[std::size_t(j0)] != 0);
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
