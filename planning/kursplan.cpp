#include "planning/kursplan.h"

#include "planning/csv.h"
#include "planning/input.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace fw::planning {

using detail::csvCells;
using detail::csvField;

namespace {
    const QString Magic = QStringLiteral("Kursplan;1");

    QString line(const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields)
            out.append(csvField(f));
        return out.join(QLatin1Char(';')) + QLatin1Char('\n');
    }
} // namespace

QByteArray kursplanBytes(const Kursplan& k)
{
    const Problem& p = k.problem;
    QString text = Magic + QLatin1Char('\n');
    text += line({ QStringLiteral("Schienen"), QString::number(p.bands) });
    for (const Offer& o : p.offers)
        text += line({ QStringLiteral("Fach"), o.subject, o.kursart, QString::number(o.courses), QString::number(o.least),
            QString::number(o.most) });
    for (const Rule& r : p.rules)
        text += line({ QStringLiteral("Regel"), ruleKindName(r.kind), r.a, r.b });
    for (const Pupil& pupil : p.pupils) {
        QStringList fields { QStringLiteral("Schüler"), pupil.name };
        for (int o : pupil.choices)
            fields << p.offers[std::size_t(o)].subject << p.offers[std::size_t(o)].kursart;
        text += line(fields);
    }
    if (!k.plan.empty()) {
        for (int c = 0; c < int(k.plan.bandOfCourse.size()); ++c)
            text += line({ QStringLiteral("Schiene"), p.courseName(c), QString::number(k.plan.bandOfCourse[std::size_t(c)] + 1) });
        for (std::size_t i = 0; i < p.pupils.size() && i < k.plan.courseOfChoice.size(); ++i) {
            QStringList fields { QStringLiteral("Platz"), p.pupils[i].name };
            for (int c : k.plan.courseOfChoice[i])
                fields << (c >= 0 ? p.courseName(c) : QString());
            text += line(fields);
        }
    }
    return text.toUtf8();
}

