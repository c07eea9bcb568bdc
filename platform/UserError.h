#pragma once
#include <QString>
#include <stdexcept>

namespace fw::platform {

// An error whose message is German and complete, meant for the program's general error report, which
// shows what() as UTF-8.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace fw::platform
