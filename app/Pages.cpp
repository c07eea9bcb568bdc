#include "app/Pages.h"

#include "app/Unit1.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "pages/Unit4.h"

TForm1* Form1 = nullptr;
Tform2* form2 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm7* Form7 = nullptr;

namespace fw {

PupilRecord Pupil;

void createPages()
{
    Pupil = PupilRecord {};
    Form1 = new TForm1;
    form2 = new Tform2;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form7 = new TForm7;
}

void destroyPages()
{
    delete Form7;
    delete Form5;
    delete Form4;
    delete form2;
    delete Form1;
    Form1 = nullptr;
    form2 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form7 = nullptr;
    Pupil = PupilRecord {};
}

PersonalData personalData()
{
    return form2->personalData();
}

RunSettings runSettings()
{
    return Form1->runSettings();
}

} // namespace fw
