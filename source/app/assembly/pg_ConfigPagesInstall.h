#pragma once
// The six configuration pages in the device view: each page object goes into its tab of the
// slide-in panel and serves its page hooks to the view's navigation. The pages get the view's
// middle tier (through the value accessors that all the view's pages share), the navigation's
// pending link settings and the view's request row for the clock button.
class TfrmSelectRV5;
class TpgAnalogOutput;
class TpgPulseOutput;
class TpgSystemConfig;
class TRv5Requests;
class TValueAccessors;

// The output pages installed (null where the view has no tab for one), for the pages that add
// to them.
struct TConfigPagesInstalled
{
    TpgAnalogOutput* Analog = nullptr;
    TpgPulseOutput* Pulse = nullptr;
};
TConfigPagesInstalled InstallConfigPages(TfrmSelectRV5& view, TValueAccessors& values);
// The system page's clock button queues the view's clock request, which the view's device
// object runs: the one way the device view sets the device clock to the computer's time.
void ConnectClockSync(TpgSystemConfig& page, TRv5Requests& device);
