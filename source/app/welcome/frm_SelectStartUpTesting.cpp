// The welcome screen's Testing menu (shown only with "debug.key"): single device exchanges for
// diagnosing a link, the read-me viewer, the communication-problem dialog and a deliberate
// error for the error report.
#include "frm_SelectStartUp.h"

#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "dlg_CommError.h"
#include "header.h"
#include "pd_logtransfer.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

namespace {

// Integer division by zero is undefined behaviour in C++, so this exception type gives divide a
// defined error to raise before it divides.
RV_DECLARE_EXCEPTION(EDivByZero, Exception);

// Integer division that reports a zero divisor as the platform's division error.
int divide(int a, int b)
{
    if (b == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    return a / b;
}

const QString kExpressTitle = QStringLiteral("Express Connect");
const QString kBaudTitle = QStringLiteral("Baud Test");
const QString kTestBaudCaption = QStringLiteral("Test Baud");

} // namespace

// Every result box has one "Ok" button. The success flag chooses only the icon: information when
// true, error when false.
void TfrmSelectStartUp::TestResult(const QString& title, const QString& text, bool success)
{
    TMessageBoxRequest box;
    box.caption = title;
    box.text = text;
    box.type = success ? TMsgDlgType::mtInformation : TMsgDlgType::mtError;
    box.buttons = mbOK;
    box.buttonTexts = QStringList{QStringLiteral("Ok")};
    box.skinned = true;
    UI().ShowMessageBox(box);
}

// Returns nothing when the input box is cancelled and also when the text is not a whole number
// from low to high inclusive; only the second case shows an error first. With low 1 and high
// 65535, " 300 " trims to 300 and is returned, while "0" or "abc" is rejected. The caption is
// always "Test Baud", whichever test asks.
std::optional<int> TfrmSelectStartUp::AskNumber(const QString& prompt, const QString& preset,
                                                int low, int high)
{
    const std::optional<QString> text = UI().InputBox(kTestBaudCaption, prompt, preset);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // toInt leaves ok false for empty or non-numeric text, so both of those fall into the error
    // branch.
    const int value = text->trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        MsgErrorFmt(QStringLiteral("%s is not a valid value: enter a whole number from %d to %d."),
                    text->trimmed(), low, high);
        return std::nullopt;
    }
    return value;
}

// GoIdle runs before the queueing, and the callback is queued under the "STARTUP" source with the
// operation name given.
void TfrmSelectStartUp::QueueTest(const QString& operation, void (TfrmSelectStartUp::*callback)())
{
    GoIdle();
    Queue(QStringLiteral("STARTUP"), operation, callback, true, true);
}

void TfrmSelectStartUp::Queued_TestSeparateExpressConnect()
{
    // Steps from the last entry of BaudRateTable back to the first and shows one result box per
    // rate, so the user closes one box for every table entry before "Done".
    for (auto it = BaudRateTable.rbegin(); it != BaudRateTable.rend(); ++it) {
        const int rate = *it;
        TExpressInfo info;
        bool answered = false;
        try {
            answered = Modbus->ExpressConnect_BlockingWithTimeout(
                kExpressNode, rate, ExpressResponseBaud, ConfigBlockRegister, &info,
                ExpressResponseTimeout, 0);
        } catch (const EModbusError& e) {
            Trace::Send(e.message());
        }
        if (answered)
            TestResult(kExpressTitle,
                       Format("Response OK at %d baud.\r\rSlave Addr: %d, BaudCode: %d", rate,
                              info.SlaveAddress, info.BaudIndex),
                       true);
        else
            TestResult(kExpressTitle, Format("No response from address 252 at %d baud.", rate),
                       false);
    }
    TestResult(kExpressTitle, QStringLiteral("Done"), true);
}

void TfrmSelectStartUp::Queued_TestAutoExpressConnect()
{
    TExpressInfo info;
    bool answered = false;
    try {
        // The auto variant passes no rate of its own; one call gives one result box.
        answered = Modbus->ExpressConnectAuto_BlockingWithTimeout(kExpressNode, ExpressResponseBaud,
                                                                  ConfigBlockRegister, &info,
                                                                  ExpressResponseTimeout, 0);
    } catch (const EModbusError& e) {
        Trace::Send(e.message());
    }
    if (answered)
        TestResult(kExpressTitle,
                   Format("Response OK.\r\rSlave Addr: %d, BaudCode: %d", info.SlaveAddress,
                          info.BaudIndex),
                   true);
    else
        TestResult(kExpressTitle, QStringLiteral("No response from address 252."), false);
}

