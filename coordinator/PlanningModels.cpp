/*
 * Table models between the planning data and its views: course plan, rules, band plan, choices
 * without a course, and variants. They hold plain pointers to data owned elsewhere, and some keep
 * lists worked out from it, so the owner has to call the setter or reload after a change and keep
 * the data alive meanwhile. Two ways lead back: CoursePlanModel writes an edited number straight
 * into the problem and then signals it, while BandPlanModel only signals where a course was
 * dropped. A plan is read only after validPlan has found that it fits the problem, as courses,
 * pupils and choices are plain positions in vectors. The functions at the end read pinned bands
 * from the rules and compare two plans.
 */
#include "coordinator/PlanningModels.h"

#include "planning/report.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QMimeData>
#include <algorithm>
#include <limits>

namespace fw::coordinator {

using planning::Plan;
using planning::Problem;

namespace {

// The largest int is also a mark: VariantsModel::data takes a variant with this number of broken
// rules as not measurable and shows dashes for it.
planning::Figures worstFigures()
{
    planning::Figures worst;
    worst.rulesBroken = std::numeric_limits<int>::max();
    return worst;
}
    QVariant number(int value)
    {
        return value;
    }

    // A size limit as the table shows it: empty for none.
    QVariant limit(int value)
    {
        return value > 0 ? QVariant(value) : QVariant(QString());
    }

    // Guards every position taken from a plan. One built for 40 courses no longer fits once an
    // offer is raised and the problem has 41, and reading it would go past the end of a list. Null
    // pointers and an empty plan count as not valid, so callers need no test of their own.
    bool validPlan(const Problem* problem, const Plan* plan)
    {
        return problem && plan && !plan->empty() && int(plan->bandOfCourse.size()) == problem->courseCount()
            && plan->courseOfChoice.size() == problem->pupils.size();
    }
} // namespace

// One entry for each course, empty where no rule names a teacher. Rules for a course the problem
// does not know are skipped, and of several rules for one course the last one counts.
std::vector<QString> teachersOfCourses(const Problem& problem)
{
    // A negative count turned into size_t would ask for a huge vector, hence the floor of 0.
    std::vector<QString> teachers(std::size_t(std::max(0, problem.courseCount())));
    for (const planning::Rule& rule : problem.rules) {
        if (rule.kind != planning::RuleKind::Teacher)
            continue;
        const int course = problem.courseByName(rule.a);
        if (course >= 0)
            teachers[std::size_t(course)] = rule.b.trimmed();
    }
    return teachers;
}

// Names come in the order of the problem's pupils, not sorted. A plan that does not fit gives an
// empty list rather than an error.
QStringList pupilsOfCourse(const Problem& problem, const Plan& plan, int course)
{
    QStringList names;
    if (!validPlan(&problem, &plan))
        return names;
    for (std::size_t p = 0; p < problem.pupils.size(); ++p)
        for (int placed : plan.courseOfChoice[p])
            if (placed == course)
                names.append(problem.pupils[p].name);
    return names;
}

// ---- the course plan

CoursePlanModel::CoursePlanModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The demand is worked out once here and read by row, so its entries must match the offers. After
// offers or pupils change, reload has to follow, or the rows and the demand drift apart. A null
// problem gives an empty table.
void CoursePlanModel::setProblem(Problem* problem)
{
    beginResetModel();
    m_problem = problem;
    m_demand = problem ? problem->demand() : std::vector<int>();
    endResetModel();
}

// No signal goes out: flags and setData look at the value when they are next asked.
void CoursePlanModel::setEditable(bool editable)
{
    m_editable = editable;
}

// A full reset, after which a view has lost its selection and any open editor.
void CoursePlanModel::reload()
{
    setProblem(m_problem);
}

int CoursePlanModel::rowCount(const QModelIndex& parent) const
{
    // The tables here are flat, so a valid parent, meaning a cell, has no rows of its own. The
    // same test stands in the other models.
    return parent.isValid() || !m_problem ? 0 : int(m_problem->offers.size());
}

int CoursePlanModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CoursePlanModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes of another model or outside the table before a row is used as a position
    // in the vectors below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_problem)
        return {};
    const planning::Offer& offer = m_problem->offers[std::size_t(index.row())];
    const int demand = m_demand[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Subject:
            return offer.subject;
        case Kursart:
            return offer.kursart;
        case Pupils:
            return number(demand);
        case Courses:
            return number(offer.courses);
        case Least:
            // Display shows an empty cell for no limit, while the editor gets the number itself, 0
            // included, and so always starts from an int.
            return role == Qt::EditRole ? QVariant(offer.least) : limit(offer.least);
        case Most:
            return role == Qt::EditRole ? QVariant(offer.most) : limit(offer.most);
        }
    }
    // Relies on the column order: the columns from Pupils on hold numbers. flags and setData use
    // Courses as a border in the same way.
    if (role == Qt::TextAlignmentRole && index.column() >= Pupils)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Courses:
            // The mean is worked out as a double: 50 pupils in 3 courses show 16.7, not 16. An
            // offer without courses gets a dash instead of a division by 0.
            return QStringLiteral("Parallele Kurse von %1 %2; im Mittel %3 Schüler je Kurs")
                .arg(offer.subject, offer.kursart)
                .arg(offer.courses > 0 ? QString::number(double(demand) / offer.courses, 'f', 1) : QStringLiteral("–"));
        case Least:
            return QStringLiteral("Kleinste Kursgröße; leer: keine");
        case Most:
            return QStringLiteral("Größte Kursgröße; leer: keine. Ein größerer Kurs wird im Schienenplan markiert.");
        }
    }
    return {};
}

