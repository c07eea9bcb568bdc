// The problem compiled once: the rules resolved to course, band and pupil indices (detail::compile), and
// the one evaluator of the rules on bands.
#include "planning/model.h"

#include "planning/search.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <numeric>

namespace fw::planning {

namespace detail {
    // Every course by its name as rules name it (trimmed, without regard to case), built once for a whole
    // set of rules rather than searched per rule.
    QHash<QString, int> courseIndex(const Problem& problem)
    {
        QHash<QString, int> index;
        int course = 0;
        for (const Offer& offer : problem.offers) {
            const QString stem = (offer.subject + QLatin1Char('-') + offer.kursart).toCaseFolded();
            for (int n = 1; n <= offer.courses; ++n, ++course)
                index.insert(stem + QString::number(n), course);
        }
        return index;
    }
} // namespace detail

namespace detail {

    namespace {
        QString ruleText(const Rule& rule)
        {
            QString text = QStringLiteral("„%1;%2;%3“").arg(ruleKindName(rule.kind), rule.a, rule.b);
            if (!rule.origin.isEmpty())
                text = rule.origin + QStringLiteral(": Regel ") + text;
            else
                text = QStringLiteral("Regel ") + text;
            return text;
        }

        // "N" as a band 1..bands; -1 when it is not one.
        int bandNumber(const QString& text, int bands)
        {
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            return ok && n >= 1 && n <= bands ? n - 1 : -1;
        }

        uint64_t allBands(int bands) { return bands >= 64 ? ~uint64_t(0) : (uint64_t(1) << bands) - 1; }

        struct UnionFind {
            std::vector<int> parent;
            explicit UnionFind(int n)
                : parent(std::size_t(n))
            {
                std::iota(parent.begin(), parent.end(), 0);
            }
            int find(int x) { return parent[std::size_t(x)] == x ? x : parent[std::size_t(x)] = find(parent[std::size_t(x)]); }
            void join(int a, int b) { parent[std::size_t(find(a))] = find(b); }
        };
    } // namespace

