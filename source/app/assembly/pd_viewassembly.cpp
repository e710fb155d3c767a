#include "pd_viewassembly.h"

#include "dlg_ProgramOptions.h"
#include "dlg_QuickConfigRV5.h"
#include "frm_SelectModbusRegisters.h"
#include "frm_SelectRV5.h"
#include "frm_SelectStartUp.h"
#include "pd_logpagehooks.h"
#include "pd_valueaccessors.h"
#include "pg_ConfigPagesInstall.h"
#include "pg_KFactorPagesInstall.h"

namespace {

// The value accessors all the view's pages share, kept as long as the view lives (the view's
// children go in the order they came, so the accessors outlive the pages built after them).
class TPageValues : public QObject
{
  public:
    TPageValues(TMiddleTier& tier, QObject* parent) : QObject(parent), Values(tier) {}
    TValueAccessors Values;
};

} // namespace

std::unique_ptr<TfrmSelectRV5> AssembleDeviceView(TInstrumentServices services)
{
    // The K-factor pages add their test buttons to the output pages, so those come first.
    auto view = std::make_unique<TfrmSelectRV5>(services, [](TfrmSelectRV5& v) {
        TMiddleTier* tier = v.Services().Tier;
        if (!tier)
            return;
        TValueAccessors& values = (new TPageValues(*tier, &v))->Values;
        const TConfigPagesInstalled pages = InstallConfigPages(v, values);
        InstallKFactorPages(v, values, pages.Analog, pages.Pulse);
        if (v.Services().Queue)
            InstallLogPages(v);
    });
    view->ConfigWizard = RunConfigWizard;
    view->ProgramOptions = RunProgramOptions;
    view->Device().ConfigFileLoaded = ConfigFileLoadedIntoDevice;
    view->RegisterEditorFactory = [](TfrmSelectCustomInstrument* owner) -> QWidget* {
        return CreateRegisterEditor(owner);
    };
    return view;
}

bool RunConfigWizard()
{
    return GetQuickConfigDialog().Execute();
}

TProgramOptionsRun RunProgramOptions(bool AllowDeviceTools)
{
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    dialog.AllowClearEEPROM = AllowDeviceTools;
    dialog.AllowTestBaudRates = AllowDeviceTools;
    TProgramOptionsRun run;
    run.Confirmed = dialog.Execute();
    run.ReturnToWelcome = dialog.ReturnToWelcome;
    if (run.Confirmed)
        dialog.ApplyToProgram();
    return run;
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
                welcome->ProgramOptions = RunProgramOptions;
                welcome->ConfigFileLoaded = ConfigFileLoadedIntoDevice;
                return std::unique_ptr<TfrmSelectBase>(std::move(welcome));
            }};
}
