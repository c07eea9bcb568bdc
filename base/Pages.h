#pragma once
// The five pages of the wizard as every page reaches the others: program-wide objects, created once at
// start-up in their order (by app/) and kept until the program ends. The pupil record lives here too;
// both are defined in base/Pages.cpp.
// Pages read each other's controls only through this header, so none of them depends on the wiring above.
#include "base/PupilRecord.h"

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

// The personal-data page's values, and the start page's two hidden settings, as the other pages read them
// (defined by the page that holds them: pages/Unit2.cpp and app/Unit1.cpp).
PersonalData personalData();
RunSettings runSettings();

} // namespace fw
