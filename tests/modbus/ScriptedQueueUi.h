#pragma once
// The access queue's communication-problem prompt for tests: answers from a script (Cancel when
// it runs out), keeps what it was shown, and writes "prompt" into a shared log when one is given,
// so the order against the main window's messages can be checked. OnPrompt runs while the prompt
// is up, as the user may mend the line before answering.
#include "UiService.h"
#include "dm_AccessQueue.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class TScriptedQueueUi : public IAccessQueueUi
{
  public:
    std::deque<int> answers;
    std::vector<QStringList> shown;
    QStringList* log = nullptr;
    QObject* main = nullptr;
    std::function<void()> OnPrompt;
    int ShowCommProblem(const QStringList& details) override
    {
        shown.push_back(details);
        if (OnPrompt)
            OnPrompt();
        if (log)
            *log << QStringLiteral("prompt");
        if (answers.empty())
            return mrCancel;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QObject* MainWindow() override { return main; }
};
