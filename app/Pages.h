#pragma once
// Creating and destroying the five pages: the wiring of the wizard, above every page.
#include "base/Pages.h"

namespace fw {

// Creates the five pages in order (the first one is the main window and the only one shown).
void createPages();
// Destroys the pages and resets the pupil record; for tests and tools that run several pupils.
void destroyPages();

} // namespace fw
