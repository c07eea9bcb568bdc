#include "tools/run/Runner.h"

#include "app/Pages.h"
#include "app/Unit1.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "pages/Unit4.h"
#include "platform/Overrides.h"
#include "platform/Page.h"
#include "platform/Platform.h"
#include "platform/RadioGroup.h"
#include "platform/ValueListEditor.h"
#include "tools/run/Dump.h"
#include "tools/run/OutputCommands.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fw::run {

platform::Overrides& runOverrides()
{
    static platform::Overrides overrides;
    return overrides;
}

namespace {
    std::map<QString, Handler>& commands()
    {
        static std::map<QString, Handler> table;
        return table;
    }

    bool g_pagesCreated = false;
    bool g_ended = false;
    bool g_trace = false;

    // With "trace on", where a pupil would click for each command, in window coordinates: what a test
    // replays with the mouse against the real program in a real window.
    void emitTarget(const char* command, QWidget* widget, QPoint local, const QJsonObject& extra = {})
    {
        if (!g_trace)
            return;
        const QPoint p = widget->mapTo(widget->window(), local);
        QJsonObject event { { "event", "target" }, { "command", command }, { "x", p.x() }, { "y", p.y() },
            { "window", widget->window()->windowTitle() } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            event[it.key()] = it.value();
        emitEvent(event);
    }
    // A radio item reacts to clicks on its indicator and its text, not on the empty rest of its row.
    void emitItemTarget(const char* command, RadioGroup* group, int index)
    {
        QRadioButton* item = group->itemButton(index);
        if (item)
            emitTarget(command, item, QPoint(8, item->height() / 2));
    }
    void emitButtonTarget(const char* command, QWidget* button)
    {
        emitTarget(command, button, button->rect().center());
    }

    QList<Page*> pages()
    {
        return { Form1, form2, Form4, Form5, Form7 };
    }

    // The page a pupil sees now; exactly one is visible while the program runs.
    Page* visiblePage()
    {
        for (Page* p : pages())
            if (p->isVisible())
                return p;
        throw ScriptError("no page is visible");
    }

    void ensurePages()
    {
        if (g_pagesCreated)
            return;
        g_pagesCreated = true;
        createPages();
        for (Page* page : pages()) {
            const QString name = page->objectName();
            QObject::connect(page, &Page::pageShown, [name] { emitEvent({ { "event", "shown" }, { "page", name } }); });
            QObject::connect(page, &Page::pageHidden, [name] {
                emitEvent({ { "event", "hidden" }, { "page", name } });
            });
        }
        Form1->showPage();
        settle();
    }

    [[noreturn]] void endRun(const char* how)
    {
        emitEvent({ { "event", "end" }, { "how", how } });
        std::fflush(stdout);
        // The program ends here, as the wizard's does; nothing of the pages is torn down.
        std::_Exit(0);
    }

    RadioGroup* visibleGroup(const QString& path)
    {
        auto* group = qobject_cast<RadioGroup*>(visibleControl(path));
        if (!group)
            throw ScriptError(QStringLiteral("%1 is not an option group").arg(path).toStdString());
        return group;
    }

    // Where TEXT stands in the group; a pupil can choose only what the group offers.
    int offeredIndex(RadioGroup* group, const QString& text)
    {
        const int index = group->indexOf(text);
        if (index < 0)
            throw ScriptError(
                QStringLiteral("\"%1\" is not offered in %2").arg(text, group->objectName()).toStdString());
        return index;
    }

    // One line of a script as a command; nothing for a blank line or a "//" comment.
    std::optional<Command> parseLine(QString line, int number)
    {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("//")))
            return std::nullopt;
        Command command;
        command.line = number;
        const int blank = line.indexOf(QLatin1Char(' '));
        command.name = blank < 0 ? line : line.left(blank);
        command.text = blank < 0 ? QString() : line.mid(blank + 1);
        return command;
    }

    // The size a "screen W H" command asks for.
    QSize screenSize(const Command& c)
    {
        const QStringList w = c.words();
        bool okW = false, okH = false;
        const int width = w.value(0).toInt(&okW), height = w.value(1).toInt(&okH);
        if (w.size() != 2 || !okW || !okH || width <= 0 || height <= 0)
            throw ScriptError("usage: screen W H");
        return { width, height };
    }

    void registerBuiltins()
    {
        registerCommand("screen", [](const Command& c) {
            if (g_pagesCreated)
                throw ScriptError("screen must come before the first page is created");
            runOverrides().screenSize(screenSize(c));
        });
        registerCommand("trace", [](const Command& c) { g_trace = c.text == QLatin1String("on"); });
        registerCommand("select", [](const Command& c) {
            RadioGroup* group = visibleGroup(c.words().value(0));
            const int index = offeredIndex(group, unescape(c.rest(1)));
            emitItemTarget("select", group, index);
            group->userSelect(index);
        });
        registerCommand("click", [](const Command& c) {
            auto* button = qobject_cast<QPushButton*>(visibleControl(c.words().value(0)));
            if (!button)
                throw ScriptError("not a button");
            emitButtonTarget("click", button);
            button->click();
        });
        registerCommand("pick", [](const Command& c) {
            const QString text = unescape(c.text);
            Page* page = visiblePage();
            QList<RadioGroup*> open;
            for (RadioGroup* g : page->findChildren<RadioGroup*>())
                if (g->isVisible() && g->count() > 0)
                    open << g;
            if (open.size() != 1)
                throw ScriptError(QStringLiteral("%1 option groups are open, not one").arg(open.size()).toStdString());
            RadioGroup* group = open.first();
            QJsonObject event { { "event", "pick" }, { "page", page->objectName() }, { "control", group->objectName() },
                { "caption", group->title() }, { "items", QJsonArray::fromStringList(group->items()) },
                { "picked", text } };
            const int index = offeredIndex(group, text);
            emitEvent(event);
            emitItemTarget("select", group, index);
            group->userSelect(index);
            settle();
            QPushButton* ok = group->confirmButton();
            if (!ok || !ok->isVisible())
                throw ScriptError("the group's OK? button is not shown");
            emitButtonTarget("click", ok);
            ok->click();
        });
        registerCommand("dump", [](const Command& c) {
            const QString name = c.words().value(0);
            if (name == QLatin1String("record")) {
                emitEvent(dumpRecord(Pupil));
                return;
            }
            QWidget* page = findPage(name);
            if (!page)
                throw ScriptError(QStringLiteral("no page %1").arg(name).toStdString());
            emitEvent(dumpPage(page));
        });
        registerCommand("shot", [](const Command& c) {
            // A picture of the visible page, as a pupil would see it.
            if (!visiblePage()->grab().save(unescape(c.text)))
                throw ScriptError("cannot write the picture");
        });
        registerCommand("type", [](const Command& c) {
            auto* grid = qobject_cast<ValueListEditor*>(visibleControl(c.words().value(0)));
            bool ok = false;
            const int row = c.words().value(1).toInt(&ok);
            if (!grid || !ok || row < 1 || row > grid->dataRowCount())
                throw ScriptError("usage: type PAGE.GRID ROW TEXT");
            const QRect cell = grid->visualItemRect(grid->item(row - 1, 1));
            emitTarget("type", grid->viewport(), cell.center(), { { "text", unescape(c.rest(2)) } });
            grid->setValue(row, unescape(c.rest(2)));
        });
        registerCommand("key", [](const Command& c) {
            auto* grid = qobject_cast<ValueListEditor*>(visibleControl(c.words().value(0)));
            if (!grid || c.words().value(1) != QLatin1String("Enter"))
                throw ScriptError("usage: key PAGE.GRID Enter");
            emitTarget("key", grid, grid->rect().center(), { { "key", "Return" } });
            grid->pressKey(QChar(13));
        });
        registerOutputCommands();
    }
} // namespace

