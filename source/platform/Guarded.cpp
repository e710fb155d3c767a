#include "Guarded.h"

#include "Trace.h"
#include "UiService.h"

namespace {

void defaultHandler(const std::exception& e)
{
    TMessageBoxRequest r;
    r.caption = QStringLiteral("Error");
    r.text = ApplicationErrorText(e);
    r.type = TMsgDlgType::mtError;
    r.buttons = mbOK;
    r.skinned = false;
    UI().ShowMessageBox(r);
}

TApplicationExceptionHandler& handler()
{
    static TApplicationExceptionHandler h = defaultHandler;
    return h;
}

} // namespace

TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler h)
{
    std::swap(handler(), h);
    if (!handler())
        handler() = defaultHandler;
    return h;
}

QString ApplicationErrorText(const std::exception& e)
{
    return QStringLiteral("Application Error: ") + ExceptionMessage(e);
}

void HandleApplicationException(const std::exception& e)
{
    if (IsSilentAbort(e))
        return;
    Trace::SendError(ApplicationErrorText(e));
    try {
        handler()(e);
    } catch (...) {
        Trace::SendError(QStringLiteral("The application's exception handler failed"));
    }
}
