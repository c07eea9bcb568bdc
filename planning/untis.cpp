#include "planning/untis.h"

#include "planning/csv.h"
#include "planning/input.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <functional>
#include <memory>

namespace fw::planning {

using detail::csvCells;
using detail::csvField;

namespace {
    const QString MappingMagic = QStringLiteral("Untis-Zuordnung;1");

    // Short names: letters and digits only, the subjects' and courses' at most 10, the pupils' at most 20.
    constexpr int OfferLength = 8; // leaves two digits for the course number
    constexpr int CourseLength = 10;
    constexpr int PupilLength = 20;

    // Field positions (from 1) of the records written; the other fields stay empty (docs/stundenplan.md).
    constexpr int LessonFields = 39, LessonNumber = 1, LessonTeacher = 6, LessonSubject = 7, LessonLineText2 = 39;
    constexpr int PupilFields = 13, PupilShort = 1, PupilLong = 2, PupilFirst = 8, PupilBirth = 13;
    constexpr int ChoiceFields = 3, ChoicePupil = 1, ChoiceLesson = 2, ChoiceSubject = 3;

    // The letters and digits of a text in ASCII: umlauts spelt out, accents dropped, everything else left out.
    QString ascii(const QString& text)
    {
        QString out;
        for (const QChar c : text) {
            switch (c.unicode()) {
            case 0xC4: out += QLatin1String("Ae"); continue;
            case 0xD6: out += QLatin1String("Oe"); continue;
            case 0xDC: out += QLatin1String("Ue"); continue;
            case 0xE4: out += QLatin1String("ae"); continue;
            case 0xF6: out += QLatin1String("oe"); continue;
            case 0xFC: out += QLatin1String("ue"); continue;
            case 0xDF: out += QLatin1String("ss"); continue;
            default: break;
            }
            const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
            const QChar base = decomposed.isEmpty() ? c : decomposed.front();
            if (base.unicode() < 128 && base.isLetterOrNumber())
                out += base;
        }
        return out;
    }

    // `base` cut to `length` and, when taken (in any case), its end replaced by 2, 3, …
    QString unique(QString base, int length, QSet<QString>& used)
    {
        base.truncate(length);
        QString name = base;
        for (int k = 2; used.contains(name.toUpper()); ++k) {
            const QString n = QString::number(k);
            name = base.left(length - int(n.size())) + n;
        }
        used.insert(name.toUpper());
        return name;
    }

    struct ShortNames {
        QStringList offer, course, pupil;
    };

    // The pupil's family name, first name and date of birth (YYYYMMDD) when the name is the collection file's
    // "Name, Vorname (TT.MM.JJJJ)"; else the whole name as the family name.
    struct Person {
        QString family, first, birth;
    };
    Person person(const QString& name)
    {
        static const QRegularExpression form(QStringLiteral("^(.+), (.+) \\((.*)\\)$"));
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch())
            return { name, {}, {} };
        const QDate born = QDate::fromString(m.captured(3).trimmed(), QStringLiteral("dd.MM.yyyy"));
        return { m.captured(1), m.captured(2), born.isValid() ? born.toString(QStringLiteral("yyyyMMdd")) : QString() };
    }

    ShortNames shortNames(const Problem& problem)
    {
        ShortNames names;
        // Subjects and courses share the timetable program's subject names, so one set keeps both apart.
        QSet<QString> subjects, pupils;
        for (const Offer& o : problem.offers) {
            QString subject = ascii(o.subject).left(4);
            if (subject.isEmpty())
                subject = QStringLiteral("F");
            subject[0] = subject[0].toUpper();
            names.offer << unique(subject + ascii(o.kursart).toUpper().left(3), OfferLength, subjects);
        }
        for (int c = 0; c < problem.courseCount(); ++c) {
            const int o = problem.offerOfCourse(c);
            names.course << unique(names.offer[o] + QString::number(c - problem.firstCourse(o) + 1), CourseLength, subjects);
        }
        for (const Pupil& p : problem.pupils) {
            const Person who = person(p.name);
            QString base = ascii(who.family) + ascii(who.first).left(1);
            if (base.isEmpty())
                base = QStringLiteral("S");
            names.pupil << unique(base, PupilLength, pupils);
        }
        return names;
    }

    // A text field in double quotes; a quote or line break in it would end the field or the record, so it
    // becomes an apostrophe or a space.
    QString text(QString value)
    {
        if (value.isEmpty())
            return {};
        value.replace(QLatin1Char('"'), QLatin1Char('\'')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }

    QString record(const QStringList& fields)
    {
        return fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }

    QString mappingLine(const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields)
            out.append(csvField(f));
        return out.join(QLatin1Char(';')) + QLatin1String("\r\n");
    }

