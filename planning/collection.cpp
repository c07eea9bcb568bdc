#include "planning/collection.h"

namespace fw::planning {

Problem problemFromCollection(const evaluation::Collection& collection)
{
    Problem problem;
    const auto offer = [&](const QString& subject, const QString& kursart) {
        int o = problem.offerByName(subject, kursart);
        if (o < 0) {
            problem.offers.push_back(Offer { subject, kursart, 1, 0, 0, {} });
            o = int(problem.offers.size()) - 1;
        }
        return o;
    };
    for (const evaluation::PupilLine& line : collection.pupils) {
        if (line.replacedBy != 0)
            continue;
        const RecordFields& f = line.fields;
        Pupil pupil { QStringLiteral("%1, %2 (%3)").arg(f.rows[1], f.rows[2], f.rows[3]), {} };
        const auto take = [&](const QString& subject, const QString& kursart) {
            if (subject.isEmpty())
                return;
            const int o = offer(subject, kursart);
            if (std::find(pupil.choices.begin(), pupil.choices.end(), o) == pupil.choices.end())
                pupil.choices.push_back(o);
        };
        for (int i = 1; i <= 3; ++i)
            take(line.choice.advanced[std::size_t(i)], QStringLiteral("LK"));
        for (int i = 1; i <= 7; ++i)
            take(line.choice.basic[std::size_t(i)], QStringLiteral("GK"));
        take(line.choice.additional, QStringLiteral("GK"));
        problem.pupils.push_back(std::move(pupil));
    }
    return problem;
}

} // namespace fw::planning
