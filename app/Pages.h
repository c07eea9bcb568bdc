#pragma once
// The five pages of the wizard, created once at start-up in their order and kept until the program
// ends; every page reaches the others through these program-wide objects. The pupil record lives
// here too.
#include "app/PupilRecord.h"

class TForm1;
class Tform2;
class TForm4;
class TForm5;
class TForm7;

extern TForm1* Form1;
extern Tform2* form2;
extern TForm4* Form4;
extern TForm5* Form5;
extern TForm7* Form7;

namespace fw {

extern PupilRecord Pupil;

// Creates the five pages in order (the first one is the main window and the only one shown).
void createPages();
// Destroys the pages and resets the pupil record; for tests and tools that run several pupils.
void destroyPages();

// The personal-data page's values, and the start page's two hidden settings, as the other pages read them.
PersonalData personalData();
RunSettings runSettings();

} // namespace fw