    // The fields of one record; false when a quoted text does not end (a cut line).
    bool fields(const QString& line, QStringList& out)
    {
        bool complete = true;
        out = csvCells(line, u',', &complete);
        return complete;
    }
} // namespace

QStringList untisFileNames()
{
    return { QStringLiteral("GPU002.TXT"), QStringLiteral("GPU010.TXT"), QStringLiteral("GPU015.TXT"), QStringLiteral("ZUORDNUNG.CSV") };
}

UntisFiles untisFiles(const Problem& problem, const Plan& plan)
{
    const ShortNames names = shortNames(problem);
    QStringList teacher(problem.courseCount());
    for (const Rule& rule : problem.rules)
        if (rule.kind == RuleKind::Teacher)
            if (const int c = problem.courseByName(rule.a.trimmed()); c >= 0)
                teacher[c] = rule.b.trimmed();

    QString lessons;
    for (int b = 0; b < problem.bands; ++b)
        for (int c = 0; c < problem.courseCount(); ++c) {
            if (plan.bandOfCourse[std::size_t(c)] != b)
                continue;
            QStringList f(LessonFields);
            f[LessonNumber - 1] = QString::number(b + 1);
            f[LessonTeacher - 1] = text(teacher[c]);
            f[LessonSubject - 1] = text(names.course[c]);
            f[LessonLineText2 - 1] = text(problem.courseName(c));
            lessons += record(f);
        }

    QString pupils, choices;
    for (std::size_t i = 0; i < problem.pupils.size(); ++i) {
        const Person who = person(problem.pupils[i].name);
        QStringList f(PupilFields);
        f[PupilShort - 1] = text(names.pupil[int(i)]);
        f[PupilLong - 1] = text(who.family);
        f[PupilFirst - 1] = text(who.first);
        f[PupilBirth - 1] = who.birth;
        pupils += record(f);
        const std::vector<int>& choice = problem.pupils[i].choices;
        for (std::size_t j = 0; j < choice.size(); ++j) {
            const int c = plan.courseOfChoice[i][j];
            QStringList g(ChoiceFields);
            g[ChoicePupil - 1] = text(names.pupil[int(i)]);
            if (c >= 0) {
                g[ChoiceLesson - 1] = QString::number(plan.bandOfCourse[std::size_t(c)] + 1);
                g[ChoiceSubject - 1] = text(names.course[c]);
            } else {
                g[ChoiceSubject - 1] = text(names.offer[choice[j]]);
            }
            choices += record(g);
        }
    }

    QString mapping = MappingMagic + QLatin1String("\r\n");
    mapping += mappingLine({ QStringLiteral("Schienen"), QString::number(problem.bands) });
    for (std::size_t o = 0; o < problem.offers.size(); ++o) {
        const Offer& offer = problem.offers[o];
        mapping += mappingLine({ QStringLiteral("Fach"), names.offer[int(o)], offer.subject, offer.kursart, QString::number(offer.least),
            QString::number(offer.most) });
    }
    for (int c = 0; c < problem.courseCount(); ++c)
        mapping += mappingLine({ QStringLiteral("Kurs"), names.course[c], names.offer[problem.offerOfCourse(c)], problem.courseName(c) });
    for (std::size_t i = 0; i < problem.pupils.size(); ++i)
        mapping += mappingLine({ QStringLiteral("Schüler"), names.pupil[int(i)], problem.pupils[i].name });

    return { lessons.toUtf8(), pupils.toUtf8(), choices.toUtf8(), QByteArray("\xEF\xBB\xBF") + mapping.toUtf8() };
}

QString writeUntis(const Problem& problem, const Plan& plan, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
    const UntisFiles files = untisFiles(problem, plan);
    const QByteArray* bytes[] = { &files.lessons, &files.pupils, &files.choices, &files.mapping };
    const QStringList names = untisFileNames();
    // All four are written beside their places first and only then renamed into them: a failed write
    // leaves the folder as it was (a file not committed is dropped with its QSaveFile).
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (int i = 0; i < int(names.size()); ++i) {
        const QString path = QDir(folder).filePath(names[i]);
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(*bytes[i]) != bytes[i]->size())
            return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), file->errorString());
        written.push_back(std::move(file));
    }
    for (const auto& file : written)
        if (!file->commit())
            return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
    return {};
}