QVariant CoursePlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Subject:
        return QStringLiteral("Fach");
    case Kursart:
        return QStringLiteral("Kursart");
    case Pupils:
        return QStringLiteral("Schüler");
    case Courses:
        return QStringLiteral("Kurse");
    case Least:
        return QStringLiteral("Mindestens");
    case Most:
        return QStringLiteral("Höchstens");
    }
    return {};
}

Qt::ItemFlags CoursePlanModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && index.column() >= Courses)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Checks an entry and writes it directly into the problem. False means nothing was changed and no
// signal was sent. The listeners of offerChanged run after the new value is in place.
bool CoursePlanModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_problem || !m_editable
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() < Courses)
        return false;
    bool ok = false;
    const QString text = value.toString().trimmed();
    // An emptied size cell means "no limit".
    const int n = text.isEmpty() && index.column() != Courses ? 0 : text.toInt(&ok);
    // An emptied size cell never reaches toInt, so ok is still false for it and it has to be let
    // through here. An emptied Courses cell does fail: a number of courses is required.
    if (!ok && !(text.isEmpty() && index.column() != Courses))
        return false;
    planning::Offer& offer = m_problem->offers[std::size_t(index.row())];
    // The bounds for the courses come from the demand: with 25 pupils 1 to 25 are accepted, with
    // none 0 or 1.
    const int demand = m_demand[std::size_t(index.row())];
    int* field = index.column() == Courses ? &offer.courses : index.column() == Least ? &offer.least : &offer.most;
    // At least one course for an offer someone chose, and no more courses than pupils.
    if (index.column() == Courses && (n < (demand > 0 ? 1 : 0) || n > std::max(1, demand)))
        return false;
    // Entering the number that is already there counts as no change, so offerChanged stays silent.
    if (n < 0 || *field == n)
        return false;
    *field = n;
    emit dataChanged(index, index);
    // The second value tells whether the number of courses changed. That is the heavier case,
    // because a plan made for another number of courses fails validPlan, while a new size limit
    // leaves it readable.
    emit offerChanged(index.row(), index.column() == Courses);
    return true;
}

// ---- the rules

RulesModel::RulesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The rules are read through the pointer each time, without a copy. Adding or removing one changes
// the number of rows, which a view learns only through the reset in reload.
void RulesModel::setProblem(Problem* problem)
{
    beginResetModel();
    m_problem = problem;
    endResetModel();
}

void RulesModel::reload()
{
    setProblem(m_problem);
}

int RulesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_problem ? 0 : int(m_problem->rules.size());
}

int RulesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// For display and hovering only: there is no setData, so rules are changed outside the model and
// then shown by reload.
QVariant RulesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_problem)
        return {};
    const planning::Rule& rule = m_problem->rules[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Kind:
            return planning::ruleKindName(rule.kind);
        case A:
            return rule.a;
        case B:
            return rule.b;
        }
    }
    // The columns are narrow at a small screen: the whole rule, and where it was read, on hovering.
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1;%2;%3").arg(planning::ruleKindName(rule.kind), rule.a, rule.b)
            + (rule.origin.isEmpty() ? QString() : QStringLiteral("\n") + rule.origin);
    return {};
}

QVariant RulesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Kind:
        return QStringLiteral("Regel");
    case A:
        return QStringLiteral("A");
    case B:
        return QStringLiteral("B");
    }
    return {};
}

// ---- the band plan

BandPlanModel::BandPlanModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Works out all that the cells and headers show, so that data() has just to look it up. Without a
// model there are no rows; with a model but no fitting plan the bands appear as empty rows; with a
// fitting plan the lists by course and by band are filled. The lists are cleared first, so nothing
// of an earlier plan remains.
void BandPlanModel::setPlan(const planning::CompiledProblem* model, const Plan* plan)
{
    beginResetModel();
    m_model = model;
    const Problem* problem = model ? &model->problem() : nullptr;
    m_plan = plan;
    m_courses.clear();
    m_sizes.clear();
    m_teachers.clear();
    m_pinned.clear();
    m_pupilsInBand.clear();
    m_broken.clear();
    m_bandTips.clear();
    if (problem) {
        m_courses.resize(std::size_t(std::max(0, problem->bands)));
        if (validPlan(problem, plan)) {
            // Sizes, teachers, pins and broken rules each hold one entry for every course and are
            // read by course number. data() may do so unchecked, because courseAt yields a course
            // only after this block has run.
            m_sizes = planning::courseSizes(*problem, *plan);
            m_teachers = teachersOfCourses(*problem);
            for (int k = 0; k < problem->courseCount(); ++k)
                m_pinned.push_back(pinnedBand(*problem, k));
            const planning::PlanReport report = planning::planReport(*model, *plan);
            // A broken rule marks the courses it names ("Mathematik-GK1", not within "Mathematik-GK11").
            m_broken.resize(std::size_t(problem->courseCount()));
            for (const QString& text : report.brokenRules)
                for (int k = 0; k < problem->courseCount(); ++k) {
                    const QString name = problem->courseName(k);
                    // The search goes on after a hit followed by a digit: in a text naming
                    // "Mathematik-GK11" and later "Mathematik-GK1", the first hit for GK1 is
                    // passed over and the second counts. The break keeps a text from being added
                    // twice to the same course.
                    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
                        const qsizetype end = at + name.size();
                        if (end == text.size() || !text[end].isDigit()) {
                            m_broken[std::size_t(k)].append(text);
                            break;
                        }
                    }
                }
            // Both lists are read by row in headerData, so their order has to be that of the
            // bands.
            for (const planning::BandSummary& band : report.bands) {
                m_pupilsInBand.push_back(band.pupils);
                m_bandTips.push_back(planning::bandText(*problem, band, m_sizes));
            }
            // Courses enter their band by rising number, which fixes the columns they appear in. A
            // course whose band is outside the range, such as -1, appears in no row.
            for (int k = 0; k < int(plan->bandOfCourse.size()); ++k) {
                const int band = plan->bandOfCourse[std::size_t(k)];
                if (band >= 0 && band < int(m_courses.size()))
                    m_courses[std::size_t(band)].push_back(k);
            }
        }
    }
    endResetModel();
}

void BandPlanModel::setMovable(bool movable)
{
    m_movable = movable;
}

void BandPlanModel::reload()
{
    setPlan(m_model, m_plan);
}

int BandPlanModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_courses.size());
}

// As wide as the fullest band: bands of 3, 5 and 0 courses give 5 columns. The least is 1, so that
// bands without courses still have a cell to drop on.
int BandPlanModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_courses.empty())
        return 0;
    std::size_t most = 1;
    for (const auto& courses : m_courses)
        most = std::max(most, courses.size());
    return int(most);
}

// Bands differ in length, so many cells of the table hold no course. Those, and positions outside
// it, give -1, which callers have to test before using the number.
int BandPlanModel::courseAt(int band, int slot) const
{
    if (band < 0 || band >= int(m_courses.size()) || slot < 0)
        return -1;
    const auto& courses = m_courses[std::size_t(band)];
    return slot < int(courses.size()) ? courses[std::size_t(slot)] : -1;
}

