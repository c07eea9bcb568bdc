#pragma once
// The collection file as a feeder of the planning: every counted pupil's three advanced subjects (Kursart
// "LK"), seven basic subjects and additional voluntary subject (Kursart "GK"). The arts subject taken in
// year 12 only is not planned. Pupils are named "Name, Vorname (Geburtsdatum)".
#include "evaluation/collection.h"
#include "planning/model.h"

namespace fw::planning {

// The pupils and offers of the counted pupils, in file order; one course per offer until planned.
Problem problemFromCollection(const evaluation::Collection& collection);

} // namespace fw::planning
