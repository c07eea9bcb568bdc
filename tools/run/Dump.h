#pragma once
#include "base/PupilRecord.h"

#include <QJsonObject>

class QWidget;

namespace fw::run {

QJsonObject dumpControl(const QWidget* control);
QJsonObject dumpPage(const QWidget* page);
QJsonObject dumpRecord(const PupilRecord& record);

} // namespace fw::run
