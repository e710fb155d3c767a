// The device work of the welcome screen's Testing menu (shown only with "debug.key"): single
// device exchanges for diagnosing a link, each result in a box of its own.
#include "pd_welcomedevice.h"

#include "Format.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "header.h"
#include "pd_logtransfer.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

namespace {

const QString kExpressTitle = QStringLiteral("Express Connect");
const QString kBaudTitle = QStringLiteral("Baud Test");
const QString kTestBaudCaption = QStringLiteral("Test Baud");

// The result boxes: one "Ok" button, information or stop icon.
void testResult(const QString& title, const QString& text, bool success)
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

// One result box per rate tried. ok chooses both the wording and the icon, so TestBaud shows one
// box for each entry of BaudRateTable.
void baudResult(bool ok, int rate)
{
    testResult(kBaudTitle,
               ok ? Format("Response OK at %d baud.", rate)
                  : Format("Communication FAILED at %d baud.", rate),
               ok);
}

// Shows an input box under the caption "Test Baud". It returns nothing if the box is cancelled or
// if the trimmed text is not an integer from low to high inclusive; in the second case an error
// box comes first. With 0..9, " 7 " gives 7, while "7.5" and "10" are both rejected.
std::optional<int> askNumber(const QString& prompt, const QString& preset, int low, int high)
{
    const std::optional<QString> text = UI().InputBox(kTestBaudCaption, prompt, preset);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        MsgErrorFmt(QStringLiteral("%s is not a valid value: enter a whole number from %d to %d."),
                    text->trimmed(), low, high);
        return std::nullopt;
    }
    return value;
}

std::optional<int> askSlaveAddress()
{
    // The preset "1" and the range 1..65535 take in two-byte slave addresses as well as one-byte
    // ones.
    return askNumber(QStringLiteral("Slave Address to test:"), QStringLiteral("1"), 1, 65535);
}

} // namespace

// Turns one device exchange into a yes or no. An EModbusError is sent to the trace and counts as
// no answer, so one silent rate does not end a loop of tests. Any other exception passes through
// to the caller.
bool TWelcomeDevice::Answered(const std::function<bool()>& exchange)
{
    try {
        return exchange();
    } catch (const EModbusError& e) {
        Trace::Send(e.message());
        return false;
    }
}

void TWelcomeDevice::TestSeparateExpressConnect()
{
    // Walks the baud table backwards from its last entry, with one Express connect and one result
    // box per rate. After the loop a final "Done" box is shown.
    for (auto it = BaudRateTable.rbegin(); it != BaudRateTable.rend(); ++it) {
        const int rate = *it;
        // info is declared inside the loop, so each rate starts from a default-made TExpressInfo.
        // The lambda captures rate and info by reference and the call fills info.
        TExpressInfo info;
        if (Answered([&] {
                return Master().ExpressConnect_BlockingWithTimeout(
                    kExpressNode, rate, ExpressResponseBaud, ConfigBlockRegister, &info,
                    ExpressResponseTimeout, 0);
            }))
            testResult(kExpressTitle,
                       Format("Response OK at %d baud.\r\rSlave Addr: %d, BaudCode: %d", rate,
                              info.SlaveAddress, info.BaudIndex),
                       true);
        else
            testResult(kExpressTitle, Format("No response from address 252 at %d baud.", rate),
                       false);
    }
    testResult(kExpressTitle, QStringLiteral("Done"), true);
}

void TWelcomeDevice::TestAutoExpressConnect()
{
    TExpressInfo info;
    // Unlike the separate test, no baud rate is passed here: there is one call and one result box.
    if (Answered([&] {
            return Master().ExpressConnectAuto_BlockingWithTimeout(
                kExpressNode, ExpressResponseBaud, ConfigBlockRegister, &info,
                ExpressResponseTimeout, 0);
        }))
        testResult(kExpressTitle,
                   Format("Response OK.\r\rSlave Addr: %d, BaudCode: %d", info.SlaveAddress,
                          info.BaudIndex),
                   true);
    else
        testResult(kExpressTitle, QStringLiteral("No response from address 252."), false);
}

void TWelcomeDevice::TestBaud()
{
    // A cancelled or rejected address ends the test before any exchange.
    const std::optional<int> node = askSlaveAddress();
    if (!node)
        return;
    // code is the table index sent to the device, counting down. rate is that entry of the table,
    // used both for the exchange and for the box text.
    for (int code = int(BaudRateTable.size()) - 1; code >= 0; --code) {
        const int rate = BaudRateTable[code];
        baudResult(Answered([&] {
                       return Master().TestBaudRate(*node, CommandRegister, kCmdTestBaudRate, code,
                                                    rate);
                   }),
                   rate);
    }
}

void TWelcomeDevice::TestOpenSession()
{
    const std::optional<int> node = askSlaveAddress();
    if (!node)
        return;
    // The baud code is a table index, so its range is 0 to the table size minus one. With a
    // ten-entry table the range is 0..9, and code 9 selects BaudRateTable[9].
    const std::optional<int> code =
        askNumber(QStringLiteral("Baud Code to test:"), QStringLiteral("9"), 0,
                  int(BaudRateTable.size()) - 1);
    if (!code)
        return;
    const int rate = BaudRateTable[*code];
    // The session result is shown, but the ping below runs whether or not the session was opened.
    baudResult(Answered([&] {
                   return Master().OpenBaudRateSessionWithTimeout(*node, CommandRegister,
                                                                  kCmdOpenBaudSession, *code,
                                                                  DeviceBaud, rate, 1000, 2);
               }),
               rate);
    // Waits one second between the session request and the change of the local rate.
    DelayWithMessages(1000);
    // The ping runs at the session's rate; the device's own is restored on every path.
    struct TRestore
    {
        TpdModbus& master;
        int baud;
        ~TRestore()
        {
            DeviceBaud = baud;
            master.SetBaud(baud);
        }
    } restore{Master(), DeviceBaud};
    // restore has already captured the old DeviceBaud by this line, so it must be built before
    // these two assignments. Otherwise it would restore the session's rate.
    DeviceBaud = rate;
    Master().SetBaud(rate);
    if (Answered([&] { return Master().PingNode(*node, ConfigBlockRegister); }))
        MsgInformation(QStringLiteral("Ping successful at new baud rate: ") +
                       QString::number(rate));
    else
        MsgWarning(QStringLiteral("Ping failed at new baud rate: ") + QString::number(rate));
}

void TWelcomeDevice::TestCloseSessions()
{
    // hide takes the wait box down when the function leaves, including when CloseSessionAuto
    // throws. This broadcast is not wrapped in Answered, so its errors reach the caller and no
    // result box follows.
    THideOnExit<TWaitBox2aDialog> hide(&FWaitBox);
    FWaitBox.ShowWait(QStringLiteral("Broadcasting - close comm sessions"));
    Master().CloseSessionAuto(kExpressNode, 20001, kCmdCloseBaudSession);
}
