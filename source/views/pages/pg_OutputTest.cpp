/*
 * One page class runs the test of either the analog or the pulse output, chosen by a TKind that
 * holds the page ids, the object-name prefix, the queue operation names, the movies and the
 * output. Buttons queue named requests on FRequests; the queued callbacks drive FDevice and move
 * the host between the output's page and the test page. Test opens the device and shows the test
 * page, Set writes the value, Done closes and goes back, and Exit closes and goes back only when
 * the test page is current. Subclasses supply the input field, its check and how values are read,
 * written and shown.
 */
#include "pg_OutputTest.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "movie_interface_protocol.h"
#include "pc_OutputTest.h"
#include "pd_dailylog.h"
#include "pd_middle_rv5_maint.h"
#include "pd_pageregistry.h"
#include "pd_suimsg.h"
#include "pg_AnalogOutput.h"
#include "pg_PulseOutput.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The request source for everything the page queues itself.
const QString MAIN = QStringLiteral("MAIN");
// The give-back of a close without asking is one of the close's own requests.
const QString MAINFORM = QStringLiteral("MAINFORM");

TpgOutputTest::TKind analogKind()
{
    // The values follow TKind's member order, which the aggregate initialisation depends on.
    return {dpTestAnalogOutput,
            dpAnalogOutput,
            QStringLiteral("AO"),
            QStringLiteral("TESTANALOGOUTPUT"),
            QStringLiteral("SETANALOGTEST"),
            QStringLiteral("DONEANALOGTEST"),
            QStringLiteral("POLLANALOGLIVE"),
            QStringLiteral("EXITANALOGTEST"),
            MovieInterface::kAOTest,
            MovieInterface::kAOTest_Close,
            TTestedOutput::Analog};
}

TpgOutputTest::TKind pulseKind()
{
    return {dpTestPulseOutput,
            dpPulseOutput,
            QStringLiteral("PO"),
            QStringLiteral("TESTPULSEOUTPUT"),
            QStringLiteral("SETPULSETEST"),
            QStringLiteral("DONEPULSETEST"),
            QStringLiteral("POLLPULSELIVE"),
            QStringLiteral("EXITPULSETEST"),
            MovieInterface::kPOTest,
            MovieInterface::kPOTest_Close,
            TTestedOutput::Pulse};
}
} // namespace

TpgOutputTest::TpgOutputTest(TKind kind, TValueAccessors& values, TdmAccessQueue& queue,
                             TPageHost host, QWidget* parent)
    : TDevicePage(PageTable(kind.Page), values, parent), FKind(std::move(kind)),
      FHost(std::move(host)), FRequests(queue, this), FDevice(FKind.Output, values, queue)
{
    // Registers an operation under MAIN that forwards to the given member callback with the given
    // placement and first action.
    const auto row = [this](const QString& op,
                            void (TpgOutputTest::*callback)(QObject*, TQueueArgument&),
                            TPlacement how, TFirst first) {
        FRequests.Add({MAIN, op,
                       [this, callback](QObject* s, TQueueArgument& a) { (this->*callback)(s, a); },
                       1, true, how, first});
    };
    row(FKind.Test, &TpgOutputTest::Queued_Test, TPlacement::Append, TFirst::SafeAbort);
    row(FKind.Set, &TpgOutputTest::Queued_Set, TPlacement::Append, TFirst::Nothing);
    row(FKind.Done, &TpgOutputTest::Queued_Done, TPlacement::Append, TFirst::SafeAbort);
    row(FKind.Exit, &TpgOutputTest::Queued_Exit, TPlacement::Now, TFirst::Nothing);
    // Exit is registered a second time under MAINFORM, with 0 in place of the 1 used for the MAIN
    // rows; ExitTestWithoutAsking queues it from that source.
    FRequests.Add({MAINFORM, FKind.Exit,
                   [this](QObject* s, TQueueArgument& a) { Queued_Exit(s, a); }, 0, true,
                   TPlacement::Now, TFirst::Nothing});
}

