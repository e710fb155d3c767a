#include "UiService.h"

#include "ReplaceableService.h"
#include "Trace.h"

namespace {

// Answers every box with its first button, prompts with nothing; traces what it was asked.
class THeadlessUi : public IUiService
{
  public:
    int ShowMessageBox(const TMessageBoxRequest& r) override
    {
        Trace::Send(QStringLiteral("[headless box] %1: %2").arg(r.caption, r.text));
        if (r.buttons & mbOK)
            return mrOk;
        if (r.buttons & mbYes)
            return mrYes;
        if (r.buttons & mbRetry)
            return mrRetry;
        return mrCancel;
    }
    void ShowSystemError(const QString& caption, const QString& text) override
    {
        Trace::SendError(caption + QStringLiteral(": ") + text);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> FileNamePrompt(bool, const QString&, const QString&,
                                          const QString&) override
    {
        return std::nullopt;
    }
    void SetCursor(TCursorKind kind) override { FCursor = kind; }
    TCursorKind Cursor() const override { return FCursor; }
    void PlaySystemSound(TSystemSound) override {}
    void PlaySound(const QString&) override {}

  private:
    TCursorKind FCursor = TCursorKind::Default;
};

using TService = TReplaceableService<IUiService, THeadlessUi>;

} // namespace

IUiService& UI()
{
    return TService::Current();
}

std::unique_ptr<IUiService> SetUiService(std::unique_ptr<IUiService> service)
{
    return TService::Replace(std::move(service));
}
