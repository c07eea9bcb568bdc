// The shell: the screen-scaling rule, the start page, the page sequence.
#include "app/Pages.h"
#include "app/Unit1.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "pages/Unit4.h"
#include "platform/Controls.h"
#include "platform/Handler.h"
#include "platform/Overrides.h"
#include "platform/Platform.h"
#include "platform/ValueListEditor.h"
#include "ui_Unit1.h"
#include "ui_Unit2.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    const char* name;
    QSize outer, inner, screen, expected;
};

class ScaledOuterSize : public ::testing::TestWithParam<ScaleCase> { };

TEST_P(ScaledOuterSize, FollowsTheRule)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(fw::platform::scaledOuterSize(c.outer, c.inner, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledOuterSize,
    ::testing::Values(
        // 566 * 1024 div 768 + 34 = 788, then 792 * 1280 div 1024 + 8 = 998.
        ScaleCase { "WorkedExample", { 800, 600 }, { 792, 566 }, { 1280, 1024 }, { 998, 788 } },
        ScaleCase { "LowScreenChangesOnlyTheHeight", { 800, 600 }, { 792, 566 }, { 1024, 600 }, { 800, 476 } },
        // 792 * 800 div 1024 = 618 (618.75 truncated), plus the frame of 8.
        ScaleCase { "NarrowScreenTruncates", { 800, 600 }, { 792, 566 }, { 800, 768 }, { 626, 600 } },
        ScaleCase { "FramelessPage", { 1024, 768 }, { 1024, 768 }, { 1280, 1024 }, { 1280, 1024 } }),
    [](const auto& info) { return std::string(info.param.name); });

class Shell : public ::testing::Test {
protected:
    void TearDown() override { fw::destroyPages(); }
    void create(QSize screen)
    {
        overrides.screenSize(screen);
        fw::createPages();
    }
    fw::platform::Overrides overrides;
};

TEST_F(Shell, StartPageTextsAndHiddenSettings)
{
    create({ 1024, 768 });
    Ui::TForm1* ui = Form1->ui();
    EXPECT_EQ(Form1->windowTitle(), "Fächerwahl1");
    EXPECT_EQ(ui->Label1->text(), "Fächerwahl zur MSS ");
    EXPECT_EQ(ui->Label2->text(), "am Talbrunn-Gymnasium in Kelm");
    const QStringList lines = fw::platform::memoLines(ui->Memo1);
    EXPECT_EQ(lines,
        QStringList({ "Zwei Hinweise:",
            "1. Das Programm enthält bei der Fächerwahl einge Einschränkungen, die speziell für das TBG gelten.",
            "2. Trotz intensiver Tests kann es (wie jedes andere Programm) Fehler enthalten. Gültig sind ",
            "die in der \"Landesverordnung über die gymnasiale Oberstufe\" genannten Fächerkombinationen. ", "" }));
    EXPECT_TRUE(ui->RadioGroup1->isHidden());
    EXPECT_TRUE(ui->RadioGroup2->isHidden());
    EXPECT_EQ(ui->RadioGroup1->items(), QStringList({ "nein", "in C:\\daten.agn", "in H:\\daten.agn" }));
    EXPECT_EQ(ui->RadioGroup2->items(), QStringList({ "nein", "1 Blatt", "3 Blatt (Fächerwahl 10)" }));
    EXPECT_EQ(fw::runSettings().save, 2);
    EXPECT_EQ(fw::runSettings().print, 2);
    EXPECT_EQ(ui->Button2->palette().color(QPalette::ButtonText), QColor(Qt::red));
}

TEST_F(Shell, ReferenceScreenKeepsEverySize)
{
    create({ 1024, 768 });
    EXPECT_TRUE(Form1->isScaled());
    EXPECT_EQ(Form1->ui()->Label1->geometry(), QRect(0, 70, 1024, 70));
    EXPECT_EQ(Form1->ui()->Label1->font().pixelSize(), 49);
    EXPECT_EQ(Form1->ui()->Button2->geometry(), QRect(752, 560, 160, 41));
}

TEST_F(Shell, LargerScreenScalesControlsByTheWidthRatio)
{
    create({ 1280, 1024 });
    // 1280 / 1024 = 1.25 on both axes, not 1024 / 768.
    EXPECT_EQ(Form1->ui()->Label1->geometry(), QRect(0, 87, 1280, 87));
    EXPECT_EQ(Form1->ui()->Label1->font().pixelSize(), 61);
    EXPECT_EQ(Form1->ui()->Button2->geometry(), QRect(940, 700, 200, 51));
    EXPECT_EQ(form2->ui()->RadioGroup2->font().pixelSize(), 20);
}

// The personal-data grid has a font that sets only bold and sizes of its own inside: on a narrow screen
// the ten keys and their values must still all be in view, and on a wide one the font must not grow twice.
TEST_F(Shell, GridScalesOnceAndKeepsEveryKeyInView)
{
    for (const QSize screen : { QSize(800, 768), QSize(1280, 1024) }) {
        SCOPED_TRACE(screen.width());
        create(screen);
        fw::ValueListEditor* grid = form2->ui()->ValueListEditor1;
        EXPECT_EQ(grid->font().pixelSize(), form2->font().pixelSize());
        EXPECT_TRUE(grid->font().bold());
        const int frame = 2 * grid->frameWidth();
        int width = frame;
        for (int column = 0; column < grid->columnCount(); ++column)
            width += grid->columnWidth(column);
        int height = frame + grid->horizontalHeader()->maximumHeight();
        for (int row = 0; row < grid->rowCount(); ++row)
            height += grid->rowHeight(row);
        EXPECT_EQ(grid->rowCount(), 10);
        EXPECT_LE(width, grid->width());
        EXPECT_LE(height, grid->height());
        // Still in the proportions of the reference screen, not merely squeezed in.
        EXPECT_NEAR(grid->columnWidth(0), 500 * screen.width() / 1024, 1);
        EXPECT_NEAR(grid->rowHeight(0), 25 * screen.width() / 1024, 1);
        TearDown();
    }
}

TEST_F(Shell, ScreenWiderThanFourToThreeScalesControlsByTheHeightRatio)
{
    // 600 / 768: at the width ratio of 1 "Seite vor" (560 + 41) would lie below the page.
    create({ 1024, 600 });
    EXPECT_EQ(Form1->ui()->Button2->geometry(), QRect(587, 437, 125, 32));
    EXPECT_EQ(Form1->ui()->Label1->font().pixelSize(), 38);
}

// Whatever the screen, every control of every page lies inside its page, which fills the screen.
TEST_F(Shell, EveryControlOfEveryPageIsInView)
{
    for (const QSize screen : { QSize(1024, 768), QSize(1280, 1024), QSize(800, 768), QSize(1024, 600),
             QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080) }) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        create(screen);
        for (fw::Page* page : std::initializer_list<fw::Page*> { Form1, form2, Form4, Form5, Form7 }) {
            page->applyScreenScaling();
            EXPECT_LE(page->frameGeometry().height(), screen.height()) << page->objectName().toStdString();
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control->isWindow())
                    continue;
                EXPECT_TRUE(page->rect().contains(control->geometry()))
                    << page->objectName().toStdString() << "." << control->objectName().toStdString() << " at "
                    << control->geometry().x() << "," << control->geometry().y() << " " << control->geometry().width()
                    << "x" << control->geometry().height() << " in " << page->width() << "x" << page->height();
            }
        }
        TearDown();
    }
}

