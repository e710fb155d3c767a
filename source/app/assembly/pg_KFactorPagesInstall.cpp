#include "pg_KFactorPagesInstall.h"

#include "dm_AccessQueue.h"
#include "frm_SelectRV5.h"
#include "pd_valueaccessors.h"
#include "pg_AnalogOutput.h"
#include "pg_GasComposition.h"
#include "pg_KFactor.h"
#include "pg_OutputTest.h"
#include "pg_PulseOutput.h"

#include <QLayout>
#include <QPointer>
#include <QScrollArea>

namespace {

// The view's movie, sheets and current page as the pages ask for them; nothing once the view
// is gone.
TPageHost viewHost(TfrmSelectRV5& view)
{
    const QPointer<TfrmSelectRV5> v(&view);
    TPageHost host;
    host.SendMovieCommand = [v](const QString& command) {
        if (v)
            v->SendMovieCommand(command);
    };
    host.ShowSheet = [v](TUIDialogPage page) {
        if (v)
            v->ShowPageSheet(page);
    };
    host.SetCurrentPage = [v](TUIDialogPage page) {
        if (v)
            v->Navigation().SetCurrentPage(page);
    };
    host.GetCurrentPage = [v] { return v ? v->Navigation().CurrentPage() : dpMain; };
    return host;
}

// Puts a page into its tab; the tab carries the sheet's name, the page inside it is named after
// its class. The K-factor page is taller than the slide-in panel, so the pages scroll in their
// tabs rather than being squeezed over each other.
template <class TPage> TPage* place(TfrmSelectRV5& view, TUIDialogPage page, TPage* p)
{
    p->setObjectName(QStringLiteral("pg") + p->objectName().mid(2));
    view.SetPage(page, p);
    view.Navigation().SetPageHooks(page, *p, *p);
    QWidget* tab = view.PageTab(page);
    tab->layout()->removeWidget(p);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("scr") + p->objectName().mid(2));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(p);
    tab->layout()->addWidget(scroll);
    return p;
}

// A page the installers put into the view, as the navigation serves its hooks.
template <class TPage> TPage* pageOf(const TfrmSelectRV5& view, TUIDialogPage page)
{
    return dynamic_cast<TPage*>(view.Navigation().PageHooks(page));
}

} // namespace

void InstallKFactorPages(TfrmSelectRV5& view, TValueAccessors& values, TpgAnalogOutput* analog,
                         TpgPulseOutput* pulse)
{
    const TInstrumentServices& s = view.Services();
    if (!s.Queue)
        return;
    for (TUIDialogPage page : {dpKFactor, dpGasComposition, dpTestAnalogOutput, dpTestPulseOutput})
        if (!view.PageTab(page))
            return;
    TdmAccessQueue& queue = *s.Queue;

    auto* kfactor = place(view, dpKFactor, new TpgKFactor(values, queue, viewHost(view)));
    auto* composition = place(view, dpGasComposition, new TpgGasComposition(values, *kfactor));
    kfactor->SetGasComposition(composition);

    auto* analogTest =
        place(view, dpTestAnalogOutput, new TpgTestAnalogOutput(values, queue, viewHost(view)));
    auto* pulseTest =
        place(view, dpTestPulseOutput, new TpgTestPulseOutput(values, queue, viewHost(view)));
    if (analog)
        AddOutputTestButton(*analog, *analogTest);
    if (pulse)
        AddOutputTestButton(*pulse, *pulseTest);
}

TpgKFactor* KFactorPageOf(const TfrmSelectRV5& view)
{
    return pageOf<TpgKFactor>(view, dpKFactor);
}

TpgGasComposition* GasCompositionPageOf(const TfrmSelectRV5& view)
{
    return pageOf<TpgGasComposition>(view, dpGasComposition);
}

TpgTestAnalogOutput* AnalogOutputTestOf(const TfrmSelectRV5& view)
{
    return pageOf<TpgTestAnalogOutput>(view, dpTestAnalogOutput);
}

TpgTestPulseOutput* PulseOutputTestOf(const TfrmSelectRV5& view)
{
    return pageOf<TpgTestPulseOutput>(view, dpTestPulseOutput);
}
