#include "base/Pages.h"

// The program-wide pages and the pupil record. They are defined here, beside their declarations, so that
// a page or a test links them without the wiring in app/ that creates the pages.
TForm1* Form1 = nullptr;
Tform2* form2 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm7* Form7 = nullptr;

namespace fw {

PupilRecord Pupil;

} // namespace fw
