#include "tools/run/OutputCommands.h"

#include "platform/Clock.h"
#include "platform/Overrides.h"
#include "platform/Printer.h"
#include "platform/RadioGroup.h"
#include "tools/run/Runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <memory>
#include <vector>

namespace fw::run {

namespace {

    // Every job of the run is written as a print event; a job goes on to a real printer (PDF files, the
    // system's default printer) only when the script asks for it. The event is written once every real
    // printer has taken the job, so that a refused job shows as an error report and no print event.
    class ScriptPrintBackend final : public platform::PrintBackend {
    public:
        void addForward(std::unique_ptr<platform::PrintBackend> backend) { m_forwards.push_back(std::move(backend)); }
        void releaseForwards() { m_forwards.clear(); }

        void beginJob(const QString& title) override
        {
            ++m_job;
            m_title = title;
            m_ops.clear();
            std::size_t begun = 0;
            try {
                for (; begun < m_forwards.size(); ++begun)
                    m_forwards[begun]->beginJob(title);
            } catch (...) {
                // The printers that took the job already must let go of it: a job left open would be
                // finished only when the program ends, after the application object is gone.
                for (std::size_t i = 0; i < begun; ++i) {
                    try {
                        m_forwards[i]->endJob();
                    } catch (...) {
                    }
                }
                throw;
            }
        }

        void draw(const DrawOp& op) override
        {
            m_ops.push_back(op);
            for (const auto& forward : m_forwards)
                forward->draw(op);
        }

        void endJob() override
        {
            for (const auto& forward : m_forwards)
                forward->endJob();
            QJsonArray ops;
            for (const DrawOp& op : m_ops)
                ops.append(QJsonObject { { "x", op.x }, { "y", op.y }, { "height", op.height },
                    { "style", op.boldItalic ? "bold-italic" : "normal" }, { "text", op.text } });
            emitEvent({ { "event", "print" }, { "job", m_job }, { "title", m_title }, { "ops", ops } });
        }

    private:
        std::vector<std::unique_ptr<platform::PrintBackend>> m_forwards;
        int m_job = 0;
        QString m_title;
        std::vector<DrawOp> m_ops;
    };

    ScriptPrintBackend& scriptPrinter()
    {
        static ScriptPrintBackend backend;
        return backend;
    }

    void usage(const char* text)
    {
        throw ScriptError(std::string("usage: ") + text);
    }

    RadioGroup* startPageSetting(const QString& name)
    {
        const QString control = name == QLatin1String("speichern") ? QStringLiteral("Form1.RadioGroup1")
            : name == QLatin1String("drucken")                     ? QStringLiteral("Form1.RadioGroup2")
                                                                   : QString();
        if (control.isEmpty())
            usage("setting speichern|drucken N");
        return qobject_cast<RadioGroup*>(findControl(control));
    }

} // namespace

void registerOutputCommands()
{
    // Dates and times in the record and on the sheets are German, whatever the environment says.
    runOverrides().timeLocale(QByteArrayLiteral("de_DE.UTF-8"));
    runOverrides().printer(&scriptPrinter());
    // The real printers hold Qt objects, which must go before the application object does.
    qAddPostRoutine([] { scriptPrinter().releaseForwards(); });

    registerCommand("clock", [](const Command& c) {
        const QDateTime moment = QDateTime::fromString(c.text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!moment.isValid())
            usage("clock YYYY-MM-DD HH:MM:SS");
        runOverrides().clock(moment);
    });
    registerCommand("drive", [](const Command& c) {
        const QString letter = c.words().value(0);
        const QString folder = c.rest(1);
        if (letter.size() != 1 || !letter[0].isLetter() || letter[0].unicode() > 0x7f || folder.isEmpty())
            usage("drive LETTER DIR");
        runOverrides().drive(letter[0], QFileInfo(folder).absoluteFilePath());
    });
    registerCommand("locale", [](const Command& c) {
        const QByteArray name = c.text.trimmed().toLocal8Bit();
        if (name.isEmpty())
            usage("locale NAME");
        // The program falls back to German formats for a locale that is not installed; a script that
        // names one wants exactly that locale, so a missing one is the script's fault.
        if (!platform::timeLocaleInstalled(name))
            throw ScriptError(("the locale " + name + " is not installed").toStdString());
        runOverrides().timeLocale(name);
    });
    registerCommand("setting", [](const Command& c) {
        const QStringList w = c.words();
        bool ok = false;
        const int index = w.value(1).toInt(&ok);
        if (w.size() != 2 || !ok)
            usage("setting speichern|drucken N");
        RadioGroup* group = startPageSetting(w[0]);
        if (index < -1 || index >= group->count())
            throw ScriptError(QStringLiteral("%1 has no item %2").arg(group->title()).arg(index).toStdString());
        group->setItemIndex(index);
    });
    registerCommand("pdf", [](const Command& c) {
        if (c.text.isEmpty())
            usage("pdf DIR");
        scriptPrinter().addForward(std::make_unique<platform::PdfPrintBackend>(QFileInfo(c.text).absoluteFilePath()));
    });
    registerCommand("printer", [](const Command& c) {
        if (c.text != QLatin1String("system"))
            usage("printer system");
        scriptPrinter().addForward(std::make_unique<platform::SystemPrintBackend>());
    });
}

} // namespace fw::run