// Called by each subclass constructor after it has created its input field; the field is
// reparented into the group, and object names take the prefix, for example "grpAO_TestOutput".
void TpgOutputTest::buildPage(const QString& caption, const QString& fieldLabel, QWidget* field,
                              const QString& explanation)
{
    const QString& p = FKind.Prefix;
    grpTestOutput = new QGroupBox(caption, this);
    grpTestOutput->setObjectName(QStringLiteral("grp%1_TestOutput").arg(p));
    edtLiveTestValue = new QLineEdit(grpTestOutput);
    edtLiveTestValue->setObjectName(QStringLiteral("edt%1_LiveTestValue").arg(p));
    edtLiveTestValue->setReadOnly(true);
    btnDoTest = new QPushButton(QStringLiteral("Set Output"), grpTestOutput);
    btnDoTest->setObjectName(QStringLiteral("btn%1_DoTest").arg(p));
    btnDoneTesting = new QPushButton(QStringLiteral("Done"), grpTestOutput);
    btnDoneTesting->setObjectName(QStringLiteral("btn%1_DoneTesting").arg(p));
    connectGuarded(btnDoTest, &QPushButton::clicked, this, [this] { btnDoTestClick(); });
    connectGuarded(btnDoneTesting, &QPushButton::clicked, this, [this] { btnDoneTestingClick(); });
    lblExplanation = new QLabel(explanation, grpTestOutput);
    lblExplanation->setWordWrap(true);

    auto* form = new QFormLayout;
    field->setParent(grpTestOutput);
    form->addRow(fieldLabel, field);
    form->addRow(QStringLiteral("Live Value"), edtLiveTestValue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDoTest);
    buttons->addWidget(btnDoneTesting);
    buttons->addStretch(1);
    auto* group = new QVBoxLayout(grpTestOutput);
    group->addLayout(form);
    group->addLayout(buttons);
    group->addWidget(lblExplanation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpTestOutput);
    layout->addStretch(1);
}

void TpgOutputTest::btnTestOutputClick()
{
    FRequests.Queue(MAIN, FKind.Test);
}

void TpgOutputTest::btnDoTestClick()
{
    // An invalid value queues nothing; the subclass check has already warned and focused the
    // field.
    if (checkTestValue())
        FRequests.Queue(MAIN, FKind.Set);
}

void TpgOutputTest::btnDoneTestingClick()
{
    FRequests.Queue(MAIN, FKind.Done);
}

void TpgOutputTest::Queued_Test(QObject*, TQueueArgument&)
{
    UI().PlaySound(QStringLiteral("wavClick"));
    // The device is opened before the page shows, so showOpened can read the output's present
    // value into both the field and the live edit.
    FDevice.Open();
    FHost.Movie(FKind.OpenMovie);
    FHost.Show(FKind.Page);
    FHost.Current(FKind.Page);
    showOpened();
    testField()->setFocus(Qt::OtherFocusReason);
}

void TpgOutputTest::Queued_Set(QObject*, TQueueArgument&)
{
    // A Set that runs after the test has ended does nothing.
    if (!Testing())
        return;
    setOutput();
    testField()->setFocus(Qt::OtherFocusReason);
    UI().PlaySound(QStringLiteral("wavSendData"));
}

void TpgOutputTest::Queued_Done(QObject*, TQueueArgument&)
{
    UI().PlaySound(QStringLiteral("wavClick"));
    FDevice.Close();
    backToOutputPage();
}

void TpgOutputTest::backToOutputPage()
{
    FHost.Movie(FKind.CloseMovie);
    FHost.Show(FKind.OutputPage);
    FHost.Current(FKind.OutputPage);
}

void TpgOutputTest::Queued_PollLive(QObject*, TQueueArgument&)
{
    if (Testing())
        showLive();
}

