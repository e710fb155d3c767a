#pragma once
// For widget tests: acts on a modal window from inside its own event loop, so no test blocks on
// it. Header only, since the test support library has no widgets.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Runs check on the modal window that is open when the event loop next turns, then closes that
// window if it is still open, so a failed check never leaves a test waiting.
inline void OnNextModal(std::function<void(QDialog&)> check)
{
    QTimer::singleShot(0, qApp, [check = std::move(check)] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal window is open";
            return;
        }
        check(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

template <class T> T* Child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}
