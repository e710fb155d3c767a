#include "pd_logpagehooks.h"

#include "Exceptions.h"
#include "dlg_HelpingHint.h"
#include "frm_SelectRV5.h"
#include "pd_loggrid.h"
#include "pd_middletier.h"

#include <memory>
#include <optional>

namespace {

// The view's hooks of one log page, for as long as the pages live.
class TLogPageHooks : public TRv5PageHooks
{
  public:
    TLogPageHooks(TLogPages& pages, TUIDialogPage page) : FPages(&pages), FPage(page) {}
    void SetupDialog() override
    {
        if (!FPages)
            return;
        FPages->SetCurrentPage(FPage);
        FPages->SetupDialog(FPage);
    }
    void GetDeviceData() override
    {
        if (FPages)
            FPages->GetDeviceData(FPage);
    }
    void PutUIData() override
    {
        if (FPages)
            FPages->PutUIData(FPage);
    }
    void FocusPageControl() override
    {
        if (!FPages)
            return;
        if (FPage == dpUserEvents)
            FPages->dbgUserChanges()->setFocus();
        else if (!FPages->TrendTabShowing())
            FPages->Grid(FPages->CurrentLog())->setFocus();
    }
    // The flow column of the options' "Round flow values" shows at once.
    void ProgramOptionsApplied() override
    {
        if (FPages && FPage == dpFlowArchive)
            FPages->ApplyRoundFlowValues();
    }
    // The frame's idle update while the page shows: the actions follow the page and tab.
    void UpdatePageControls() override
    {
        if (!FPages)
            return;
        if (FPages->CurrentPage() != FPage)
            FPages->SetCurrentPage(FPage);
        else
            FPages->UpdateActions();
    }

    // The autorun start pages' downloads; the watchdog that ends an autorun download is the
    // flow logs' own.
    bool QueueLogRequest(const QString& operation) override
    {
        if (!FPages)
            return false;
        FPages->Requests().QueueRequest(operation == u"AUTODOWNLOADWATCHDOG"
                                            ? QStringLiteral("FLOWLOGSDOWNLOADWATCHDOG")
                                            : operation);
        return true;
    }
    void ShowHourlyLogs() override
    {
        if (FPages)
            FPages->Requests().Queued_ShowHourlyLogs();
    }
    TLogPages* Pages() const { return FPages; }

  private:
    QPointer<TLogPages> FPages;
    TUIDialogPage FPage;
};

} // namespace

TLogPages& InstallLogPages(TfrmSelectRV5& view)
{
    // The view installs them when it is built; a second call finds them there.
    if (TLogPages* installed = LogPagesOf(view))
        return *installed;
    const TInstrumentServices& s = view.Services();
    if (!s.Queue || !s.Tier)
        throw Exception(QStringLiteral("The log pages need the access queue and the middle tier"));
    auto* pages = new TLogPages(*s.Queue, *s.Tier, s.Settings, &view, view.PageTab(dpFlowArchive),
                                view.PageTab(dpUserEvents));
    pages->setObjectName(QStringLiteral("LogPages"));
    pages->OnLogHelp = [] { dlgHelpingHint()->Execute(); };
    // A flow unit that could not be read stands on the status line until a later download
    // reads it; then the line the view showed before comes back.
    pages->Requests().OnStatusText =
        [v = QPointer<TfrmSelectRV5>(&view),
         before = std::make_shared<std::optional<QString>>()](const QString& text) {
            if (!v)
                return;
            if (text.isEmpty()) {
                if (*before)
                    v->SetStatusText(**before);
                before->reset();
                return;
            }
            if (!*before)
                *before = v->StatusText();
            v->SetStatusText(text);
        };
    TRv5Navigation& nav = view.Navigation();
    nav.SetPageHooks(dpFlowArchive, std::make_unique<TLogPageHooks>(*pages, dpFlowArchive));
    nav.SetPageHooks(dpUserEvents, std::make_unique<TLogPageHooks>(*pages, dpUserEvents));
    return *pages;
}

TLogPages* LogPagesOf(const TfrmSelectRV5& view)
{
    const auto* hooks =
        dynamic_cast<const TLogPageHooks*>(view.Navigation().PageHooks(dpFlowArchive));
    return hooks ? hooks->Pages() : nullptr;
}