void TpgOutputTest::Queued_Exit(QObject*, TQueueArgument&)
{
    // The device is closed whether or not the test page is showing.
    FDevice.Close();
    // A test page left open with its test ended would offer Set Output for an output that is
    // back on its source: the panel goes back to the output's page, as after Done (what the
    // view does next, such as opening another page, follows from there).
    if (FHost.IsCurrent(FKind.Page))
        backToOutputPage();
}

bool TpgOutputTest::giveBack(const QString& source)
{
    // Waiting test, set, done and poll requests are dropped first, so none of them run after the
    // output is given back.
    FDevice.DropWaiting({FKind.Test, FKind.Set, FKind.Done, FKind.Poll});
    if (!Testing())
        return true;
    try {
        // A failure to queue Exit is traced, not passed on; the result then tells whether testing
        // really ended.
        FRequests.Queue(source, FKind.Exit);
    } catch (const std::exception& e) {
        Trace::SendError(QStringLiteral("%1: %2").arg(FKind.Exit, QString::fromUtf8(e.what())));
    }
    return !Testing();
}

void TpgOutputTest::ExitTest()
{
    giveBack(MAIN);
}

void TpgOutputTest::ExitTestWithoutAsking()
{
    // When giving back fails, the failure goes both to the trace and to the disk log.
    if (giveBack(MAINFORM))
        return;
    Trace::SendError(QStringLiteral("%1: output under test not given back").arg(FKind.Exit));
    DiskLog(QStringLiteral("output under test not given back"));
}

// --- Analog output ---

TpgTestAnalogOutput::TpgTestAnalogOutput(TValueAccessors& values, TdmAccessQueue& queue,
                                         TPageHost host, QWidget* parent)
    : TpgOutputTest(analogKind(), values, queue, std::move(host), parent)
{
    spnAO_TestCurrent = new QDoubleSpinBox(this);
    spnAO_TestCurrent->setObjectName(QStringLiteral("spnAO_TestCurrent"));
    spnAO_TestCurrent->setRange(MinTestCurrent, MaxTestCurrent);
    spnAO_TestCurrent->setDecimals(3);
    spnAO_TestCurrent->setSingleStep(0.01);
    buildPage(QStringLiteral(" Test 4-20 mA Output "), QStringLiteral("Output Current (mA)"),
              spnAO_TestCurrent,
              QStringLiteral(
                  "While the analog output is not enabled as a flow output, its current can be "
                  "set over Modbus. The output is disabled while this page is open and given back "
                  "when you leave it. With the output enabled, a current set this way is "
                  "overridden at the next flow calculation period."));
    edtLiveTestValue->setText(TestCurrentText(0));
}

QWidget* TpgTestAnalogOutput::testField() const
{
    return spnAO_TestCurrent;
}

void TpgTestAnalogOutput::OnPutUIData()
{
    spnAO_TestCurrent->setValue(LimitTestCurrent(Values().GetFloatValue(rvAO1OutputCurrent)));
}

void TpgTestAnalogOutput::showOpened()
{
    const double c = Device().ReadCurrent();
    spnAO_TestCurrent->setValue(c);
    edtLiveTestValue->setText(TestCurrentText(c));
}

bool TpgTestAnalogOutput::checkTestValue()
{
    // Commits typed text that the spin box has not taken in yet, so the check sees what the user
    // typed.
    spnAO_TestCurrent->interpretText();
    if (IsTestCurrent(spnAO_TestCurrent->value()))
        return true;
    MsgWarning(TestCurrentMsg);
    spnAO_TestCurrent->setFocus(Qt::OtherFocusReason);
    return false;
}

void TpgTestAnalogOutput::setOutput()
{
    const double c = spnAO_TestCurrent->value();
    // The live value changes only when the device write reports success.
    if (Device().WriteCurrent(c))
        edtLiveTestValue->setText(TestCurrentText(c));
}

void TpgTestAnalogOutput::showLive()
{
    edtLiveTestValue->setText(TestCurrentText(Device().ReadCurrent()));
}