bool readKursplan(const QByteArray& bytes, const QString& fileName, Kursplan& out, QString& error)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Kursplan k;
    Problem& p = k.problem;
    const auto fail = [&](int n, const QString& why) {
        error = n > 0 ? QStringLiteral("%1, Zeile %2: %3").arg(fileName).arg(n).arg(why) : QStringLiteral("%1: %2").arg(fileName, why);
        return false;
    };
    if (utf8.hasError())
        return fail(0, QStringLiteral("Die Datei ist kein Kursplan (kein UTF-8)."));
    if (lines.isEmpty() || (lines[0].endsWith(u'\r') ? lines[0].chopped(1) : lines[0]) != Magic)
        return fail(1, QStringLiteral("Die Datei ist kein Kursplan (erste Zeile „%1“ erwartet).").arg(Magic));
    bool bandsSeen = false;
    std::vector<std::pair<int, QStringList>> placements;
    for (int i = 1; i < int(lines.size()); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList f = csvCells(raw);
        const QString& kind = f[0];
        const int n = i + 1;
        const auto integer = [&](const QString& t, int least, int& v) {
            bool ok = false;
            v = t.toInt(&ok);
            return ok && v >= least;
        };
        if (kind == QLatin1String("Schienen")) {
            if (f.size() != 2 || !integer(f[1], 1, p.bands))
                return fail(n, QStringLiteral("Die Zahl der Schienen ist keine Zahl ab 1."));
            bandsSeen = true;
        } else if (kind == QLatin1String("Fach")) {
            Offer o;
            if (f.size() != 6 || f[1].isEmpty() || f[2].isEmpty() || !integer(f[3], 0, o.courses) || !integer(f[4], 0, o.least)
                || !integer(f[5], 0, o.most))
                return fail(n, QStringLiteral("„Fach;FACH;KURSART;KURSE;MINDESTENS;HÖCHSTENS“ erwartet."));
            if (p.offerByName(f[1], f[2]) >= 0)
                return fail(n, QStringLiteral("%1 (%2) steht zweimal in der Datei.").arg(f[1], f[2]));
            o.subject = f[1];
            o.kursart = f[2];
            o.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(n);
            p.offers.push_back(o);
        } else if (kind == QLatin1String("Regel")) {
            Rule r;
            if (f.size() != 4 || !ruleKindFromName(f[1], r.kind))
                return fail(n, QStringLiteral("„Regel;ART;A;B“ mit einer bekannten Regel erwartet."));
            r.a = f[2];
            r.b = f[3];
            r.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(n);
            p.rules.push_back(r);
        } else if (kind == QStringLiteral("Schüler")) {
            if (f.size() < 2 || f[1].isEmpty() || f.size() % 2 != 0)
                return fail(n, QStringLiteral("„Schüler;NAME;FACH;KURSART;…“ erwartet."));
            Pupil pupil { f[1], {} };
            for (int j = 2; j + 1 < int(f.size()); j += 2) {
                const int o = p.offerByName(f[j], f[j + 1]);
                if (o < 0)
                    return fail(n, QStringLiteral("%1 (%2) steht in keiner Zeile „Fach“ davor.").arg(f[j], f[j + 1]));
                if (std::find(pupil.choices.begin(), pupil.choices.end(), o) != pupil.choices.end())
                    return fail(n, QStringLiteral("%1 (%2) ist zweimal gewählt.").arg(f[j], f[j + 1]));
                pupil.choices.push_back(o);
            }
            p.pupils.push_back(pupil);
        } else if (kind == QLatin1String("Schiene")) {
            int band = 0;
            const int c = f.size() == 3 ? p.courseByName(f[1]) : -1;
            if (c < 0 || !integer(f[2], 1, band) || band > p.bands)
                return fail(n, QStringLiteral("„Schiene;KURS;N“ mit einem Kurs und einer Schiene von 1 bis %1 erwartet.").arg(p.bands));
            if (k.plan.bandOfCourse.empty())
                k.plan.bandOfCourse.assign(std::size_t(p.courseCount()), -1);
            k.plan.bandOfCourse[std::size_t(c)] = band - 1;
        } else if (kind == QLatin1String("Platz")) {
            placements.push_back({ n, f });
        } else {
            return fail(n, QStringLiteral("Unbekannte Zeile „%1“.").arg(kind));
        }
    }
    if (!bandsSeen)
        return fail(0, QStringLiteral("Die Zeile „Schienen“ fehlt."));
    if (!k.plan.bandOfCourse.empty()) {
        for (int c = 0; c < int(k.plan.bandOfCourse.size()); ++c)
            if (k.plan.bandOfCourse[std::size_t(c)] < 0)
                return fail(0, QStringLiteral("Für den Kurs %1 fehlt die Zeile „Schiene“.").arg(p.courseName(c)));
        k.plan.courseOfChoice.resize(p.pupils.size());
        std::vector<char> seen(p.pupils.size(), 0);
        for (const auto& [n, f] : placements) {
            std::size_t i = 0;
            while (i < p.pupils.size() && p.pupils[i].name != f[1])
                ++i;
            if (i == p.pupils.size() || seen[i])
                return fail(n, QStringLiteral("„%1“ ist kein Schüler oder steht zweimal.").arg(f.value(1)));
            seen[i] = 1;
            const Pupil& pupil = p.pupils[i];
            if (int(f.size()) != 2 + int(pupil.choices.size()))
                return fail(n, QStringLiteral("Für jede der %1 Wahlen ein Kurs oder ein leeres Feld erwartet.").arg(pupil.choices.size()));
            for (std::size_t j = 0; j < pupil.choices.size(); ++j) {
                const QString& name = f[int(j) + 2];
                const int c = name.isEmpty() ? -1 : p.courseByName(name);
                if (!name.isEmpty() && (c < 0 || p.offerOfCourse(c) != pupil.choices[j]))
                    return fail(n, QStringLiteral("„%1“ ist kein Kurs der %2. Wahl.").arg(name).arg(j + 1));
                k.plan.courseOfChoice[i].push_back(c);
            }
        }
        for (std::size_t i = 0; i < p.pupils.size(); ++i)
            if (!seen[i])
                return fail(0, QStringLiteral("Für „%1“ fehlt die Zeile „Platz“.").arg(p.pupils[i].name));
    } else if (!placements.empty()) {
        return fail(placements.front().first, QStringLiteral("Eine Zeile „Platz“ ohne Zeilen „Schiene“."));
    }
    out = std::move(k);
    return true;
}

QString saveKursplan(const Kursplan& kursplan, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString());
    const QByteArray bytes = kursplanBytes(kursplan);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString());
    return {};
}

bool openKursplan(const QString& path, Kursplan& kursplan, QString& error)
{
    QByteArray bytes;
    if (!readInputFile(path, bytes, error))
        return false;
    return readKursplan(bytes, path, kursplan, error);
}

} // namespace fw::planning
