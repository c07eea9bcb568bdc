#pragma once
// The figures of the Kursplanung tab as text: the state of the plan shown (none yet, running, optimal,
// open, unsolvable), each figure beside its bound, and the rules the plan breaks. A function of what it
// shows, so that what the coordinator reads is tested without a window.
#include "planning/planner.h"

#include <QString>

namespace fw::coordinator {

struct FiguresInput {
    const planning::CompiledProblem& model;
    const planning::Snapshot& result; // the plan shown (may be empty), its figures, bounds and verdict
    QString problemError; // why the problem cannot be planned as it stands; "" when it can
    bool running = false;
};

// Rich text for a QLabel.
QString figuresHtml(const FiguresInput& input);

} // namespace fw::coordinator
