// A build without a SAT solver: the planner proves impossibility by its bounds alone.
#include "planning/search.h"

namespace fw::planning::detail {

struct Prover::Impl { };

Prover::Prover(const Problem&, const Compiled&, const StopSignal&)
    : m_impl(nullptr)
{
}
Prover::~Prover() = default;
Prover::Answer Prover::solve(int)
{
    return Answer::Unknown;
}
std::vector<int> Prover::bands() const
{
    return {};
}
bool Prover::available()
{
    return false;
}

} // namespace fw::planning::detail
