/*
 * Each configuration page goes in through one template that skips any page whose tab the view
 * lacks. Two pages are then wired to the view: the system page's clock button goes to the device's
 * request row, and the Modbus page's link recorder goes to the navigation. The analog and pulse
 * output pages are returned, and may be null, so the K-factor installer can add its Test buttons
 * to them.
 */
#include "pg_ConfigPagesInstall.h"

#include "frm_SelectRV5.h"
#include "pd_rv5requests.h"
#include "pd_valueaccessors.h"
#include "pd_viewrequests.h"
#include "pg_AnalogOutput.h"
#include "pg_ModbusConfig.h"
#include "pg_PulseOutput.h"
#include "pg_SystemConfig.h"
#include "pg_TurbineConfig.h"
#include "pg_WellsiteInfo.h"

#include <QPointer>

namespace {

template <class TPage>
TPage* install(TfrmSelectRV5& view, TUIDialogPage page, TValueAccessors& values)
{
    // A missing tab gives null, and every caller checks for that before wiring the page.
    if (!view.PageTab(page))
        return nullptr;
    auto* p = new TPage(values);
    // The tab carries the sheet's name; the page inside it is named after its class.
    p->setObjectName(QStringLiteral("pg") + p->objectName().mid(2));
    view.SetPage(page, p);
    // The page object is passed for both hook arguments, so it serves both of the navigation's
    // hook roles for its tab.
    view.Navigation().SetPageHooks(page, *p, *p);
    return p;
}

} // namespace

TConfigPagesInstalled InstallConfigPages(TfrmSelectRV5& view, TValueAccessors& values)
{
    if (auto* system = install<TpgSystemConfig>(view, dpSystemConfig, values))
        ConnectClockSync(*system, view.Device());
    if (auto* modbus = install<TpgModbusConfig>(view, dpModbusConfig, values)) {
        // The recorder's callbacks can outlive the view, so they hold a guarded pointer and do
        // nothing once the view is deleted.
        const QPointer<TfrmSelectRV5> v(&view);
        modbus->SetLinkRecorder({[v](int slave, int baud, int power) {
                                     if (v)
                                         v->Navigation().RecordPendingLink(slave, baud, power);
                                 },
                                 [v] {
                                     if (v)
                                         v->Navigation().DropPendingLinkSettings();
                                 }});
    }
    install<TpgWellsiteInfo>(view, dpWellsiteInfo, values);
    install<TpgTurbineConfig>(view, dpTurbineConfig, values);
    // A braced list evaluates its elements left to right, so the analog page is installed before
    // the pulse page.
    return {install<TpgAnalogOutput>(view, dpAnalogOutput, values),
            install<TpgPulseOutput>(view, dpPulseOutput, values)};
}

void ConnectClockSync(TpgSystemConfig& page, TRv5Requests& device)
{
    page.SetClockSyncRequest([d = QPointer<TRv5Requests>(&device)] {
        // The guarded pointer turns the button into a no-op once the device object is gone;
        // otherwise the sync request is queued with the device's member as its callback.
        if (d)
            d->Request(TRv5Request::SyncTime,
                       MemberCallback(d.data(), &TRv5Requests::Queued_SyncToComputerTime));
    });
}