    bool compile(const Problem& problem, Compiled& c, QString& error)
    {
        c = Compiled {};
        if (problem.bands < 1 || problem.bands > MaxBands) {
            error = QStringLiteral("Die Zahl der Schienen muss zwischen 1 und %1 liegen.").arg(MaxBands);
            return false;
        }
        if (problem.pupils.empty()) {
            error = QStringLiteral("Es gibt keine Wahlen zu planen.");
            return false;
        }
        if (int(problem.pupils.size()) > MostPupils) {
            error = QStringLiteral("%1 Schüler sind mehr, als die Planung für einen Jahrgang verarbeitet (höchstens %2).")
                        .arg(problem.pupils.size())
                        .arg(MostPupils);
            return false;
        }
        long long choices = 0;
        for (const Pupil& pupil : problem.pupils)
            choices += (long long)pupil.choices.size();
        if (choices > MostChoices) {
            error = QStringLiteral("%1 Wahlen sind mehr, als die Planung für einen Jahrgang verarbeitet (höchstens %2).").arg(choices).arg(MostChoices);
            return false;
        }
        for (const Pupil& pupil : problem.pupils)
            if (int(pupil.choices.size()) > MostBands) {
                error = QStringLiteral("„%1“ hat %2 Wahlen; mehr als %3 Schienen gibt es nicht.").arg(pupil.name).arg(pupil.choices.size()).arg(MostBands);
                return false;
            }
        const std::vector<int> demand = problem.demand();
        for (std::size_t o = 0; o < problem.offers.size(); ++o) {
            const Offer& offer = problem.offers[o];
            const QString where = offer.origin.isEmpty() ? QString() : offer.origin + QStringLiteral(": ");
            const QString name = QStringLiteral("%1 (%2)").arg(offer.subject, offer.kursart);
            if (demand[o] > 0 && offer.courses < 1) {
                error = QStringLiteral("%1%2 hat %3 Wahlen, aber keinen Kurs.").arg(where, name).arg(demand[o]);
                return false;
            }
            if (offer.courses > demand[o]) {
                error = QStringLiteral("%1%2 hat %3 Kurse, aber nur %4 Wahlen: mehr Kurse als Schüler.")
                            .arg(where, name)
                            .arg(offer.courses)
                            .arg(demand[o]);
                return false;
            }
            if (offer.least < 0 || offer.most < 0 || (offer.most > 0 && offer.least > offer.most)) {
                error = QStringLiteral("%1%2: die Mindestgröße ist größer als die Höchstgröße.").arg(where, name);
                return false;
            }
            if (problem.largestSize > 0 && offer.most == 0 && offer.least > problem.largestSize) {
                error = QStringLiteral("%1%2: die Mindestgröße %3 ist größer als die größte Kursgröße %4 der Schule.")
                            .arg(where, name)
                            .arg(offer.least)
                            .arg(problem.largestSize);
                return false;
            }
        }
        if (problem.largestSize < 0) {
            error = QStringLiteral("Die größte Kursgröße darf nicht negativ sein.");
            return false;
        }
        if (int(problem.rules.size()) > MostRules) {
            error = QStringLiteral("%1 Regeln sind mehr, als die Planung für einen Jahrgang verarbeitet (höchstens %2).")
                        .arg(problem.rules.size())
                        .arg(MostRules);
            return false;
        }
        if (problem.courseCount() > MostCourses) {
            error = QStringLiteral("%1 Kurse sind mehr, als die Planung für einen Jahrgang verarbeitet (höchstens %2).")
                        .arg(problem.courseCount())
                        .arg(MostCourses);
            return false;
        }
        if (const QString clash = courseNameClash(problem); !clash.isEmpty()) {
            error = clash;
            return false;
        }
        c.bands = problem.bands;
        c.courses = problem.courseCount();
        for (int o = 0; o < int(problem.offers.size()); ++o)
            for (int k = 0; k < problem.offers[std::size_t(o)].courses; ++k)
                c.offerOf.push_back(o);
        c.allowed.assign(std::size_t(c.courses), allBands(c.bands));
        c.namedCourse.assign(std::size_t(c.courses), 0);
        c.teacher.assign(std::size_t(c.courses), QString());
        for (int k = 0; k < c.courses; ++k) {
            c.leastSize.push_back(problem.leastOf(c.offerOf[std::size_t(k)]));
            c.mostSize.push_back(problem.mostOf(c.offerOf[std::size_t(k)]));
        }

        QHash<QString, int> pupilIndex;
        QHash<QString, int> twice; // names two pupils share: a rule naming one of them is refused
        for (int p = 0; p < int(problem.pupils.size()); ++p) {
            const QString key = problem.pupils[std::size_t(p)].name.trimmed().toCaseFolded();
            if (pupilIndex.contains(key))
                twice.insert(key, p);
            pupilIndex.insert(key, p);
        }

        c.choiceStart.push_back(0);
        for (const Pupil& p : problem.pupils) {
            for (int o : p.choices) {
                std::vector<int> courses;
                for (int k = 0; k < problem.offers[std::size_t(o)].courses; ++k)
                    courses.push_back(problem.firstCourse(o) + k);
                c.options.push_back(std::move(courses));
            }
            c.choiceStart.push_back(int(c.options.size()));
        }
        c.pupilsOfOffer.assign(problem.offers.size(), {});
        for (int p = 0; p < int(problem.pupils.size()); ++p)
            for (int o : problem.pupils[std::size_t(p)].choices)
                c.pupilsOfOffer[std::size_t(o)].push_back(p);

        UnionFind together(c.courses);
        std::vector<std::pair<int, int>> apartRules;
        std::vector<int> apartBy; // per pair of apartRules: the rule, or -1 for a teacher's
        std::vector<int> fixedBand(std::size_t(c.courses), -1);
        const QHash<QString, int> courses = courseIndex(problem);
        std::vector<int> pinned(c.options.size(), -1); // per choice: the course a rule puts the pupil in
        std::vector<int> pinnedBy(c.options.size(), -1); // the rule that did
        // The rules that narrow each course's bands, and the rules that join courses: when they contradict
        // only together, the message names every one of them.
        std::vector<std::vector<int>> narrowedBy(std::size_t(c.courses));
        std::vector<std::pair<int, int>> joinedBy; // rule, course
        std::vector<int> fixedBy(std::size_t(c.courses), -1), teacherBy(std::size_t(c.courses), -1);
        std::map<int, std::vector<int>> choiceBy; // per choice a rule names: the rules on it
        std::vector<int> mostBy; // per c.most: its rule
        // " (with RULE; RULE)": the other rules that contradict together with one.
        const auto alongWith = [&](std::vector<int> rules) {
            std::sort(rules.begin(), rules.end());
            rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
            QStringList texts;
            for (int r : rules)
                texts.append(ruleText(problem.rules[std::size_t(r)]));
            return texts.isEmpty() ? QString() : QStringLiteral(" (zusammen mit %1)").arg(texts.join(QStringLiteral("; ")));
        };
        // The message for rules that contradict only together: every rule involved, in the files' order.
        const auto contradiction = [&](const QString& what, std::vector<int> rules) {
            std::sort(rules.begin(), rules.end());
            rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
            QStringList texts;
            for (int r : rules)
                texts.append(ruleText(problem.rules[std::size_t(r)]));
            error = texts.isEmpty() ? what : QStringLiteral("%1 Beteiligte Regeln: %2").arg(what, texts.join(QStringLiteral("; ")));
            return false;
        };
        // The rules behind a group of courses: those that narrow their bands and those that join them.
        const auto groupRules = [&](const std::vector<int>& courses, bool narrowing) {
            std::vector<int> rules;
            for (int k : courses) {
                if (narrowing)
                    rules.insert(rules.end(), narrowedBy[std::size_t(k)].begin(), narrowedBy[std::size_t(k)].end());
                for (const auto& [r, x] : joinedBy)
                    if (x == k)
                        rules.push_back(r);
            }
            return rules;
        };
        for (int r = 0; r < int(problem.rules.size()); ++r) {
            const Rule& rule = problem.rules[std::size_t(r)];
            const QString text = ruleText(rule);
            const auto earlier = [&](int other) {
                return other >= 0 ? QStringLiteral(" (%1)").arg(ruleText(problem.rules[std::size_t(other)])) : QString();
            };
            const auto fail = [&](const QString& why) {
                error = QStringLiteral("%1: %2").arg(text, why);
                return false;
            };
            const auto course = [&](const QString& name, int& index) {
                index = courses.value(name.trimmed().toCaseFolded(), -1);
                if (index < 0)
                    return fail(QStringLiteral("Den Kurs „%1“ gibt es nicht.").arg(name.trimmed()));
                c.namedCourse[std::size_t(index)] = 1;
                return true;
            };
            const auto band = [&](const QString& t, int& index) {
                index = bandNumber(t, c.bands);
                if (index < 0)
                    return fail(QStringLiteral("„%1“ ist keine Schiene von 1 bis %2.").arg(t.trimmed()).arg(c.bands));
                return true;
            };
            const auto pupilChoice = [&](const QString& name, int course, int& choice) {
                const auto it = pupilIndex.constFind(name.trimmed().toCaseFolded());
                if (it == pupilIndex.constEnd())
                    return fail(QStringLiteral("Den Schüler „%1“ gibt es nicht.").arg(name.trimmed()));
                if (twice.contains(name.trimmed().toCaseFolded()))
                    return fail(QStringLiteral("Zwei Schüler heißen „%1“: die Regel träfe nur einen.").arg(name.trimmed()));
                const int offer = c.offerOf[std::size_t(course)];
                const Pupil& pupil = problem.pupils[std::size_t(*it)];
                const auto at = std::find(pupil.choices.begin(), pupil.choices.end(), offer);
                if (at == pupil.choices.end())
                    return fail(QStringLiteral("„%1“ hat %2 (%3) nicht gewählt.")
                                    .arg(pupil.name, problem.offers[std::size_t(offer)].subject,
                                        problem.offers[std::size_t(offer)].kursart));
                choice = c.choiceStart[std::size_t(*it)] + int(at - pupil.choices.begin());
                c.pupilRules.push_back({ *it, int(at - pupil.choices.begin()), course, rule.kind == RuleKind::PupilInCourse, r });
                return true;
            };
            int x = -1, y = -1;
            switch (rule.kind) {
            case RuleKind::CourseInBand:
                if (!course(rule.a, x) || !band(rule.b, y))
                    return false;
                if (fixedBand[std::size_t(x)] >= 0 && fixedBand[std::size_t(x)] != y)
                    return fail(QStringLiteral("Der Kurs ist schon in Schiene %1 gesetzt%2.")
                                    .arg(fixedBand[std::size_t(x)] + 1)
                                    .arg(earlier(fixedBy[std::size_t(x)])));
                fixedBand[std::size_t(x)] = y;
                fixedBy[std::size_t(x)] = r;
                c.allowed[std::size_t(x)] &= uint64_t(1) << y;
                narrowedBy[std::size_t(x)].push_back(r);
                break;
            case RuleKind::CourseNotInBand:
                if (!course(rule.a, x) || !band(rule.b, y))
                    return false;
                c.allowed[std::size_t(x)] &= ~(uint64_t(1) << y);
                narrowedBy[std::size_t(x)].push_back(r);
                break;
            case RuleKind::KursartInBands: {
                const QStringList range = rule.b.split(QLatin1Char('-'));
                int from = -1, to = -1;
                if (range.size() == 1) {
                    if (!band(range[0], from))
                        return false;
                    to = from;
                } else if (range.size() != 2 || !band(range[0], from) || !band(range[1], to)) {
                    return range.size() != 2 ? fail(QStringLiteral("„%1“ ist kein Bereich VON-BIS.").arg(rule.b.trimmed())) : false;
                }
                if (from > to)
                    return fail(QStringLiteral("Der Bereich „%1“ ist leer.").arg(rule.b.trimmed()));
                uint64_t mask = 0;
                for (int b = from; b <= to; ++b)
                    mask |= uint64_t(1) << b;
                bool any = false;
                for (int k = 0; k < c.courses; ++k)
                    if (problem.offers[std::size_t(c.offerOf[std::size_t(k)])].kursart.compare(rule.a.trimmed(), Qt::CaseInsensitive) == 0) {
                        c.allowed[std::size_t(k)] &= mask;
                        narrowedBy[std::size_t(k)].push_back(r);
                        any = true;
                    }
                if (!any)
                    return fail(QStringLiteral("Es gibt keinen Kurs der Kursart „%1“.").arg(rule.a.trimmed()));
                break;
            }
            case RuleKind::CoursesTogether:
                if (!course(rule.a, x) || !course(rule.b, y))
                    return false;
                together.join(x, y);
                joinedBy.push_back({ r, x });
                break;
            case RuleKind::CoursesApart:
                if (!course(rule.a, x) || !course(rule.b, y))
                    return false;
                if (x == y)
                    return fail(QStringLiteral("Ein Kurs kann nicht von sich selbst getrennt werden."));
                apartRules.push_back({ x, y });
                apartBy.push_back(r);
                break;
            case RuleKind::PupilInCourse:
            case RuleKind::PupilNotInCourse: {
                if (!course(rule.b, x) || !pupilChoice(rule.a, x, y))
                    return false;
                std::vector<int>& opts = c.options[std::size_t(y)];
                if (rule.kind == RuleKind::PupilInCourse) {
                    if (pinned[std::size_t(y)] >= 0 && pinned[std::size_t(y)] != x)
                        return fail(QStringLiteral("Der Schüler ist schon in %1 gesetzt%2.")
                                        .arg(problem.courseName(pinned[std::size_t(y)]))
                                        .arg(earlier(pinnedBy[std::size_t(y)])));
                    pinned[std::size_t(y)] = x;
                    pinnedBy[std::size_t(y)] = r;
                    if (std::find(opts.begin(), opts.end(), x) == opts.end())
                        return fail(QStringLiteral("Eine andere Regel schließt den Schüler von diesem Kurs aus%1.")
                                        .arg(alongWith(choiceBy[std::size_t(y)])));
                    opts = { x };
                } else {
                    opts.erase(std::remove(opts.begin(), opts.end(), x), opts.end());
                    if (opts.empty())
                        return fail(QStringLiteral("Damit bleibt dem Schüler kein Kurs des Fachs%1.").arg(alongWith(choiceBy[std::size_t(y)])));
                }
                choiceBy[std::size_t(y)].push_back(r);
                break;
            }
            case RuleKind::MostPerBand: {
                bool ok = false;
                const int limit = rule.b.trimmed().toInt(&ok);
                if (!ok || limit < 1)
                    return fail(QStringLiteral("„%1“ ist keine Zahl ab 1.").arg(rule.b.trimmed()));
                Compiled::Most most { {}, limit };
                for (int k = 0; k < c.courses; ++k)
                    if (problem.offers[std::size_t(c.offerOf[std::size_t(k)])].subject.compare(rule.a.trimmed(), Qt::CaseInsensitive) == 0)
                        most.courses.push_back(k);
                if (most.courses.empty())
                    return fail(QStringLiteral("Es gibt keinen Kurs des Fachs „%1“.").arg(rule.a.trimmed()));
                if (int(most.courses.size()) > limit * c.bands)
                    return fail(QStringLiteral("%1 Kurse passen nicht mit höchstens %2 je Schiene in %3 Schienen.")
                                    .arg(most.courses.size())
                                    .arg(limit)
                                    .arg(c.bands));
                c.most.push_back(std::move(most));
                mostBy.push_back(r);
                break;
            }
            case RuleKind::Teacher: {
                if (!course(rule.a, x))
                    return false;
                const QString who = rule.b.trimmed();
                if (who.isEmpty())
                    return fail(QStringLiteral("Das Kürzel der Lehrkraft fehlt."));
                QString& held = c.teacher[std::size_t(x)];
                if (!held.isEmpty() && held != who)
                    return fail(QStringLiteral("Der Kurs hat schon die Lehrkraft „%1“%2.").arg(held).arg(earlier(teacherBy[std::size_t(x)])));
                held = who;
                teacherBy[std::size_t(x)] = r;
                break;
            }
            }
        }
        for (int k = 0; k < c.courses; ++k)
            if (c.allowed[std::size_t(k)] == 0)
                return contradiction(QStringLiteral("Die Regeln lassen dem Kurs %1 keine Schiene: sie widersprechen sich.").arg(problem.courseName(k)),
                    narrowedBy[std::size_t(k)]);
        // Teachers: two courses of one teacher never share a band.
        {
            QHash<QString, std::vector<int>> byTeacher;
            for (int k = 0; k < c.courses; ++k)
                if (!c.teacher[std::size_t(k)].isEmpty())
                    byTeacher[c.teacher[std::size_t(k)]].push_back(k);
            // Each of a teacher's courses needs a band of its own: named are the teacher's first rule and
            // the one that goes over.
            for (int k = 0; k < c.courses; ++k) {
                const std::vector<int>& courses = byTeacher.value(c.teacher[std::size_t(k)]);
                if (int(courses.size()) <= c.bands)
                    continue;
                std::vector<int> rules;
                for (int course : courses)
                    rules.push_back(teacherBy[std::size_t(course)]);
                std::sort(rules.begin(), rules.end());
                return contradiction(QStringLiteral("Die Lehrkraft „%1“ hat %2 Kurse, es gibt aber nur %3 Schienen.")
                                         .arg(c.teacher[std::size_t(k)])
                                         .arg(courses.size())
                                         .arg(c.bands),
                    { rules.front(), rules[std::size_t(c.bands)] });
            }
            for (int a = 0; a < c.courses; ++a)
                if (!c.teacher[std::size_t(a)].isEmpty())
                    for (int b : byTeacher.value(c.teacher[std::size_t(a)]))
                        if (b > a) {
                            apartRules.push_back({ a, b });
                            apartBy.push_back(-1);
                        }
        }
        for (auto [a, b] : apartRules)
            c.apart.push_back({ a, b });

        // Groups of courses that share a band.
        c.group.assign(std::size_t(c.courses), -1);
        for (int k = 0; k < c.courses; ++k) {
            const int root = together.find(k);
            if (c.group[std::size_t(root)] < 0) {
                c.group[std::size_t(root)] = int(c.groups.size());
                c.groups.push_back({});
                c.groupAllowed.push_back(allBands(c.bands));
            }
            const int g = c.group[std::size_t(root)];
            c.group[std::size_t(k)] = g;
            c.groups[std::size_t(g)].push_back(k);
            c.groupAllowed[std::size_t(g)] &= c.allowed[std::size_t(k)];
        }
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            QStringList names;
            for (int k : c.groups[g])
                names.append(problem.courseName(k));
            if (c.groupAllowed[g] == 0)
                return contradiction(QStringLiteral("Die Kurse %1 sollen in einer Schiene liegen, aber die Regeln lassen ihnen keine "
                                                    "gemeinsame Schiene.")
                                         .arg(names.join(QStringLiteral(", "))),
                    groupRules(c.groups[g], true));
        }
        for (std::size_t i = 0; i < c.apart.size(); ++i) {
            const Compiled::Pair& pair = c.apart[i];
            if (c.group[std::size_t(pair.a)] == c.group[std::size_t(pair.b)]) {
                std::vector<int> rules = groupRules(c.groups[std::size_t(c.group[std::size_t(pair.a)])], false);
                for (int k : { pair.a, pair.b })
                    if (apartBy[i] < 0 && teacherBy[std::size_t(k)] >= 0)
                        rules.push_back(teacherBy[std::size_t(k)]);
                if (apartBy[i] >= 0)
                    rules.push_back(apartBy[i]);
                return contradiction(QStringLiteral("Die Kurse %1 und %2 sollen in einer Schiene liegen und zugleich nicht "
                                                    "(Regel oder dieselbe Lehrkraft): die Regeln widersprechen sich.")
                                         .arg(problem.courseName(pair.a), problem.courseName(pair.b)),
                    rules);
            }
        }
        for (std::size_t m = 0; m < c.most.size(); ++m) {
            const Compiled::Most& most = c.most[m];
            std::vector<int> perGroup(c.groups.size(), 0);
            for (int k : most.courses)
                if (++perGroup[std::size_t(c.group[std::size_t(k)])] > most.limit) {
                    std::vector<int> rules = groupRules(c.groups[std::size_t(c.group[std::size_t(k)])], false);
                    rules.push_back(mostBy[m]);
                    return contradiction(QStringLiteral("Mehr als %1 Kurse von %2 sollen in einer Schiene liegen: die Regeln "
                                                        "widersprechen sich.")
                                             .arg(most.limit)
                                             .arg(problem.offers[std::size_t(c.offerOf[std::size_t(k)])].subject),
                        rules);
                }
        }
        return true;
    }

