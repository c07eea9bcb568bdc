#pragma once
// The exact assignment inside the planner: each of `rows` rows to its own column of `columns` (rows <=
// columns) at the least total cost. The planner places a pupil's choices (rows) into bands (columns) with it.
#include <vector>

namespace fw::planning::detail {

// `cost` is row after row, `columns` cells each; costs must be at most 2^56 so that sums stay exact. Returns
// per row the column it takes.
std::vector<int> minimumCostAssignment(const std::vector<long long>& cost, int rows, int columns);

} // namespace fw::planning::detail
