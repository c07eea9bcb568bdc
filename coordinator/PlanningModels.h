#pragma once
// The tables of the "Kursplanung" tab as models over the tab's problem and plan. The models hold no copy:
// the tab owns the Problem and the plan and tells a model to reset when either changes.
#include "planning/kursplan.h"
#include "planning/model.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace fw::coordinator {

// The course plan: per subject and Kursart the pupils who chose it, the courses it opens and the least and
// largest size of a course. Courses and sizes are editable; a change is passed to `changed` with the offer's
// row and whether the number of courses changed (which makes a plan of the old courses void).
class CoursePlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Subject, Kursart, Pupils, Courses, Least, Most, ColumnCount };

    explicit CoursePlanModel(QObject* parent = nullptr);
    // The problem shown; it must outlive the model or be replaced before it goes.
    void setProblem(planning::Problem* problem);
    void setEditable(bool editable);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void offerChanged(int offer, bool coursesChanged);

private:
    planning::Problem* m_problem = nullptr;
    std::vector<int> m_demand;
    bool m_editable = true;
};

// The rules, one a row: the kind as the rules file names it and its two texts.
class RulesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Kind, A, B, ColumnCount };

    explicit RulesModel(QObject* parent = nullptr);
    void setProblem(planning::Problem* problem);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    planning::Problem* m_problem = nullptr;
};

// The band plan: one row per band, its courses side by side, each with its size and, where a rule names
// one, its teacher. A course over its largest size (or under its least) is marked. A course is dragged to
// another band's row; the drop is handed to `courseDropped`, which re-places the pupils.
class BandPlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CourseRole = Qt::UserRole + 1; // the course index of a cell, -1 for an empty one
    static constexpr const char* MimeType = "application/x-faecherwahl-kurs";

    explicit BandPlanModel(QObject* parent = nullptr);
    // Shows the plan of the problem (both owned by the caller); an empty plan shows the empty bands.
    void setPlan(const planning::CompiledProblem* problem, const planning::Plan* plan);
    void setMovable(bool movable);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

signals:
    void courseDropped(int course, int band);

private:
    int courseAt(int band, int slot) const;
    int bandOfDrop(const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent, int& course) const;
    const planning::Problem* problem() const { return m_model ? &m_model->problem() : nullptr; }

    const planning::CompiledProblem* m_model = nullptr;
    const planning::Plan* m_plan = nullptr;
    std::vector<std::vector<int>> m_courses; // per band its courses, in course order
    std::vector<int> m_sizes;
    std::vector<QString> m_teachers; // per course
    std::vector<int> m_pinned; // per course the band a rule holds it to, -1: none
    std::vector<int> m_pupilsInBand; // per band the pupils with a course in it
    std::vector<QStringList> m_broken; // per course the broken rules that name it
    std::vector<QString> m_bandTips; // per band what the plan's report says of it
    bool m_movable = true;
};

// The choices the plan leaves out ("Nichtwahlen"): the pupil, the subject, the Kursart and why.
class UnplacedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pupil, Subject, Kursart, Reason, ColumnCount };
    static constexpr int PupilRole = Qt::UserRole + 1; // the pupil's index in the problem

    explicit UnplacedModel(QObject* parent = nullptr);
    void setPlan(const planning::CompiledProblem* problem, const planning::Plan* plan);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        int pupil;
        int choice;
        QString reason;
    };
    const planning::Problem* problem() const { return m_model ? &m_model->problem() : nullptr; }
    const planning::CompiledProblem* m_model = nullptr;
    const planning::Plan* m_plan = nullptr;
    std::vector<Row> m_rows;
};

// Per course the pupils placed in it, by name, in the input's order.
QStringList pupilsOfCourse(const planning::Problem& problem, const planning::Plan& plan, int course);
// The teacher a "Lehrkraft" rule gives each course, "" for none.
std::vector<QString> teachersOfCourses(const planning::Problem& problem);

// The variants kept from the searches of this year: the name, when it was made, and its figures; the one
// shown in the band plan is marked. The rows are in the order the variants were made.
class VariantsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Made, RulesBroken, Unplaced, LargestDifference, SameBand, ColumnCount };

    explicit VariantsModel(QObject* parent = nullptr);
    // The variants of the problem (both owned by the caller); `shown` the row of the plan shown, -1: none.
    void setVariants(const planning::CompiledProblem* problem, const std::vector<planning::Variant>* variants, int shown);
    const planning::Figures& figures(int row) const { return m_figures[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<planning::Variant>* m_variants = nullptr;
    std::vector<planning::Figures> m_figures; // per variant, measured against the problem as it is now
    int m_shown = -1;
    int m_best = -1;
};

// The band (from 0) a rule "Kurs in Schiene" holds the course to, -1 for none: a pinned course.
int pinnedBand(const planning::Problem& problem, int course);

// Two plans of one problem side by side: each figure of both, which is better, and the courses whose band
// differs, in course order.
struct VariantComparison {
    struct Row {
        QString name; // "Nichtwahlen"
        QString first;
        QString second;
        int better = 0; // 1 or 2: that plan's figure is better; 0: equal
    };
    std::vector<Row> rows; // the figures in the order plans are compared, then the verdict of the whole
    std::vector<int> moved;
};
VariantComparison compareVariantPlans(const planning::CompiledProblem& problem, const planning::Plan& first,
    const planning::Plan& second);

} // namespace fw::coordinator