bool readUntis(const UntisFiles& files, const QString& folder, Kursplan& out, QString& error)
{
    const QStringList names = untisFileNames();
    const auto path = [&](int file) { return folder.isEmpty() ? names[file] : QDir::toNativeSeparators(QDir(folder).filePath(names[file])); };
    enum { Lessons, Pupils, Choices, Mapping };
    int file = Mapping;
    const auto fail = [&](int line, const QString& why) {
        error = line > 0 ? QStringLiteral("%1, Zeile %2: %3").arg(path(file)).arg(line).arg(why) : QStringLiteral("%1: %2").arg(path(file), why);
        return false;
    };
    QStringList lines;
    const auto decode = [&](const QByteArray& raw) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString all = utf8.decode(raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw);
        lines = all.split(QLatin1Char('\n'));
        for (QString& l : lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        return !utf8.hasError();
    };
    const auto number = [](const QString& t, int least, int& v) {
        bool ok = false;
        v = t.toInt(&ok);
        return ok && v >= least;
    };

    // The key first: which short name is which subject, course and pupil of the plan.
    Kursplan k;
    Problem& p = k.problem;
    if (!decode(files.mapping))
        return fail(0, QStringLiteral("Die Datei ist nicht in UTF-8 geschrieben."));
    if (lines.isEmpty() || lines[0] != MappingMagic)
        return fail(1, QStringLiteral("Die Datei ist keine Zuordnung für den Stundenplan (erste Zeile „%1“ erwartet).").arg(MappingMagic));
    struct CourseRow {
        int offer;
        int index;
        QString name;
        int line;
    };
    QHash<QString, int> offerOf, courseRowOf, pupilOf; // short name (upper case) -> offer, course row, pupil
    std::vector<CourseRow> courseRows;
    std::vector<int> offerLine, pupilLine;
    QStringList pupilShort;
    QSet<QString> pupilNames;
    bool bandsSeen = false;
    for (int i = 1; i < int(lines.size()); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList f = csvCells(lines[i]);
        const int n = i + 1;
        const QString key = f.value(1).toUpper();
        const bool taken = offerOf.contains(key) || courseRowOf.contains(key);
        if (f[0] == QLatin1String("Schienen")) {
            if (f.size() != 2 || !number(f[1], 1, p.bands) || p.bands > 64)
                return fail(n, QStringLiteral("„Schienen;N“ mit einer Zahl von 1 bis 64 erwartet."));
            bandsSeen = true;
        } else if (f[0] == QLatin1String("Fach")) {
            Offer o;
            if (f.size() != 6 || f[1].isEmpty() || f[2].isEmpty() || f[3].isEmpty() || !number(f[4], 0, o.least) || !number(f[5], 0, o.most))
                return fail(n, QStringLiteral("„Fach;KÜRZEL;FACH;KURSART;MINDESTENS;HÖCHSTENS“ erwartet."));
            if (taken || p.offerByName(f[2], f[3]) >= 0)
                return fail(n, QStringLiteral("%1 (%2) oder das Kürzel „%3“ steht zweimal in der Datei.").arg(f[2], f[3], f[1]));
            o.subject = f[2];
            o.kursart = f[3];
            o.courses = 0;
            offerOf.insert(key, int(p.offers.size()));
            offerLine.push_back(n);
            p.offers.push_back(o);
        } else if (f[0] == QLatin1String("Kurs")) {
            if (f.size() != 4 || f[1].isEmpty() || !offerOf.contains(f[2].toUpper()))
                return fail(n, QStringLiteral("„Kurs;KÜRZEL;FACHKÜRZEL;NAME“ mit dem Kürzel einer Zeile „Fach“ davor erwartet."));
            if (taken)
                return fail(n, QStringLiteral("Das Kürzel „%1“ steht zweimal in der Datei.").arg(f[1]));
            Offer& o = p.offers[std::size_t(offerOf.value(f[2].toUpper()))];
            courseRowOf.insert(key, int(courseRows.size()));
            courseRows.push_back({ offerOf.value(f[2].toUpper()), o.courses++, f[3], n });
        } else if (f[0] == QStringLiteral("Schüler")) {
            if (f.size() != 3 || f[1].isEmpty() || f[2].isEmpty())
                return fail(n, QStringLiteral("„Schüler;KÜRZEL;NAME“ erwartet."));
            if (pupilOf.contains(key))
                return fail(n, QStringLiteral("Das Kürzel „%1“ steht zweimal in der Datei.").arg(f[1]));
            if (pupilNames.contains(f[2]))
                return fail(n, QStringLiteral("Der Schüler „%1“ steht zweimal in der Datei.").arg(f[2]));
            pupilNames.insert(f[2]);
            pupilOf.insert(key, int(p.pupils.size()));
            pupilLine.push_back(n);
            pupilShort << f[1];
            p.pupils.push_back({ f[2], {} });
        } else {
            return fail(n, QStringLiteral("Unbekannte Zeile „%1“.").arg(f[0]));
        }
    }
    if (!bandsSeen)
        return fail(0, QStringLiteral("Die Zeile „Schienen“ fehlt."));
    for (std::size_t o = 0; o < p.offers.size(); ++o)
        if (p.offers[o].courses == 0)
            return fail(offerLine[o], QStringLiteral("Für %1 (%2) steht keine Zeile „Kurs“ in der Datei.").arg(p.offers[o].subject, p.offers[o].kursart));
    std::vector<int> courseOfRow(courseRows.size());
    for (std::size_t r = 0; r < courseRows.size(); ++r) {
        const int c = p.firstCourse(courseRows[r].offer) + courseRows[r].index;
        if (p.courseName(c) != courseRows[r].name)
            return fail(courseRows[r].line, QStringLiteral("„%1“ ist nicht der Name dieses Kurses („%2“ erwartet).").arg(courseRows[r].name, p.courseName(c)));
        courseOfRow[r] = c;
    }
    const auto courseOf = [&](const QString& shortName) {
        const int r = courseRowOf.value(shortName.toUpper(), -1);
        return r < 0 ? -1 : courseOfRow[std::size_t(r)];
    };
    const QString mappingPath = path(Mapping);

    // Each record of a DIF file in turn: `body(n)` with `f` holding the fields of line n; false ends the reading.
    QStringList f;
    const auto records = [&](int which, const QByteArray& bytes, const std::function<bool(int)>& body) {
        file = which;
        if (!decode(bytes))
            return fail(0, QStringLiteral("Die Datei ist nicht in UTF-8 geschrieben."));
        for (int i = 0; i < int(lines.size()); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            if (!fields(lines[i], f))
                return fail(i + 1, QStringLiteral("Die Zeile ist abgeschnitten: ein Text endet ohne Anführungszeichen."));
            if (!body(i + 1))
                return false;
        }
        return true;
    };
    // A record's identity is checked before its length, so that a header or another plan's line is named as such.
    const auto cut = [&](int n, int least) {
        if (f.size() >= least)
            return true;
        return fail(n, QStringLiteral("Die Zeile ist abgeschnitten: %1, mindestens %2 Felder erwartet.")
                           .arg(f.size() == 1 ? QStringLiteral("ein Feld") : QStringLiteral("%1 Felder").arg(f.size()))
                           .arg(least));
    };
    const auto lessonNumber = [&](int n, const QString& t, int& lesson) {
        if (number(t, 1, lesson) && lesson <= p.bands)
            return true;
        return fail(n, QStringLiteral("„%1“ ist keine Unterrichtsnummer von 1 bis %2 (die Datei hat keine Kopfzeile; jede Zeile beginnt mit der "
                                      "Unterrichtsnummer).")
                           .arg(t)
                           .arg(p.bands));
    };
    const auto pupilNamed = [&](int n, const QString& shortName, int& who) {
        who = pupilOf.value(shortName.toUpper(), -1);
        return who >= 0
            || fail(n, QStringLiteral("„%1“ ist kein Schüler dieses Plans (%2); die Datei gehört zu einem anderen Plan.").arg(shortName, mappingPath));
    };
    const auto courseNamed = [&](int n, const QString& shortName, int& course) {
        course = courseOf(shortName);
        return course >= 0
            || fail(n, QStringLiteral("Der Kurs „%1“ ist nicht in diesem Plan (%2); die Datei gehört zu einem anderen Plan.").arg(shortName, mappingPath));
    };

    // The lessons: the band of every course, and its teacher.
    Plan& plan = k.plan;
    plan.bandOfCourse.assign(std::size_t(p.courseCount()), -1);
    std::vector<int> lessonLine(std::size_t(p.courseCount()), 0);
    const bool lessonsRead = records(Lessons, files.lessons, [&](int n) {
        int lesson = 0, c = -1;
        if (!lessonNumber(n, f[LessonNumber - 1], lesson) || !cut(n, LessonFields) || !courseNamed(n, f[LessonSubject - 1], c))
            return false;
        if (plan.bandOfCourse[std::size_t(c)] >= 0)
            return fail(n, QStringLiteral("Der Kurs „%1“ steht zweimal in der Datei (zuerst in Zeile %2).").arg(f[LessonSubject - 1]).arg(lessonLine[std::size_t(c)]));
        plan.bandOfCourse[std::size_t(c)] = lesson - 1;
        lessonLine[std::size_t(c)] = n;
        if (const QString teacher = f[LessonTeacher - 1]; !teacher.isEmpty())
            p.rules.push_back({ RuleKind::Teacher, p.courseName(c), teacher, QStringLiteral("%1, Zeile %2").arg(path(Lessons)).arg(n) });
        return true;
    });
    if (!lessonsRead)
        return false;
    for (std::size_t r = 0; r < courseRows.size(); ++r)
        if (plan.bandOfCourse[std::size_t(courseOfRow[r])] < 0)
            return fail(0, QStringLiteral("Der Kurs %1 (%2, Zeile %3) fehlt; die Datei ist abgeschnitten oder gehört zu einem anderen Plan.")
                               .arg(courseRows[r].name, mappingPath)
                               .arg(courseRows[r].line));

    // The pupils: each of the plan once.
    std::vector<int> pupilSeen(p.pupils.size(), 0);
    const bool pupilsRead = records(Pupils, files.pupils, [&](int n) {
        int who = -1;
        if (!pupilNamed(n, f[PupilShort - 1], who) || !cut(n, PupilFields))
            return false;
        if (pupilSeen[std::size_t(who)])
            return fail(n, QStringLiteral("Der Schüler „%1“ steht zweimal in der Datei (zuerst in Zeile %2).").arg(f[PupilShort - 1]).arg(pupilSeen[std::size_t(who)]));
        pupilSeen[std::size_t(who)] = n;
        return true;
    });
    if (!pupilsRead)
        return false;
    for (std::size_t i = 0; i < p.pupils.size(); ++i)
        if (!pupilSeen[i])
            return fail(0, QStringLiteral("Der Schüler „%1“ (%2, Zeile %3) fehlt; die Datei ist abgeschnitten oder gehört zu einem anderen Plan.")
                               .arg(pupilShort[int(i)], mappingPath)
                               .arg(pupilLine[i]));

    // The choices, each in its course or (no lesson number) left unplaced.
    plan.courseOfChoice.assign(p.pupils.size(), {});
    const bool choicesRead = records(Choices, files.choices, [&](int n) {
        int who = -1, course = -1, offer = -1;
        if (!pupilNamed(n, f[ChoicePupil - 1], who) || !cut(n, ChoiceFields))
            return false;
        const QString& name = f[ChoiceSubject - 1];
        if (f[ChoiceLesson - 1].isEmpty()) {
            offer = offerOf.value(name.toUpper(), -1);
            if (offer < 0)
                return fail(n, QStringLiteral("„%1“ ist kein Fach dieses Plans (%2).").arg(name, mappingPath));
        } else {
            int lesson = 0;
            if (!lessonNumber(n, f[ChoiceLesson - 1], lesson) || !courseNamed(n, name, course))
                return false;
            if (plan.bandOfCourse[std::size_t(course)] != lesson - 1)
                return fail(n, QStringLiteral("Der Kurs „%1“ liegt in %2 (Zeile %3) im Unterricht %4, hier im Unterricht %5.")
                                   .arg(name, path(Lessons))
                                   .arg(lessonLine[std::size_t(course)])
                                   .arg(plan.bandOfCourse[std::size_t(course)] + 1)
                                   .arg(lesson));
            offer = p.offerOfCourse(course);
        }
        std::vector<int>& chosen = p.pupils[std::size_t(who)].choices;
        if (std::find(chosen.begin(), chosen.end(), offer) != chosen.end())
            return fail(n, QStringLiteral("„%1“ hat %2 (%3) zweimal.").arg(f[ChoicePupil - 1], p.offers[std::size_t(offer)].subject, p.offers[std::size_t(offer)].kursart));
        chosen.push_back(offer);
        plan.courseOfChoice[std::size_t(who)].push_back(course);
        return true;
    });
    if (!choicesRead)
        return false;
    out = std::move(k);
    return true;
}

bool openUntis(const QString& folder, Kursplan& kursplan, QString& error)
{
    const QStringList names = untisFileNames();
    UntisFiles files;
    QByteArray* bytes[] = { &files.lessons, &files.pupils, &files.choices, &files.mapping };
    for (int i = 0; i < int(names.size()); ++i)
        if (!readInputFile(QDir(folder).filePath(names[i]), *bytes[i], error))
            return false;
    return readUntis(files, folder, kursplan, error);
}

bool openPlan(const QString& path, Kursplan& kursplan, QString& error)
{
    const QFileInfo file(path);
    if (file.fileName().compare(untisFileNames().back(), Qt::CaseInsensitive) == 0)
        return openUntis(file.path(), kursplan, error);
    return openKursplan(path, kursplan, error);
}

} // namespace fw::planning
