#pragma once
// No exception may cross Qt's event dispatch. Every slot, timer handler, queued callback and
// movie command runs through guarded(): silent aborts end quietly, every other exception goes
// to the application's handler ("Application Error: " and its message).
#include "Exceptions.h"

#include <QObject>
#include <functional>
#include <type_traits>

using TApplicationExceptionHandler = std::function<void(const std::exception&)>;

// Installs the application's handler and returns the previous one.
TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
// Silent aborts are dropped here; anything else reaches the installed handler.
void HandleApplicationException(const std::exception& e);
// The text the default handler shows.
QString ApplicationErrorText(const std::exception& e);

template <class F> void guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    } catch (...) {
        HandleApplicationException(Exception(QStringLiteral("Unknown exception")));
    }
}

// Connects a signal to f through guarded(), so that no exception leaves the slot. f takes the
// signal's arguments or none. The connection goes with context, as QObject::connect's does.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       F f)
{
    return QObject::connect(
        sender, signal, context,
        [f = std::move(f)]<class... A>(const A&... args) requires(
            std::is_invocable_v<const F&, const A&...> || std::is_invocable_v<const F&>) {
            guarded([&] {
                if constexpr (std::is_invocable_v<const F&, const A&...>)
                    f(args...);
                else
                    f();
            });
        });
}