QVariant BandPlanModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int course = courseAt(index.row(), index.column());
    // Answered before the test for empty cells, so a view asking for the course of an empty cell
    // gets -1 and not an invalid value.
    if (role == CourseRole)
        return course;
    if (course < 0)
        return {};
    const int size = m_sizes[std::size_t(course)];
    // The offer's own limits, else the school's largest size: the limits the search holds the plan to.
    const int offerIndex = problem()->offerOfCourse(course);
    const int most = problem()->mostOf(offerIndex), least = problem()->leastOf(offerIndex);
    const QString& teacher = m_teachers[std::size_t(course)];
    // A limit of 0 is no limit, and a size equal to the limit is still fine: with a largest size
    // of 25, 25 passes and 26 is over.
    const bool over = most > 0 && size > most;
    const bool under = least > 0 && size < least;
    // An empty course is marked like one that is too small, even where no smallest size is set.
    const bool empty = size == 0;
    const QStringList& broken = m_broken[std::size_t(course)];
    // The anchor shows only while the course lies in the band its rule names. A course without
    // such a rule has -1 here, which equals no row.
    const bool pinned = m_pinned[std::size_t(course)] == index.row();
    switch (role) {
    case Qt::DisplayRole: {
        // The parts follow in a fixed order: anchor, name, size, teacher, "!" for a broken rule,
        // then the arrow for the size, as in "Mathematik-GK1 (27) ! ▲".
        QString text = QStringLiteral("%1%2 (%3)").arg(pinned ? QStringLiteral("⚓ ") : QString(), problem()->courseName(course)).arg(size);
        if (!teacher.isEmpty())
            text += QStringLiteral(" ") + teacher;
        if (!broken.isEmpty())
            text += QStringLiteral(" !");
        if (over)
            text += QStringLiteral(" ▲");
        else if (under || empty)
            text += QStringLiteral(" ▼");
        return text;
    }
    case Qt::BackgroundRole:
        // Red comes before amber, so a course that is too small and also breaks a rule is shown in
        // red.
        if (over || !broken.isEmpty())
            return QBrush(QColor(0xf4, 0xb4, 0xb4));
        if (under || empty)
            return QBrush(QColor(0xf8, 0xdf, 0xa8));
        return {};
    case Qt::FontRole:
        if (pinned) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // The fills above are light whatever the palette, so the text is set to black with them;
        // the light text of a dark theme would be hard to read there. The condition must cover
        // every case that gets a fill.
        if (over || under || empty || !broken.isEmpty())
            return QBrush(Qt::black);
        return {};
    case Qt::ToolTipRole: {
        QString tip = QStringLiteral("%1: %2 Schüler").arg(problem()->courseName(course)).arg(size);
        if (!teacher.isEmpty())
            tip += QStringLiteral(", Lehrkraft %1").arg(teacher);
        if (over)
            tip += QStringLiteral("\nÜber der größten Kursgröße %1").arg(most);
        if (under)
            tip += QStringLiteral("\nUnter der kleinsten Kursgröße %1").arg(least);
        if (empty)
            tip += QStringLiteral("\nLeer: kein Schüler sitzt in diesem Kurs");
        for (const QString& rule : broken)
            tip += QStringLiteral("\nRegel verletzt: %1").arg(rule);
        if (pinned)
            tip += QStringLiteral("\nIn Schiene %1 festgehalten (Regel „Kurs in Schiene“); rechte Maustaste: lösen").arg(index.row() + 1);
        tip += QStringLiteral("\nDoppelklick: die Schüler des Kurses; ziehen: in eine andere Schiene legen");
        return tip;
    }
    }
    return {};
}

QVariant BandPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A band's pupils, courses and the subjects with more than one course in it.
    if (role == Qt::ToolTipRole && orientation == Qt::Vertical && section >= 0 && section < int(m_bandTips.size()))
        return m_bandTips[std::size_t(section)];
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The numbers start at 1 on screen: row 2 with 58 pupils reads "Schiene 3 (58)". Without a
    // fitting plan there are no pupil counts, and the name stands alone.
    if (orientation == Qt::Vertical)
        return section < int(m_pupilsInBand.size())
            ? QStringLiteral("Schiene %1 (%2)").arg(section + 1).arg(m_pupilsInBand[std::size_t(section)])
            : QStringLiteral("Schiene %1").arg(section + 1);
    return QStringLiteral("Kurs %1").arg(section + 1);
}