// --- Pulse output ---

TpgTestPulseOutput::TpgTestPulseOutput(TValueAccessors& values, TdmAccessQueue& queue,
                                       TPageHost host, QWidget* parent)
    : TpgOutputTest(pulseKind(), values, queue, std::move(host), parent)
{
    edtPO_TestPulseCount = new QLineEdit(QStringLiteral("1"), this);
    edtPO_TestPulseCount->setObjectName(QStringLiteral("edtPO_TestPulseCount"));
    buildPage(QStringLiteral(" Test Scaled Pulse Output "), QStringLiteral("Pulse Count"),
              edtPO_TestPulseCount,
              QStringLiteral(
                  "While the pulse output is not enabled as a flow output, pulses can be put into "
                  "its accumulator over Modbus; the device sends them with the programmed pulse "
                  "duration. The output is disabled while this page is open and given back when "
                  "you leave it. With the output enabled, a count set this way is overridden at "
                  "the next flow calculation period."));
    edtLiveTestValue->setText(PulseCountText(0));
}

QWidget* TpgTestPulseOutput::testField() const
{
    return edtPO_TestPulseCount;
}

void TpgTestPulseOutput::OnPutUIData()
{
    const std::optional<int> n = Values().TryGetIntValue(rvPO1Pulses);
    // An unreadable pulse count shows as "***".
    edtPO_TestPulseCount->setText(n ? PulseCountText(*n) : QStringLiteral("***"));
}

void TpgTestPulseOutput::showOpened()
{
    const int n = Device().ReadPulseCount();
    edtPO_TestPulseCount->setText(PulseCountText(n));
    edtLiveTestValue->setText(PulseCountText(n));
}

bool TpgTestPulseOutput::checkTestValue()
{
    if (ParseTestPulseCount(edtPO_TestPulseCount->text()))
        return true;
    MsgWarning(PulseCountMsg);
    edtPO_TestPulseCount->setFocus(Qt::OtherFocusReason);
    return false;
}

void TpgTestPulseOutput::setOutput()
{
    const std::optional<int> n = ParseTestPulseCount(edtPO_TestPulseCount->text());
    // The text is parsed again here; only a parsed count is written.
    if (n && Device().WritePulseCount(*n))
        edtLiveTestValue->setText(PulseCountText(*n));
}

void TpgTestPulseOutput::showLive()
{
    edtLiveTestValue->setText(PulseCountText(Device().ReadPulseCount()));
}

QToolButton* MakeOutputTestButton(TpgOutputTest& test, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    // The page id decides the button's object name and caption.
    const bool analog = test.Kind().Page == dpTestAnalogOutput;
    b->setObjectName(analog ? QStringLiteral("btnAO_TestAnalogOutput")
                            : QStringLiteral("btnPO_TestPulseOutput"));
    b->setText(analog ? QStringLiteral("Test 4-20 mA Output")
                      : QStringLiteral("Test Pulse Output"));
    // The QPointer makes a click do nothing once the test page has been deleted.
    QPointer<TpgOutputTest> page(&test);
    connectGuarded(b, &QToolButton::clicked, b, [page] {
        if (page)
            page->btnTestOutputClick();
    });
    return b;
}

QToolButton* AddOutputTestButton(QBoxLayout* place, TpgOutputTest& test)
{
    // The button's parent is the widget that owns the layout it is added to.
    QToolButton* b = MakeOutputTestButton(test, place->parentWidget());
    place->addWidget(b);
    return b;
}

QToolButton* AddOutputTestButton(TpgAnalogOutput& page, TpgTestAnalogOutput& test)
{
    return AddOutputTestButton(page.layAO_TestButton, test);
}

QToolButton* AddOutputTestButton(TpgPulseOutput& page, TpgTestPulseOutput& test)
{
    return AddOutputTestButton(page.layPO_TestButton, test);
}
