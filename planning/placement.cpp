/*
 * Turns given course bands into a full plan with one engine; an invalid model, a wrong course
 * count or a band outside 0 to bands-1 gives an empty plan.
 */
#include "planning/model.h"

#include "planning/search.h"

namespace fw::planning {

Plan placePupils(const CompiledProblem& model, const std::vector<int>& bandOfCourse)
{
    const detail::Compiled& compiled = model.compiled();
    if (!model.valid() || int(bandOfCourse.size()) != compiled.courses)
        return {};
    for (int band : bandOfCourse)
        if (band < 0 || band >= compiled.bands)
            return {};
    detail::Engine engine(model.problem(), compiled, 1);
    engine.start(bandOfCourse);
    engine.polish();
    return engine.currentPlan();
}

} // namespace fw::planning
