#pragma once
// The output test pages (tsTestAnalogOutput and tsTestPulseOutput). The Test button of the
// output's page takes the output away from the flow calculation (its source written 0 when it
// was 1) and opens the test page; Set Output drives the output to a test current or pulse count;
// the view's clock reads the output back once a second; Done gives the output back to its source.
// OK and Cancel of the test page (before the panel closes), and the view's navigation when another
// page opens or the view leaves its main screen (welcome screen, advanced mode, the View menu's
// main screen, File > Exit, the window's close), run ExitTest, which gives it back as well. When
// that give-back does not go through (the prompt answered Abort, or closed) the test stays open
// and the navigation goes no further: the panel stays on the test page, the other page does not
// open, and the view and the program stay. Quit is a close without asking, which runs
// ExitTestWithoutAsking: one try without a prompt (the baud session checked first, as for every
// other row), and the close goes on.
//
// Queue rules: Test and Done abort the running request and empty the queue first; Set Output is
// appended, and so is the live read-back, which the view's clock queues.
#include "pd_DevicePage.h"
#include "pd_outputtestdevice.h"
#include "pd_viewrequests.h"
#include "pg_PageHost.h"

class QBoxLayout;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQueueArgument;
class TpgAnalogOutput;
class TpgPulseOutput;

class TpgOutputTest : public TDevicePage
{
    Q_OBJECT
  public:
    // What tells the two tests apart.
    struct TKind
    {
        TUIDialogPage Page;                  // dpTestAnalogOutput
        TUIDialogPage OutputPage;            // dpAnalogOutput
        QString Prefix;                      // "AO": the controls' names (btnAO_DoTest, ...)
        QString Test, Set, Done, Poll, Exit; // queued operations ("TESTANALOGOUTPUT", ...)
        QString OpenMovie, CloseMovie;       // "AOTest", "AOTest_Close"
        TTestedOutput Output;
    };

    // --- The buttons ---
    // The Test button of the output's page.
    void btnTestOutputClick();
    void btnDoTestClick();
    void btnDoneTestingClick();

    // --- Queued callbacks ---
    void Queued_Test(QObject* Sender, TQueueArgument& Arg);
    void Queued_Set(QObject* Sender, TQueueArgument& Arg);
    void Queued_Done(QObject* Sender, TQueueArgument& Arg);
    // The live read-back the view's clock queues; does nothing unless the test is open.
    void Queued_PollLive(QObject* Sender, TQueueArgument& Arg);

    // Every way out but Done: drops this page's waiting requests and gives the output back to
    // its source when the test took it away (performed at once through the queue, which prompts
    // on a failure); the current page goes back to the output's page when it was the test page.
    // Never raises: a failure is traced and the test stays open, so a later way out tries again.
    void ExitTest();
    // The same at a close without asking: the give-back is one request without a prompt, with the
    // link's own response time-out and retries, that checks the baud session first (a box that
    // stood long may have outlived it); a failure is traced and written to the daily log.
    void ExitTestWithoutAsking();
    // The page's hooks besides its own: leaving the page, or the view's main screen, with the
    // test open gives the output back; the view's clock polls the live value.
    void ExitPage() override { ExitTest(); }
    void ExitPageWithoutAsking() override { ExitTestWithoutAsking(); }
    bool HoldsOutput() const override { return Testing(); }
    void PollLive(QObject* Sender, TQueueArgument& Arg) override { Queued_PollLive(Sender, Arg); }

    // The test page is open (the output under test).
    bool Testing() const { return FDevice.Testing(); }
    // The output's source was 1 when the test opened (FAOWasEnabled, FPOWasEnabled).
    bool WasEnabled() const { return FDevice.WasEnabled(); }
    const TKind& Kind() const { return FKind; }

    QGroupBox* grpTestOutput;
    QLabel* lblExplanation;
    QLineEdit* edtLiveTestValue;
    QPushButton* btnDoTest;
    QPushButton* btnDoneTesting;

  protected:
    TpgOutputTest(TKind kind, TValueAccessors& values, TdmAccessQueue& queue, TPageHost host,
                  QWidget* parent);
    // The steps that differ.
    virtual void showOpened() = 0;     // the device's value into the test field and live field
    virtual bool checkTestValue() = 0; // refuses a bad test value (warns, focuses)
    virtual void setOutput() = 0;      // writes the test value, shows it as live value
    virtual void showLive() = 0;       // reads the output back into the live field
    virtual QWidget* testField() const = 0;
    // Builds the group around the test field.
    void buildPage(const QString& caption, const QString& fieldLabel, QWidget* field,
                   const QString& explanation);
    TOutputTestDevice& Device() { return FDevice; }

  private:
    TKind FKind;
    TPageHost FHost;
    TViewRequestTable FRequests;
    TOutputTestDevice FDevice;
    void Queued_Exit(QObject* Sender, TQueueArgument& Arg);
    // Runs the give-back row of source; false when the test is still open after it.
    bool giveBack(const QString& source);
    // The movie, the panel and the current page back on the output's page.
    void backToOutputPage();
};

class TpgTestAnalogOutput : public TpgOutputTest
{
    Q_OBJECT
  public:
    TpgTestAnalogOutput(TValueAccessors& values, TdmAccessQueue& queue, TPageHost host,
                        QWidget* parent = nullptr);
    QDoubleSpinBox* spnAO_TestCurrent;

  protected:
    void OnPutUIData() override;
    void showOpened() override;
    bool checkTestValue() override;
    void setOutput() override;
    void showLive() override;
    QWidget* testField() const override;
};

class TpgTestPulseOutput : public TpgOutputTest
{
    Q_OBJECT
  public:
    TpgTestPulseOutput(TValueAccessors& values, TdmAccessQueue& queue, TPageHost host,
                       QWidget* parent = nullptr);
    QLineEdit* edtPO_TestPulseCount;

  protected:
    void OnPutUIData() override;
    void showOpened() override;
    bool checkTestValue() override;
    void setOutput() override;
    void showLive() override;
    QWidget* testField() const override;
};

// The Test button of an output page ("Test 4-20 mA Output", "Test Pulse Output"), wired to the
// test page.
QToolButton* MakeOutputTestButton(TpgOutputTest& test, QWidget* parent);
// The same, put into the output page's place for it (layAO_TestButton, layPO_TestButton).
QToolButton* AddOutputTestButton(QBoxLayout* place, TpgOutputTest& test);
// The Test buttons of the analog-output and the pulse-output page.
QToolButton* AddOutputTestButton(TpgAnalogOutput& page, TpgTestAnalogOutput& test);
QToolButton* AddOutputTestButton(TpgPulseOutput& page, TpgTestPulseOutput& test);
