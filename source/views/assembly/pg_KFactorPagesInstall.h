#pragma once
// The K-factor, gas-composition and output test pages in the device view: each page goes into
// its tab of the slide-in panel and serves the view's page hooks; the pages reach the view's
// movie, sheets and current page through their page host; the Test buttons sit on the analog
// and pulse output pages; the view's clock polls reach the open test page; and every way out of
// the view gives an output under test back to its source.
class TfrmSelectRV5;
class TpgKFactor;
class TpgGasComposition;
class TpgTestAnalogOutput;
class TpgTestPulseOutput;
class TValueAccessors;

// Needs the view's access queue and the output pages in place (install the configuration pages
// first); a view without them gets none of these pages.
void InstallKFactorPages(TfrmSelectRV5& view, TValueAccessors& values);

// The pages installed in the view, or null.
TpgKFactor* KFactorPageOf(const TfrmSelectRV5& view);
TpgGasComposition* GasCompositionPageOf(const TfrmSelectRV5& view);
TpgTestAnalogOutput* AnalogOutputTestOf(const TfrmSelectRV5& view);
TpgTestPulseOutput* PulseOutputTestOf(const TfrmSelectRV5& view);

// Leaves any open output test of the view, giving the output back to its source; never raises.
// The view's ways out reach a test through the open page's hooks (ExitPage); this is for a way
// out that does not know which page is open.
void ExitOutputTests(TfrmSelectRV5& view);