    int bandRulesBroken(const Compiled& c, const std::vector<int>& band, const Problem* problem, QStringList* texts)
    {
        int broken = 0;
        // One fault: counted, and described when the texts are asked for.
        const auto fault = [&](auto&& text) {
            ++broken;
            if (texts)
                texts->append(text());
        };
        const auto name = [&](int k) { return problem->courseName(k); };
        for (int k = 0; k < c.courses; ++k)
            if (!(c.allowed[std::size_t(k)] >> band[std::size_t(k)] & 1))
                fault([&] { return QStringLiteral("%1 liegt in Schiene %2, die die Regeln ausschließen").arg(name(k)).arg(band[std::size_t(k)] + 1); });
        for (const auto& group : c.groups)
            for (int k : group)
                if (band[std::size_t(k)] != band[std::size_t(group.front())])
                    fault([&] { return QStringLiteral("%1 und %2 liegen nicht in einer Schiene").arg(name(group.front()), name(k)); });
        for (const Compiled::Pair& pair : c.apart)
            if (band[std::size_t(pair.a)] == band[std::size_t(pair.b)])
                fault([&] {
                    return QStringLiteral("%1 und %2 liegen beide in Schiene %3").arg(name(pair.a), name(pair.b)).arg(band[std::size_t(pair.a)] + 1);
                });
        int count[MaxBands];
        for (const Compiled::Most& most : c.most) {
            std::fill(count, count + c.bands, 0);
            for (int k : most.courses)
                ++count[band[std::size_t(k)]];
            for (int b = 0; b < c.bands; ++b)
                for (int n = most.limit; n < count[b]; ++n)
                    fault([&] {
                        return QStringLiteral("Schiene %1 hat %2 Kurse von %3, höchstens %4 sind erlaubt")
                            .arg(b + 1)
                            .arg(count[b])
                            .arg(problem->offers[std::size_t(c.offerOf[std::size_t(most.courses.front())])].subject)
                            .arg(most.limit);
                    });
        }
        return broken;
    }

} // namespace detail

struct CompiledProblem::Data {
    Problem problem;
    detail::Compiled compiled;
    QString error;
};

CompiledProblem::CompiledProblem(Problem problem)
{
    auto data = std::make_shared<Data>();
    data->problem = std::move(problem);
    if (!detail::compile(data->problem, data->compiled, data->error))
        data->compiled = detail::Compiled {}; // half resolved rules would be measured as if they held
    m_data = std::move(data);
}

const Problem& CompiledProblem::problem() const
{
    return m_data->problem;
}

const QString& CompiledProblem::error() const
{
    return m_data->error;
}

const detail::Compiled& CompiledProblem::compiled() const
{
    return m_data->compiled;
}

} // namespace fw::planning
