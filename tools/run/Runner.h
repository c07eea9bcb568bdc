#pragma once
// faecherwahl-run: drives the real pages offscreen from a script and reports what happened as JSON
// lines on stdout. Commands are looked up in a table, so that each area adds its own.
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>

class QWidget;

namespace fw::platform {
class Overrides;
}

namespace fw::run {

// A fault of the script itself: reported as a script-error event with exit status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One command line split into its words; rest(n) is the text after the n-th word and one blank, verbatim.
struct Command {
    int line = 0;
    QString name;
    QString text; // the whole line after the command word and one blank
    QStringList words() const;
    QString rest(int skipWords) const;
};

using Handler = std::function<void(const Command&)>;
void registerCommand(const QString& name, Handler handler);

// What the run puts in place of the platform's services (message boxes, clock, drives, printer ...), for
// the whole run.
platform::Overrides& runOverrides();

// Writes one event line to stdout at once.
void emitEvent(const QJsonObject& event);

// Resolves "PAGE.CONTROL"; the control must be visible on a visible page, as for a pupil.
QWidget* visibleControl(const QString& path);
QWidget* findPage(const QString& name);
QWidget* findControl(const QString& path); // visible or not

// The unescaped TEXT of a command: \n, \r, \t and \\ are the only escapes.
QString unescape(const QString& text);

// Lets queued work (page activations) run.
void settle();

// The size of the first "screen W H" of a script, 1024 x 768 without one: the offscreen screen is made
// that size before the application starts.
QSize scriptScreen(const QStringList& lines);

int runScript(const QStringList& lines);

} // namespace fw::run
