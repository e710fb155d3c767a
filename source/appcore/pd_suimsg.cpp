/*
 * Implements the message wrappers. The five Msg functions share showBox, which sets the arrow
 * cursor when asked, plays the kind's system sound and passes the caption, type, buttons and
 * button texts to the UI service. ShowMessageDialog instead sends an unskinned request with a help
 * file, a help context and a position but no caption; its Simple and ConfirmYesNo forms pass -1,
 * -1 to centre it.
 */
#include "pd_suimsg.h"

#include "Exceptions.h"

namespace {

// Returns the UI service's result unchanged; the yes/no callers compare it with mrYes.
int showBox(const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
            TSystemSound sound, bool arrowCursor, QStringList buttonTexts)
{
    if (arrowCursor)
        UI().SetCursor(TCursorKind::Default);
    UI().PlaySystemSound(sound);
    TMessageBoxRequest r;
    r.caption = caption;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.buttonTexts = std::move(buttonTexts);
    return UI().ShowMessageBox(r);
}

const QStringList kYesNo{QStringLiteral("Yes"), QStringLiteral("No")};
const QStringList kOk{QStringLiteral("Ok")};

} // namespace

bool MsgConfirm(const QString& Msg)
{
    return showBox(QStringLiteral("Confirm"), Msg, TMsgDlgType::mtConfirmation, mbYes | mbNo,
                   TSystemSound::IconQuestion, true, kYesNo) == mrYes;
}

void MsgInformation(const QString& Msg)
{
    showBox(QStringLiteral("Information"), Msg, TMsgDlgType::mtInformation, mbOK,
            TSystemSound::IconAsterisk, true, kOk);
}

void MsgError(const QString& Msg)
{
    showBox(QStringLiteral("Error"), Msg, TMsgDlgType::mtError, mbOK, TSystemSound::IconHand, true,
            kOk);
}

void MsgWarning(const QString& Msg)
{
    showBox(QStringLiteral("Warning"), Msg, TMsgDlgType::mtWarning, mbOK,
            TSystemSound::IconExclamation, true, kOk);
}

bool MsgWarningYesNo(const QString& Msg)
{
    // Unlike the other wrappers, this one leaves the cursor as it is.
    return showBox(QStringLiteral("Warning"), Msg, TMsgDlgType::mtWarning, mbYes | mbNo,
                   TSystemSound::IconExclamation, false, kYesNo) == mrYes;
}

int ShowMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      const QString& HelpFile, int Top, int Left, int HelpCtx)
{
    TMessageBoxRequest r;
    r.text = Msg;
    r.type = DlgType;
    r.buttons = Buttons;
    r.helpFile = HelpFile;
    r.helpContext = HelpCtx;
    r.left = Left;
    r.top = Top;
    r.skinned = false;
    return UI().ShowMessageBox(r);
}

int ShowMessageDialogSimple(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                            int HelpCtx)
{
    return ShowMessageDialog(Msg, DlgType, Buttons, QString(), -1, -1, HelpCtx);
}

bool ConfirmYesNo(const QString& Msg)
{
    return ShowMessageDialogSimple(Msg, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

void ShowFeatureUnavailable(const QString& Name)
{
    ShowMessageDialogSimple(QStringLiteral("[") + Name +
                                QStringLiteral("]\rThis feature is temporarily "
                                               "unavailable.\rPlease check in a "
                                               "newer program build."),
                            TMsgDlgType::mtInformation, mbOK, 0);
    // The EAbort ends the caller's operation; it is one of the silent aborts that the exception
    // filter keeps out of reports.
    throw EAbort();
}