// Every cell takes a drop while moving is allowed, the empty ones too, since what counts is the
// band. Dragging needs a course in the cell.
Qt::ItemFlags BandPlanModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_movable)
        return flags;
    flags |= Qt::ItemIsDropEnabled;
    if (courseAt(index.row(), index.column()) >= 0)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions BandPlanModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList BandPlanModel::mimeTypes() const
{
    return { QString::fromLatin1(MimeType) };
}

// The drag carries the course number as decimal digits, so course 12 travels as "12", which
// bandOfDrop reads back; the plain text is for other targets. The caller takes ownership of the
// returned object. Null, when no course was among the cells, means there is nothing to drag.
QMimeData* BandPlanModel::mimeData(const QModelIndexList& indexes) const
{
    // One course is moved at a time: the first one dragged.
    for (const QModelIndex& index : indexes) {
        const int course = courseAt(index.row(), index.column());
        if (course < 0)
            continue;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(MimeType), QByteArray::number(course));
        data->setText(problem()->courseName(course));
        return data;
    }
    return nullptr;
}

// The one test behind both canDropMimeData and dropMimeData, so what the view offers and what is
// accepted cannot differ. Returns the target band or -1; course may be used only when the result
// is not -1.
int BandPlanModel::bandOfDrop(const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent,
    int& course) const
{
    if (!m_movable || !data || action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(MimeType)))
        return -1;
    bool ok = false;
    course = data->data(QString::fromLatin1(MimeType)).toInt(&ok);
    // The number comes from the drag's data and need not belong to this plan, so it is checked
    // before dropMimeData uses it as a position in bandOfCourse.
    if (!ok || !m_plan || course < 0 || course >= int(m_plan->bandOfCourse.size()))
        return -1;
    // Dropped on a cell: that cell's band; between rows: the row the view names.
    const int band = parent.isValid() ? parent.row() : row;
    return band >= 0 && band < int(m_courses.size()) ? band : -1;
}

bool BandPlanModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) const
{
    int course = -1;
    return bandOfDrop(data, action, row, parent, course) >= 0;
}

bool BandPlanModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    int course = -1;
    const int band = bandOfDrop(data, action, row, parent, course);
    if (band < 0)
        return false;
    // Dropping a course on another cell of its own band changes nothing and sends no signal.
    if (band != m_plan->bandOfCourse[std::size_t(course)])
        emit courseDropped(course, band);
    // The model changes through the tab, not through the view's removal of the dragged cell.
    return false;
}

// ---- the Nichtwahlen

UnplacedModel::UnplacedModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// One row for each choice of a pupil that the plan gives no course. The reason is worked out here
// once, as data() is asked again and again while the view paints. A plan that does not fit leaves
// the table empty.
void UnplacedModel::setPlan(const planning::CompiledProblem* model, const Plan* plan)
{
    beginResetModel();
    m_model = model;
    const Problem* problem = model ? &model->problem() : nullptr;
    m_plan = plan;
    m_rows.clear();
    if (validPlan(problem, plan)) {
        for (int p = 0; p < int(problem->pupils.size()); ++p) {
            const auto& placed = plan->courseOfChoice[std::size_t(p)];
            // j counts the pupil's choices and is stored in the row, because data() finds the
            // offer through the same position in the pupil's choices.
            for (int j = 0; j < int(placed.size()); ++j)
                if (placed[std::size_t(j)] < 0)
                    m_rows.push_back({ p, j, planning::unplacedReason(*model, *plan, p, j) });
        }
    }
    endResetModel();
}

void UnplacedModel::reload()
{
    setPlan(m_model, m_plan);
}

int UnplacedModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UnplacedModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnplacedModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    // The position of the pupil, the same in every column, so a view can go from any cell to the
    // pupil without comparing names.
    if (role == PupilRole)
        return row.pupil;
    // Hovering shows the same text as the cell, which helps where a long reason is cut off.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The rows hold positions, and names are looked up in the problem each time. If pupils or
    // choices change, reload has to come before the next painting.
    const planning::Pupil& pupil = problem()->pupils[std::size_t(row.pupil)];
    const planning::Offer& offer = problem()->offers[std::size_t(pupil.choices[std::size_t(row.choice)])];
    switch (index.column()) {
    case Pupil:
        return pupil.name;
    case Subject:
        return offer.subject;
    case Kursart:
        return offer.kursart;
    case Reason:
        return row.reason;
    }
    return {};
}

QVariant UnplacedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Pupil:
        return QStringLiteral("Schüler");
    case Subject:
        return QStringLiteral("Fach");
    case Kursart:
        return QStringLiteral("Kursart");
    case Reason:
        return QStringLiteral("Grund");
    }
    return {};
}

// ---- the variants

VariantsModel::VariantsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Measures every variant against the problem as it stands now, so the figures are comparable even
// if the problem changed after a variant was made. The pointer to the list is kept and read by
// data(), so a change of the list needs a new call. A number in shown that matches no row marks
// none.
void VariantsModel::setVariants(const planning::CompiledProblem* model, const std::vector<planning::Variant>* variants, int shown)
{
    const Problem* problem = model ? &model->problem() : nullptr;
    beginResetModel();
    m_variants = variants;
    m_figures.clear();
    m_shown = shown;
    m_best = -1;
    if (problem && variants) {
        for (const planning::Variant& variant : *variants)
            // A variant of other courses (the course plan changed since) cannot be measured: it counts as worst.
            m_figures.push_back(validPlan(problem, &variant.plan) ? planning::measure(*model, variant.plan) : worstFigures());
        // better has to hold strictly for a later variant to take over, so of equally good ones
        // the first stays the best.
        for (int v = 0; v < int(m_figures.size()); ++v)
            if (m_best < 0 || planning::better(m_figures[std::size_t(v)], m_figures[std::size_t(m_best)]))
                m_best = v;
    }
    endResetModel();
}

int VariantsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_figures.size());
}

int VariantsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VariantsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const planning::Variant& variant = (*m_variants)[std::size_t(index.row())];
    const planning::Figures& f = m_figures[std::size_t(index.row())];
    const bool measurable = f.rulesBroken != std::numeric_limits<int>::max();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return index.row() == m_shown ? QStringLiteral("▶ %1").arg(variant.name) : variant.name;
        case Made:
            return variant.made.toString(QStringLiteral("dd.MM. HH:mm:ss"));
        case RulesBroken:
            return measurable ? QVariant(f.rulesBroken) : QVariant(QStringLiteral("–"));
        case Unplaced:
            return measurable ? QVariant(f.unplaced) : QVariant(QStringLiteral("–"));
        case LargestDifference:
            return measurable ? QVariant(f.largestDifference()) : QVariant(QStringLiteral("–"));
        case SameBand:
            return measurable ? QVariant(f.sameBand) : QVariant(QStringLiteral("–"));
        }
    }
    if (role == Qt::FontRole && index.row() == m_shown) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // Again by column order: the figures start at RulesBroken and are set to the right.
    if (role == Qt::TextAlignmentRole && index.column() >= RulesBroken)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        QString tip = QStringLiteral("%1, erstellt am %2").arg(variant.name, variant.made.toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm:ss")));
        // A seed of 0 or less is left out of the text.
        if (variant.seed > 0)
            tip += QStringLiteral(", Startwert %1").arg(variant.seed);
        if (!measurable)
            tip += QStringLiteral("\nPasst nicht mehr zum Kursplan: die Zahl der Kurse hat sich seither geändert.");
        else if (index.row() == m_best)
            tip += QStringLiteral("\nDie beste Variante nach den Kennzahlen");
        if (index.row() == m_shown)
            tip += QStringLiteral("\nIm Schienenplan gezeigt");
        return tip;
    }
    // If no variant can be measured, m_best is still 0, the first row. The test for measurable
    // keeps that row from being marked as best.
    if (role == Qt::BackgroundRole && index.row() == m_best && measurable)
        return QBrush(QColor(0xd8, 0xf0, 0xd8));
    if (role == Qt::ForegroundRole && index.row() == m_best && measurable)
        return QBrush(Qt::black);
    return {};
}

