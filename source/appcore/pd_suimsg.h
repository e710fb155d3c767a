#pragma once
// Every message the program shows goes through these wrappers: a fixed caption, icon, buttons
// and system sound per kind, through the replaceable UI service.
#include "Format.h"
#include "UiService.h"

#include <QString>

bool MsgConfirm(const QString& Msg);
void MsgInformation(const QString& Msg);
void MsgError(const QString& Msg);
void MsgWarning(const QString& Msg);
bool MsgWarningYesNo(const QString& Msg);

template <class... Args> void MsgErrorFmt(const QString& Fmt, const Args&... args)
{
    MsgError(Format(Fmt, args...));
}
template <class... Args> void MsgWarningFmt(const QString& Fmt, const Args&... args)
{
    MsgWarning(Format(Fmt, args...));
}
template <class... Args> bool MsgWarningYesNoFmt(const QString& Fmt, const Args&... args)
{
    return MsgWarningYesNo(Format(Fmt, args...));
}

// The platform's standard dialog; Left/Top >= 0 place it, both negative centre it.
int ShowMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      const QString& HelpFile, int Top, int Left, int HelpCtx);
int ShowMessageDialogSimple(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                            int HelpCtx);
bool ConfirmYesNo(const QString& Msg);
// Shows the "temporarily unavailable" note, then ends the caller's operation silently.
[[noreturn]] void ShowFeatureUnavailable(const QString& Name);
