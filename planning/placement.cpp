#include "planning/model.h"

#include "planning/search.h"

namespace fw::planning {

Plan placePupils(const Problem& problem, const std::vector<int>& bandOfCourse)
{
    detail::Compiled compiled;
    QString error;
    if (!detail::compile(problem, compiled, error) || int(bandOfCourse.size()) != compiled.courses)
        return {};
    for (int band : bandOfCourse)
        if (band < 0 || band >= compiled.bands)
            return {};
    detail::Engine engine(problem, compiled, 1);
    engine.start(bandOfCourse);
    engine.polish();
    return engine.currentPlan();
}

} // namespace fw::planning