void TfrmSelectStartUp::Queued_TestBaud()
{
    // Slave addresses from 1 to 65535 are accepted. A cancel or a bad entry ends the test before
    // any exchange.
    const std::optional<int> node =
        AskNumber(QStringLiteral("Slave Address to test:"), QStringLiteral("1"), 1, 65535);
    if (!node)
        return;
    // The loop index is the baud code sent to the device, and it selects the rate used with it;
    // codes run from the highest index down to 0.
    for (int code = int(BaudRateTable.size()) - 1; code >= 0; --code) {
        const int rate = BaudRateTable[code];
        bool ok = false;
        try {
            ok = Modbus->TestBaudRate(*node, CommandRegister, kCmdTestBaudRate, code, rate);
        } catch (const EModbusError& e) {
            Trace::Send(e.message());
        }
        TestResult(kBaudTitle,
                   ok ? Format("Response OK at %d baud.", rate)
                      : Format("Communication FAILED at %d baud.", rate),
                   ok);
    }
}

void TfrmSelectStartUp::Queued_TestOpenSession()
{
    const std::optional<int> node =
        AskNumber(QStringLiteral("Slave Address to test:"), QStringLiteral("1"), 1, 65535);
    if (!node)
        return;
    // The upper bound is the last table index, so BaudRateTable[*code] below stays inside the
    // table.
    const std::optional<int> code =
        AskNumber(QStringLiteral("Baud Code to test:"), QStringLiteral("9"), 0,
                  int(BaudRateTable.size()) - 1);
    if (!code)
        return;
    const int rate = BaudRateTable[*code];
    bool opened = false;
    try {
        opened = Modbus->OpenBaudRateSessionWithTimeout(*node, CommandRegister, kCmdOpenBaudSession,
                                                        *code, DeviceBaud, rate, 1000, 2);
    } catch (const EModbusError& e) {
        Trace::Send(e.message());
    }
    TestResult(kBaudTitle,
               opened ? Format("Response OK at %d baud.", rate)
                      : Format("Communication FAILED at %d baud.", rate),
               opened);
    // Waits 1000 ms while messages keep being processed, then switches the local side to the new
    // rate.
    DelayWithMessages(1000);
    const int savedBaud = DeviceBaud;
    // The destructor puts DeviceBaud and the master's baud back to the saved rate on every exit,
    // including an exception from SetBaud or PingNode, so the test never leaves the link at the
    // tested rate.
    struct TRestore
    {
        int baud;
        ~TRestore()
        {
            DeviceBaud = baud;
            if (Modbus)
                Modbus->SetBaud(baud);
        }
    } restore{savedBaud};
    DeviceBaud = rate;
    Modbus->SetBaud(rate);
    // The ping runs even when the session did not open; in that case it tests the new rate anyway
    // and normally reports a failure.
    bool pinged = false;
    try {
        pinged = Modbus->PingNode(*node, ConfigBlockRegister);
    } catch (const EModbusError& e) {
        Trace::Send(e.message());
    }
    if (pinged)
        MsgInformation(QStringLiteral("Ping successful at new baud rate: ") +
                       QString::number(rate));
    else
        MsgWarning(QStringLiteral("Ping failed at new baud rate: ") + QString::number(rate));
}

void TfrmSelectStartUp::Queued_TestCloseSessions()
{
    // The wait box is hidden whenever the method leaves. Errors from the broadcast are not caught
    // here and reach the caller.
    THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
    dlgWaitBox->ShowWait(QStringLiteral("Broadcasting - close comm sessions"));
    Modbus->CloseSessionAuto(kExpressNode, 20001, kCmdCloseBaudSession);
}

void TfrmSelectStartUp::actTestReadMeBatExecute()
{
    // The read-me launcher of this program is its built-in viewer.
    THourGlass hourGlass;
    ShowReadMe();
}

void TfrmSelectStartUp::actCommErrorDialogExecute()
{
    CommErrorDialog()->ShowCentered();
}

void TfrmSelectStartUp::actMakeErrorExecute()
{
    // Because zero is always 0, divide throws EDivByZero. The exception leaves the action
    // uncaught, and MsgInformation is never reached.
    const int zero = 0;
    MsgInformation(QString::number(divide(1, zero)));
}
