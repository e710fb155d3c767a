#pragma once
// Answers the next modal dialog from inside its own event loop: polls for it a bounded number
// of times, then runs the answer (click a button, close it). A test never blocks on a dialog.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

inline void AnswerNextModal(std::function<void(QWidget*)> answer, int tries = 500)
{
    QTimer::singleShot(5, qApp, [answer = std::move(answer), tries]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            answer(w);
            return;
        }
        if (tries > 0)
            AnswerNextModal(std::move(answer), tries - 1);
    });
}

// Clicks the modal dialog's child button of that object name.
template <class TButton> void ClickInNextModal(const QString& buttonName)
{
    AnswerNextModal([buttonName](QWidget* w) {
        if (auto* b = w->findChild<TButton*>(buttonName))
            b->click();
    });
}
