#pragma once
// The K-factor, gas-composition and output test pages in the device view: each page goes into
// its tab of the slide-in panel and serves the view's page hooks; the pages reach the view's
// movie, sheets and current page through their page host; the Test buttons sit on the analog
// and pulse output pages; the view's clock polls reach the open test page; and every way out of
// the view gives an output under test back to its source (through the open page's hooks).
class TfrmSelectRV5;
class TpgAnalogOutput;
class TpgKFactor;
class TpgPulseOutput;
class TpgGasComposition;
class TpgTestAnalogOutput;
class TpgTestPulseOutput;
class TValueAccessors;

// Needs the view's access queue; a view without it gets none of these pages. The output pages
// (when installed) get the Test buttons.
void InstallKFactorPages(TfrmSelectRV5& view, TValueAccessors& values, TpgAnalogOutput* analog,
                         TpgPulseOutput* pulse);

// The pages installed in the view, or null.
TpgKFactor* KFactorPageOf(const TfrmSelectRV5& view);
TpgGasComposition* GasCompositionPageOf(const TfrmSelectRV5& view);
TpgTestAnalogOutput* AnalogOutputTestOf(const TfrmSelectRV5& view);
TpgTestPulseOutput* PulseOutputTestOf(const TfrmSelectRV5& view);
