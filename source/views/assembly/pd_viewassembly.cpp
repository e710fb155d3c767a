/*
 * Builds the device view and the welcome screen. AssembleDeviceView installs the pages in the
 * callback it hands the view, then sets the wizard, config-file and register-editor hooks. The two
 * class entries pair a class name with a factory that returns the view as its base type.
 */
#include "pd_viewassembly.h"

#include "dlg_QuickConfigRV5.h"
#include "frm_SelectModbusRegisters.h"
#include "frm_SelectRV5.h"
#include "frm_SelectStartUp.h"
#include "pd_logpagehooks.h"
#include "pg_ConfigPagesInstall.h"
#include "pg_KFactorPagesInstall.h"

std::unique_ptr<TfrmSelectRV5> AssembleDeviceView(TInstrumentServices services)
{
    // The K-factor pages add their test buttons to the output pages, so those come first.
    auto view = std::make_unique<TfrmSelectRV5>(services, [](TfrmSelectRV5& v) {
        InstallConfigPages(v);
        InstallKFactorPages(v);
        // Log pages are installed only when the services have both an access queue and a middle
        // tier.
        if (v.Services().Queue && v.Services().Tier)
            InstallLogPages(v);
    });
    view->ConfigWizard = RunConfigWizard;
    view->ConfigFileLoaded = ConfigFileLoadedIntoDevice;
    // The lambda adapts CreateRegisterEditor to the factory's QWidget* return type.
    view->RegisterEditorFactory = [](TfrmSelectCustomInstrument* owner) -> QWidget* {
        return CreateRegisterEditor(owner);
    };
    return view;
}

bool RunConfigWizard()
{
    return GetQuickConfigDialog().Execute();
}

TViewClass DeviceViewClass()
{
    return {QStringLiteral("TfrmSelectRV5"),
            [] { return std::unique_ptr<TfrmSelectBase>(AssembleDeviceView()); }};
}

TViewClass WelcomeViewClass()
{
    return {QStringLiteral("TfrmSelectStartUp"), [] {
                auto welcome = std::make_unique<TfrmSelectStartUp>();
                welcome->ConfigWizard = RunConfigWizard;
                welcome->ConfigFileLoaded = ConfigFileLoadedIntoDevice;
                return std::unique_ptr<TfrmSelectBase>(std::move(welcome));
            }};
}