QVariant VariantsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both lists are read by column number, so they must have the order and the length of the
    // column enum; a new column needs an entry in each.
    static const char* const Names[] = { "Variante", "Erstellt", "Regelverstöße", "Nichtwahlen", "Größte Differenz",
        "Parallel in einer Schiene" };
    static const char* const Tips[] = { "Der Name der Variante; ▶ die im Schienenplan gezeigte", "Wann sie entstand",
        "Verletzte Regeln", "Wahlen, die der Plan nicht setzt", "Die größte Differenz der Größen paralleler Kurse",
        "Paare paralleler Kurse eines Fachs in einer Schiene" };
    // The arrays have no bounds check of their own, so a section outside the columns has to stop
    // here.
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(role == Qt::DisplayRole ? Names[section] : Tips[section]);
}

// Rules count the bands from 1, the plan from 0: a rule with "3" gives 2. Text that is no number
// is passed over, the first rule that fits the course wins, and -1 means the course is not pinned.
int pinnedBand(const Problem& problem, int course)
{
    for (const planning::Rule& rule : problem.rules) {
        bool ok = false;
        const int band = rule.b.trimmed().toInt(&ok);
        if (rule.kind == planning::RuleKind::CourseInBand && ok && problem.courseByName(rule.a) == course)
            return band - 1;
    }
    return -1;
}

// Measures both plans against the same problem and lists figure by figure which is better, then
// the courses that lie in different bands. Unlike setVariants it does not test whether the plans
// fit, so the caller must pass plans made for this problem's courses and pupils.
VariantComparison compareVariantPlans(const planning::CompiledProblem& problem, const Plan& first, const Plan& second)
{
    VariantComparison out;
    const planning::Figures a = planning::measure(problem, first);
    const planning::Figures b = planning::measure(problem, second);
    // Fewer is better for every figure.
    const auto add = [&](const char* name, const QString& x, const QString& y, int cmp) {
        // The sign becomes the number of the better plan: below 0 gives 1, above 0 gives 2, equal
        // gives 0. With 3 and 5 choices not placed, 3 - 5 is -2 and the first plan is marked.
        out.rows.push_back({ QString::fromUtf8(name), x, y, cmp < 0 ? 1 : cmp > 0 ? 2 : 0 });
    };
    const auto number = [&](const char* name, int x, int y) { add(name, QString::number(x), QString::number(y), x - y); };
    const auto list = [](const std::vector<int>& values) {
        QStringList parts;
        for (int v : values)
            parts.append(QString::number(v));
        return parts.isEmpty() ? QStringLiteral("–") : parts.join(QStringLiteral(", "));
    };
    number("Regelverstöße", a.rulesBroken, b.rulesBroken);
    number("Nichtwahlen", a.unplaced, b.unplaced);
    number("Größte Kursdifferenz", a.largestDifference(), b.largestDifference());
    // The lists are compared from the front, and the first entry that differs decides: 2, 1 is
    // better than 2, 2. Where one list is the beginning of the other, the shorter one counts as
    // better.
    add("Kursdifferenzen", list(a.differences), list(b.differences),
        a.differences == b.differences ? 0 : std::lexicographical_compare(a.differences.begin(), a.differences.end(),
                                                   b.differences.begin(), b.differences.end())
            ? -1
            : 1);
    number("Parallele Kurse in einer Schiene", a.sameBand, b.sameBand);
    // better decides the whole, not a count of the rows above, so a plan can win here and still be
    // worse in single figures. It is asked both ways round to tell a tie from a loss.
    const int overall = planning::better(a, b) ? -1 : planning::better(b, a) ? 1 : 0;
    add("Insgesamt", overall < 0 ? QStringLiteral("besser") : overall > 0 ? QStringLiteral("schlechter") : QStringLiteral("gleich gut"),
        overall > 0 ? QStringLiteral("besser") : overall < 0 ? QStringLiteral("schlechter") : QStringLiteral("gleich gut"), overall);
    // Stops at the shorter of the two plans, so a course that only one of them has is not listed
    // as moved.
    for (int k = 0; k < int(first.bandOfCourse.size()) && k < int(second.bandOfCourse.size()); ++k)
        if (first.bandOfCourse[std::size_t(k)] != second.bandOfCourse[std::size_t(k)])
            out.moved.push_back(k);
    return out;
}

} // namespace fw::coordinator
