#pragma once
// Creating and destroying the five pages: the wiring of the wizard, above every page.
#include "base/Pages.h"

namespace fw {

// Creates the five pages in order (the first one is the main window and the only one shown).
void createPages();
// Creates the start page only; the other four follow in order right after the start page's first frame
// has been painted, so that the pupil sees it sooner. Before any input is handled, and before the start
// page hands over, they exist: the first input event, or makeRemainingPages(), makes them at once.
void createStartPage();
// Makes the pages that createStartPage() left for later; does nothing when all five exist.
void makeRemainingPages();
// Destroys the pages and resets the pupil record; for tests and tools that run several pupils.
void destroyPages();

} // namespace fw
