#pragma once
// Every handler of a page is connected through connectHandler. An exception that a handler throws is caught
// inside the slot, and its message goes to the general error report: Qt's signal dispatch must never see
// an exception (Qt calls that undefined behaviour). The program goes on after the report, as it does after
// any error a handler meets. Application::notify stays the last net for the handlers of events.
#include <QMetaObject>
#include <QObject>
#include <utility>

namespace fw::platform {

// Hands the exception being handled to the general error report: the message of a std::exception (its
// what() is UTF-8), else "Unbekannter Fehler". A ProgramHalted (platform/Platform.h) is the end of the
// handler, not an error, and reports nothing. Call it only inside a catch block.
void reportCurrentException();

// Runs a handler; whatever it throws ends there.
template <typename Handler> void runHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportCurrentException();
    }
}

// Connects `signal` of `sender` to the member handler of `receiver`, which takes no argument or the
// signal's one argument, through runHandler.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(
    const Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
{
    return QObject::connect(
        sender, signal, receiver, [receiver, handler] { runHandler([&] { (receiver->*handler)(); }); });
}

template <typename Sender, typename Signal, typename Receiver, typename Argument>
QMetaObject::Connection connectHandler(
    const Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)(Argument))
{
    return QObject::connect(sender, signal, receiver,
        [receiver, handler](Argument argument) { runHandler([&] { (receiver->*handler)(argument); }); });
}

// The same for a handler without arguments given as a function object; `context` ends the connection.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectHandler(const Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)] { runHandler(handler); });
}

} // namespace fw::platform