QStringList Command::words() const
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString Command::rest(int skipWords) const
{
    // Skip the first words and exactly one blank after each; what follows is verbatim.
    int pos = 0;
    for (int i = 0; i < skipWords; ++i) {
        const int blank = text.indexOf(QLatin1Char(' '), pos);
        if (blank < 0)
            return QString();
        pos = blank + 1;
    }
    return text.mid(pos);
}

void registerCommand(const QString& name, Handler handler)
{
    commands()[name] = std::move(handler);
}

void emitEvent(const QJsonObject& event)
{
    // The event's name comes first, whatever the order of the other keys.
    QJsonObject rest = event;
    rest.remove(QStringLiteral("event"));
    QByteArray line = QJsonDocument(QJsonObject { { "event", event.value("event") } }).toJson(QJsonDocument::Compact);
    if (!rest.isEmpty()) {
        line.chop(1);
        line += ',' + QJsonDocument(rest).toJson(QJsonDocument::Compact).mid(1);
    }
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QWidget* findPage(const QString& name)
{
    ensurePages();
    for (QWidget* p : pages())
        if (p->objectName() == name)
            return p;
    return nullptr;
}

QWidget* findControl(const QString& path)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    QWidget* page = findPage(path.left(dot));
    if (dot < 0 || !page)
        throw ScriptError(QStringLiteral("no page in %1").arg(path).toStdString());
    auto* control = page->findChild<QWidget*>(path.mid(dot + 1), Qt::FindDirectChildrenOnly);
    if (!control)
        throw ScriptError(QStringLiteral("no control %1").arg(path).toStdString());
    return control;
}

