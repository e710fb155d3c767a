#pragma once
// What the lower layers need of the user interface: message boxes, input and file-name prompts,
// the hourglass cursor, sounds. One replaceable service: the program installs Qt dialogs, tests
// install a scripted fake, and the default (before either) answers every box with its default
// button and records nothing, so no code below the GUI ever blocks on a modal dialog.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as flags.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbClose = 1u << 8,
};
using TMsgDlgButtons = unsigned;

// Modal results keep their classic values.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
};

// The system sounds that go with the message-box kinds.
enum class TSystemSound { None, IconQuestion, IconAsterisk, IconHand, IconExclamation, Default };

enum class TCursorKind { Default, HourGlass };

struct TMessageBoxRequest
{
    QString caption;
    QString text;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    TMsgDlgButtons buttons = mbOK;
    QStringList buttonTexts; // optional captions, in the order of the flags above
    int left = -1;           // negative: centred on the main window (both) or the platform's place
    int top = -1;
    QString helpFile;
    int helpContext = 0;
    bool skinned = true; // the program's own box (true) or the platform's standard dialog
};

class IUiService
{
  public:
    virtual ~IUiService() = default;
    virtual int ShowMessageBox(const TMessageBoxRequest& request) = 0;
    // A box shown before any window exists (the missing bundle); no owner.
    virtual void ShowSystemError(const QString& caption, const QString& text) = 0;
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& value) = 0;
    virtual std::optional<QString> FileNamePrompt(bool save, const QString& caption,
                                                  const QString& folder, const QString& filter) = 0;
    virtual void SetCursor(TCursorKind kind) = 0;
    virtual TCursorKind Cursor() const = 0;
    virtual void PlaySystemSound(TSystemSound sound) = 0;
    // One of the named sounds of the sound module ("wavCommFail", ...).
    virtual void PlaySound(const QString& name) = 0;
};

// The service in force (never null).
IUiService& UI();
// Installs a service and returns the previous one (restore it when done).
std::unique_ptr<IUiService> SetUiService(std::unique_ptr<IUiService> service);

// The hourglass while it lives, the previous cursor after, on every path.
class THourGlass
{
  public:
    THourGlass() : FPrevious(UI().Cursor()) { UI().SetCursor(TCursorKind::HourGlass); }
    ~THourGlass() { UI().SetCursor(FPrevious); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

  private:
    TCursorKind FPrevious;
};
