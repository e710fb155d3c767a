#pragma once
// The output test pages' device work without widgets. While a test is open the output is taken
// away from the flow calculation, so the device would keep a test value instead of the flow;
// this object keeps the debt of giving the output back to its source, and every way out of the
// page pays it through Close, once. It also writes the test value, reads the output back, and
// drops the page's requests still waiting when the page goes.
#include <QString>
#include <initializer_list>

class TdmAccessQueue;
class TValueAccessors;

enum class TTestedOutput { Analog, Pulse };

class TOutputTestDevice
{
  public:
    TOutputTestDevice(TTestedOutput output, TValueAccessors& values, TdmAccessQueue& queue);

    // Takes the output from its source when the table (as last read) says the source is the
    // flow (1); from here on the test owes it back. Raises, the test still closed, when the
    // device refuses.
    void Open();
    // Gives the output back to its source when Open took it away, and closes the test. A
    // failure raises and keeps the test open, so that a later way out tries again.
    void Close();
    bool Testing() const { return FTesting; }
    // The source was the flow when the test opened.
    bool WasEnabled() const { return FWasEnabled; }

    // The analog output's current as the device drives it, limited to 4..20 mA.
    double ReadCurrent() const;
    // Drives the analog output to mA; false, nothing written, outside 4..20 mA.
    bool WriteCurrent(double mA);
    int ReadPulseCount() const;
    // Puts count pulses into the accumulator; false, nothing written, outside 0..2^24.
    bool WritePulseCount(int count);

    // The page's requests on "MAIN" still waiting: a test that ran after the page went would
    // take the output away with nobody left to give it back.
    void DropWaiting(std::initializer_list<QString> operations);

  private:
    void setSource(bool enabled);

    TTestedOutput FOutput;
    TValueAccessors& FValues;
    TdmAccessQueue& FQueue;
    bool FTesting = false;
    bool FWasEnabled = false;
};