QWidget* visibleControl(const QString& path)
{
    QWidget* control = findControl(path);
    if (!control->window()->isVisible())
        throw ScriptError(QStringLiteral("the page of %1 is not visible").arg(path).toStdString());
    if (!control->isVisible())
        throw ScriptError(QStringLiteral("%1 is not visible").arg(path).toStdString());
    return control;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            throw ScriptError(QStringLiteral("unknown escape \\%1").arg(n).toStdString());
    }
    return out;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QSize scriptScreen(const QStringList& lines)
{
    // A "screen" after the first page is a script error anyway, so the first one is the one. A malformed one
    // leaves the default here; the run reports it at its line.
    for (int n = 0; n < lines.size(); ++n) {
        const std::optional<Command> command = parseLine(lines[n], n + 1);
        if (!command || command->name != QLatin1String("screen"))
            continue;
        try {
            return screenSize(*command);
        } catch (const ScriptError&) {
            break;
        }
    }
    return { 1024, 768 };
}

int runScript(const QStringList& lines)
{
    registerBuiltins();
    runOverrides().messages([](const QString& text) { emitEvent({ { "event", "message" }, { "text", text } }); });
    runOverrides().errorReport([](const QString& text) {
        emitEvent({ { "event", "error-report" }, { "text", text } });
    });
    runOverrides().halt([] { endRun("halt"); });
    runOverrides().endProgram([] { g_ended = true; });

    for (int n = 0; n < lines.size(); ++n) {
        const std::optional<Command> parsed = parseLine(lines[n], n + 1);
        if (!parsed)
            continue;
        const Command& command = *parsed;
        try {
            auto it = commands().find(command.name);
            if (it == commands().end())
                throw ScriptError(QStringLiteral("unknown command %1").arg(command.name).toStdString());
            if (command.name != QLatin1String("screen"))
                ensurePages();
            it->second(command);
            settle();
        } catch (const ScriptError& error) {
            emitEvent(
                { { "event", "script-error" }, { "line", command.line }, { "text", QString::fromUtf8(error.what()) } });
            return 2;
        } catch (const std::exception& error) {
            // A handler's error outside the event loop goes to the general error report, as in the wizard.
            platform::reportError(QString::fromUtf8(error.what()));
        }
        if (g_ended)
            endRun("close");
    }
    return 0;
}

} // namespace fw::run
