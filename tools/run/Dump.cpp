/*
 * Turns the state of the running program into JSON: a page with its controls, or a pupil's record.
 * A page dump calls the control dump for its named direct children and files each result under the
 * object name; the record dump reads plain data and needs no widget. Both results carry the event
 * "dump" and tell by "page" what they describe. Everything is read through const access, so a dump
 * leaves the widgets and the record as they were.
 */
#include "tools/run/Dump.h"

#include "platform/Controls.h"
#include "platform/RadioGroup.h"
#include "platform/ValueListEditor.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace fw::run {

namespace {
    QJsonArray geometry(const QRect& r)
    {
        return { r.x(), r.y(), r.width(), r.height() };
    }
    QJsonArray strings(const QStringList& list)
    {
        return QJsonArray::fromStringList(list);
    }
    // Lists a set's members as numbers in ascending order by asking for every value from 0 to bits
    // - 1: a set holding 2 and 5 gives [2,5], an empty one []. bits must cover the set's whole
    // range, since a member at or above it would be left out without notice.
    template <typename Set> QJsonArray members(Set set, int bits)
    {
        QJsonArray result;
        for (int i = 0; i < bits; ++i)
            if (set.contains(i))
                result.append(i);
        return result;
    }
} // namespace

// Fills in the fields common to all controls, then those of the first class that matches; a cast
// also accepts derived classes. w must not be null.
QJsonObject dumpControl(const QWidget* w)
{
    QJsonObject o;
    // isHidden() rather than isVisible(): a control that was not hidden itself counts as visible
    // even while its page is not shown.
    o["visible"] = !w->isHidden();
    o["geometry"] = geometry(w->geometry());
    // pixelSize() is -1 for a font sized in points; QFontInfo then gives the pixels of the font
    // really used.
    o["fontPx"] = w->font().pixelSize() > 0 ? w->font().pixelSize() : QFontInfo(w->font()).pixelSize();
    o["fontColor"] = platform::colorName(platform::fontColor(w));
    if (auto* g = qobject_cast<const RadioGroup*>(w)) {
        o["type"] = "radiogroup";
        o["caption"] = g->title();
        o["items"] = strings(g->items());
        o["itemIndex"] = g->itemIndex();
        o["color"] = g->isWhite() ? "white" : "btnface";
    } else if (auto* b = qobject_cast<const QPushButton*>(w)) {
        o["type"] = "button";
        o["caption"] = b->text();
        o["hint"] = platform::hint(b);
        o["showHint"] = platform::showHint(b);
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
        o["type"] = "label";
        o["caption"] = l->text();
        // The palette's colour, reported whether or not the label paints its background.
        o["color"] = platform::colorName(l->palette().color(QPalette::Window));
    } else if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) {
        o["type"] = "memo";
        o["lines"] = QJsonArray::fromStringList(platform::memoLines(m));
        o["readOnly"] = m->isReadOnly();
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        o["type"] = "edit";
        o["text"] = e->text();
    } else if (auto* list = qobject_cast<const QListWidget*>(w)) {
        o["type"] = "listbox";
        o["items"] = QJsonArray::fromStringList(platform::listItems(list));
    } else if (auto* grid = qobject_cast<const ValueListEditor*>(w)) {
        o["type"] = "grid";
        QJsonArray rows;
        // Data rows count from 1, so the last one is dataRowCount() itself; a grid without rows
        // gives [].
        for (int r = 1; r <= grid->dataRowCount(); ++r)
            rows.append(QJsonArray { grid->key(r), grid->value(r) });
        o["rows"] = rows;
        o["currentRow"] = grid->currentDataRow();
    } else {
        // Any other widget keeps the common fields and is named by its Qt class.
        o["type"] = QString::fromLatin1(w->metaObject()->className());
    }
    return o;
}

QJsonObject dumpPage(const QWidget* page)
{
    QJsonObject controls;
    // Names starting with "qt_" belong to Qt's own helper widgets. Of two children with the same
    // name the later one replaces the earlier.
    for (const QWidget* w : page->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            controls[w->objectName()] = dumpControl(w);
    // Unlike a control's flag, the page's isVisible() also depends on its ancestors being shown.
    return QJsonObject {
        { "event", "dump" },
        { "page", page->objectName() },
        { "caption", page->windowTitle() },
        { "visible", page->isVisible() },
        { "geometry", geometry(page->geometry()) },
        { "controls", controls },
    };
}

QJsonObject dumpRecord(const PupilRecord& r)
{
    QJsonArray table;
    // The whole table from its first element, regardless of SubjectCount.
    for (const TSubjectEntry& e : r.SubjectTable)
        table.append(QJsonObject { { "Area", e.Area }, { "Kind", e.Kind }, { "Usage", e.Usage }, { "Name", e.Name } });
    // These three lists leave out element 0, so JSON index 0 holds entry 1; unfilled entries are
    // written too, which keeps each entry at its place.
    QJsonArray offered, advanced, basic;
    for (std::size_t i = 1; i < r.OfferedNames.size(); ++i)
        offered.append(r.OfferedNames[i]);
    for (std::size_t i = 1; i < r.AdvancedSubjects.size(); ++i)
        advanced.append(r.AdvancedSubjects[i]);
    for (std::size_t i = 1; i < r.BasicSubjects.size(); ++i)
        basic.append(r.BasicSubjects[i]);
    QJsonObject o {
        { "SchoolInClass10", r.SchoolInClass10 },
        { "RepeatedYear", r.RepeatedYear },
        { "CurrentClass", r.CurrentClass },
        { "LanguageSequence", r.LanguageSequence },
        { "ConfessionText", r.ConfessionText },
        { "SexText", r.SexText },
        { "SubjectTable", table },
        { "SubjectCount", r.SubjectCount },
        { "AdvancedEligibleSet", members(r.AdvancedEligibleSet, 32) },
        { "BasicEligibleSet", members(r.BasicEligibleSet, 32) },
        { "OfferedNames", offered },
        { "AdvancedSubjects", advanced },
        { "BasicSubjects", basic },
        { "BasicCount", r.BasicCount },
        { "NaturalScienceCount", r.NaturalScienceCount },
        { "ForeignLanguageCount", r.ForeignLanguageCount },
        { "InformaticsCount", r.InformaticsCount },
        { "AdvancedKindSet", members(r.AdvancedKindSet, 32) },
        { "CombinationNumber", r.CombinationNumber },
        { "OralExamNw4Set", members(r.OralExamNw4Set, 16) },
        { "OralExamNw5Set", members(r.OralExamNw5Set, 16) },
        { "OralExamSp4Set", members(r.OralExamSp4Set, 16) },
        { "OralExamSp5Set", members(r.OralExamSp5Set, 16) },
        { "OralExamNw4", r.OralExamNw4 },
        { "OralExamNw5", r.OralExamNw5 },
        { "OralExamSp4", r.OralExamSp4 },
        { "OralExamSp5", r.OralExamSp5 },
        { "WeeklyHours", r.WeeklyHours },
        { "WeeklyHours12", r.WeeklyHours12 },
    };
    return QJsonObject { { "event", "dump" }, { "page", "record" }, { "record", o } };
}

} // namespace fw::run