TEST_F(Shell, SeiteVorHandsOverToThePersonalDataPage)
{
    create({ 1024, 768 });
    Form1->showPage();
    Form1->ui()->Button2->click();
    EXPECT_TRUE(Form1->isHidden());
    EXPECT_TRUE(form2->isVisible());
    // Only the heading and "Geschlecht" are shown at first.
    EXPECT_FALSE(form2->ui()->RadioGroup2->isHidden());
    EXPECT_TRUE(form2->ui()->RadioGroup1->isHidden());
    EXPECT_TRUE(form2->ui()->ValueListEditor1->isHidden());
    EXPECT_TRUE(form2->ui()->Button2->isHidden());
}

TEST_F(Shell, EndeAndClosingAnyPageEndTheProgram)
{
    create({ 1024, 768 });
    int ends = 0;
    overrides.endProgram([&] { ++ends; });
    Form1->showPage();
    Form1->ui()->Button1->click();
    EXPECT_EQ(ends, 1);
    form2->showPage();
    form2->close();
    EXPECT_EQ(ends, 2);
}

// A handler's error stays inside its slot: the general error report shows it, and the other handlers of
// the same signal still run, as the program goes on.
struct HandlerCase {
    const char* name;
    std::function<void()> handler;
    QStringList reports;
};

class HandlerErrors : public ::testing::TestWithParam<HandlerCase> { };

TEST_P(HandlerErrors, GoToTheErrorReportInsideTheSlot)
{
    const HandlerCase& c = GetParam();
    QStringList reports;
    int halts = 0;
    fw::platform::Overrides overrides;
    overrides.errorReport([&](const QString& text) { reports << text; });
    overrides.halt([&] { ++halts; });
    QPushButton button;
    int laterHandlers = 0;
    fw::platform::connectHandler(&button, &QPushButton::clicked, &button, c.handler);
    fw::platform::connectHandler(&button, &QPushButton::clicked, &button, [&] { ++laterHandlers; });
    button.click();
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(laterHandlers, 1);
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerErrors,
    ::testing::Values(HandlerCase { "UserError", [] { throw std::runtime_error("Der Drucker ist aus."); },
                          { QStringLiteral("Der Drucker ist aus.") } },
        HandlerCase { "UnknownError", [] { throw 42; }, { QStringLiteral("Unbekannter Fehler") } },
        // A replaced halt ends the handler; the program would have ended, so nothing is reported.
        HandlerCase { "Halt", [] { fw::platform::halt(); }, {} }, HandlerCase { "NoError", [] {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// What one Overrides object replaced is back as it was when it goes, also where two replaced the same.
TEST(Overrides, PutBackWhatWasThere)
{
    const QSize real = fw::platform::screenSize();
    QStringList shown;
    {
        fw::platform::Overrides outer;
        outer.screenSize({ 800, 600 });
        outer.messages([&](const QString& text) { shown << "outer " + text; });
        {
            fw::platform::Overrides inner;
            inner.screenSize({ 1280, 1024 });
            inner.screenSize({ 1920, 1080 });
            inner.messages([&](const QString& text) { shown << "inner " + text; });
            EXPECT_EQ(fw::platform::screenSize(), QSize(1920, 1080));
            fw::platform::showMessage(QStringLiteral("eins"));
        }
        EXPECT_EQ(fw::platform::screenSize(), QSize(800, 600));
        fw::platform::showMessage(QStringLiteral("zwei"));
    }
    EXPECT_EQ(fw::platform::screenSize(), real);
    EXPECT_EQ(shown, QStringList({ "inner eins", "outer zwei" }));
}

} // namespace
