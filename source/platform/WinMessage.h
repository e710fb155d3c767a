#pragma once
// Window messages keep their numbers: one QEvent subtype carries (message, WParam, LParam, text).
// A posted message is postEvent, a sent one sendEvent; a window handle is a QPointer, and
// "is the window still there" is a null check.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

constexpr int WM_CLOSE = 0x0010;
constexpr int WM_FONTCHANGE = 0x001D;
constexpr int WM_USER = 0x0400;
constexpr int WM_BRINGTOFRONT = 300; // the single-instance signal

class TWinMessageEvent : public QEvent
{
  public:
    static QEvent::Type EventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    TWinMessageEvent(int msg, qintptr wParam, qintptr lParam, QString text = {})
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam), Text(std::move(text))
    {
    }
    int Msg;
    qintptr WParam;
    qintptr LParam;
    QString Text;
    qintptr Result = 0; // what a sent message answers
};

// Posts the message to the receiver's queue; false when the receiver is gone.
inline bool PostMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0,
                        QString text = {})
{
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver,
                                new TWinMessageEvent(msg, wParam, lParam, std::move(text)));
    return true;
}

// Delivers the message now and returns the receiver's answer (0 when the receiver is gone).
inline qintptr SendMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0,
                           QString text = {})
{
    if (!receiver)
        return 0;
    TWinMessageEvent ev(msg, wParam, lParam, std::move(text));
    QCoreApplication::sendEvent(receiver, &ev);
    return ev.Result;
}
