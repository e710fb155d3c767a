#pragma once
// What a page's check found wrong: the message to show and the control to focus.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

struct TPageFailure
{
    QString Message;
    QPointer<QWidget> Control;
};
using TPageCheck = std::optional<TPageFailure>;
