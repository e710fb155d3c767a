// The connect-at-address and direct-access dialogs: what they open with, what they remember.
#include "LinkDialogFixture.h"
#include "ModalScript.h"
#include "WheelMouse.h"
#include "dlg_ConnectDeviceAt.h"
#include "dlg_DirectAccessAt.h"
#include "dlg_DiscoverSlaves.h"
#include "pd_linkfields.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void typeKeys(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

struct TShown
{
    int address;
    QString baud;
    int timeout;
};

// The wheel over a dialog as it opens (CheckWheelOverWindow); then it is cancelled.
template <class T> TWheelCheck wheelOverOpened()
{
    T dialog;
    TWheelCheck r;
    OnNextModal([&](QDialog& d) { r = CheckWheelOverWindow(&d); });
    dialog.Execute();
    return r;
}

TShown shownBy(TdlgConnectDeviceAt& dialog)
{
    TShown shown{};
    OnNextModal([&](QDialog&) {
        shown = {dialog.spnSlaveAddress->value(), dialog.cbxBaudRate->currentText(),
                 dialog.spnTimeout->value()};
    });
    dialog.Execute();
    return shown;
}
} // namespace

class ConnectAtTest : public LinkDialogTest
{
};

TEST_F(ConnectAtTest, OpensWithTheStoredValuesOrTheDefaultsOfTheBaudIndex)
{
    struct Case
    {
        const char* settings; // lines of [Connect At]
        TShown expected;
    };
    const Case cases[] = {
        {"", {1, "9600 baud", 100}},
        {"BaudIndex=0", {1, "300 baud", 5000}},
        {"BaudIndex=1", {1, "600 baud", 4000}},
        {"BaudIndex=2\nSlaveAddress=300", {300, "1200 baud", 500}},
        {"BaudIndex=9\nTimeout=650", {1, "115.2 Kbaud", 650}},
        // A stored index outside the table is the default, never an empty list.
        {"BaudIndex=10", {1, "9600 baud", 100}},
        {"BaudIndex=-1\nTimeout=7000", {1, "9600 baud", 7000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(QByteArray("[Connect At]\n") + c.settings + "\n");
        TdlgConnectDeviceAt dialog;
        EXPECT_EQ(dialog.windowTitle(), "Connect Device");
        const TShown shown = shownBy(dialog);
        EXPECT_EQ(shown.address, c.expected.address);
        EXPECT_EQ(shown.baud, c.expected.baud);
        EXPECT_EQ(shown.timeout, c.expected.timeout);
        EXPECT_EQ(dialog.SelectedBaud(), c.expected.baud == "300 baud"      ? 300
                                         : c.expected.baud == "600 baud"    ? 600
                                         : c.expected.baud == "1200 baud"   ? 1200
                                         : c.expected.baud == "115.2 Kbaud" ? 115200
                                                                            : 9600);
    }
    EXPECT_EQ(TdlgConnectDeviceAt::DefaultTimeout(3), 100);
    EXPECT_EQ(TdlgConnectDeviceAt::DefaultTimeout(42), 100);
}

TEST_F(ConnectAtTest, CancelStoresWhatWasTypedAndAnotherRateKeepsTheTimeout)
{
    TdlgConnectDeviceAt dialog;
    OnNextModal([&](QDialog&) {
        dialog.spnSlaveAddress->selectAll();
        typeKeys(dialog.spnSlaveAddress, "1x7"); // the letter is dropped
        dialog.cbxBaudRate->setCurrentIndex(9);
        emit dialog.cbxBaudRate->activated(9);
        EXPECT_EQ(dialog.spnTimeout->value(), 100) << "another rate leaves the time-out alone";
        pressKey(dialog.spnTimeout, Qt::Key_PageUp); // page step 1000
        pressKey(dialog.spnTimeout, Qt::Key_Up);     // step 50
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(setting("Connect At", "SlaveAddress"), "17");
    EXPECT_EQ(setting("Connect At", "BaudIndex"), "9");
    EXPECT_EQ(setting("Connect At", "Timeout"), "1150");
}

TEST_F(ConnectAtTest, AnAddressOutsideItsRangeIsRefusedNamingTheField)
{
    for (const char* typed : {"0", "", "70000"}) {
        TdlgConnectDeviceAt dialog;
        bool stillOpen = false;
        QWidget* focused = nullptr;
        OnNextModal([&](QDialog&) {
            dialog.spnSlaveAddress->setValue(9);
            dialog.spnSlaveAddress->findChild<QLineEdit*>()->setText(typed);
            dialog.btnOk->click();
            stillOpen = dialog.isVisible();
            focused = dialog.focusWidget();
            dialog.spnSlaveAddress->findChild<QLineEdit*>()->setText("12");
            dialog.btnOk->click();
        });
        EXPECT_TRUE(dialog.Execute()) << typed;
        EXPECT_TRUE(stillOpen) << typed;
        EXPECT_EQ(focused, dialog.spnSlaveAddress) << typed;
        EXPECT_EQ(dialog.spnSlaveAddress->value(), 12) << typed;
        ASSERT_FALSE(ui->boxes.empty()) << typed;
        EXPECT_EQ(ui->boxes.back().request.text, "Slave Address must be a number from 1 to 65535.")
            << typed;
        ui->boxes.clear();
    }
}

// The address emptied and 0 typed, then the dialog accepted as a user would: the spin box would
// put its last valid number back as the field loses the focus, and the dialog would connect there.
TEST_F(ConnectAtTest, TheRangeCheckSeesWhatWasTypedOnEveryWayTheDialogIsAccepted)
{
    enum class TWay { ClickOk, EnterThroughTheFields };
    const std::pair<TWay, const char*> ways[] = {{TWay::ClickOk, "OK clicked"},
                                                 {TWay::EnterThroughTheFields, "Enter"}};
    for (const bool direct : {false, true}) {
        for (const auto& [way, name] : ways) {
            SCOPED_TRACE(std::string(direct ? "Direct Access, " : "Connect Device, ") + name);
            info->WriteInteger("Connect At", "SlaveAddress", 9);
            std::unique_ptr<TdlgConnectAtBase> dialog;
            if (direct)
                dialog = std::make_unique<TdlgDirectAccessAt>();
            else
                dialog = std::make_unique<TdlgConnectDeviceAt>();
            TSpinEdit* address = dialog->spnSlaveAddress;
            // Accepts the way under test, until the dialog closes or refuses.
            auto accept = [&, way = way] {
                if (way == TWay::ClickOk) {
                    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
                    return;
                }
                for (int i = 0; i < 8 && dialog->isVisible() && ui->boxes.empty(); ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            };
            bool refused = false;
            QString warning, shown;
            QWidget* focused = nullptr;
            OnNextModal([&](QDialog& shownDialog) {
                // Focus moves only in the active window.
                shownDialog.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&shownDialog));
                ASSERT_EQ(QApplication::focusWidget(), address);
                QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(address, Qt::Key_Backspace);
                QTest::keyClicks(address, "0");
                accept();
                refused = dialog->isVisible();
                warning = ui->boxes.empty() ? QString() : ui->boxes.back().request.text;
                shown = address->text();
                focused = QApplication::focusWidget();
                QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(address, "12");
                ui->boxes.clear();
                accept();
            });
            EXPECT_TRUE(dialog->Execute());
            EXPECT_TRUE(refused);
            EXPECT_EQ(warning, "Slave Address must be a number from 1 to 65535.");
            EXPECT_EQ(shown, "0") << "the field keeps what was typed";
            EXPECT_EQ(focused, address);
            EXPECT_EQ(address->value(), 12);
            EXPECT_EQ(setting("Connect At", "SlaveAddress"), "12");
        }
    }
}

TEST_F(ConnectAtTest, DirectAccessSharesAddressAndRateButResetsBusDelayAndVersion)
{
    info->WriteInteger("Connect At", "SlaveAddress", 42);
    info->WriteInteger("Connect At", "BaudIndex", 7);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TdlgDirectAccessAt dialog;
        EXPECT_EQ(dialog.windowTitle(), "Direct Access");
        OnNextModal([&](QDialog&) {
            EXPECT_EQ(dialog.spnSlaveAddress->value(), round == 0 ? 42 : 43);
            EXPECT_EQ(dialog.cbxBaudRate->currentText(), round == 0 ? "38.4 Kbaud" : "57.6 Kbaud");
            EXPECT_EQ(dialog.spnBusDelay->value(), 10);
            EXPECT_EQ(dialog.spnRegTableVer->value(), 0);
            dialog.spnSlaveAddress->setValue(43);
            dialog.cbxBaudRate->setCurrentIndex(8);
            dialog.spnBusDelay->setValue(500);
            dialog.spnRegTableVer->selectAll();
            typeKeys(dialog.spnRegTableVer, "a1");
            EXPECT_EQ(dialog.spnRegTableVer->value(), 1);
            pressKey(dialog.spnBusDelay, Qt::Key_PageDown); // page step 100
            EXPECT_EQ(dialog.spnBusDelay->value(), 400);
            dialog.btnOk->click();
        });
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.spnBusDelay->value(), 400);
        EXPECT_EQ(dialog.SelectedBaud(), 57600);
    }
    EXPECT_EQ(setting("Connect At", "BusDelay"), "<none>");
    EXPECT_EQ(setting("Connect At", "Timeout"), "<none>") << "only the connect dialog stores it";

    // The connect dialog opens with what direct access used last.
    TdlgConnectDeviceAt connectAt;
    const TShown shown = shownBy(connectAt);
    EXPECT_EQ(shown.address, 43);
    EXPECT_EQ(shown.baud, "57.6 Kbaud");
}

// The wheel over each link dialog with values to turn, as it opens: a value the user has not
// clicked or tabbed into (the focus the dialog gives included) keeps its value while the wheel
// passes over it, and so the next opening shows the same; clicked, a value turns by the wheel.
TEST_F(ConnectAtTest, InEveryLinkDialogTheWheelTurnsOnlyAValueTheUserPicked)
{
    struct Case
    {
        const char* Name;
        TWheelCheck (*Run)();
        QStringList Values;
    };
    const Case cases[] = {
        {"Connect At",
         wheelOverOpened<TdlgConnectDeviceAt>,
         {"spnSlaveAddress", "cbxBaudRate", "spnTimeout"}},
        {"Direct Access",
         wheelOverOpened<TdlgDirectAccessAt>,
         {"spnSlaveAddress", "cbxBaudRate", "spnBusDelay", "spnRegTableVer"}},
        {"Discover",
         wheelOverOpened<TdlgDiscoverSlaves>,
         {"spnStart", "spnEnd", "cbxBaudRate", "spnTimeout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWheelCheck r = c.Run();
        EXPECT_FALSE(r.OpenedFocus.isEmpty());
        QStringList checked = r.Checked;
        checked.sort();
        QStringList expected = c.Values;
        expected.sort();
        EXPECT_EQ(checked, expected);
        EXPECT_TRUE(r.Faults.isEmpty()) << r.Faults.join(u'\n').toStdString();
    }
    TdlgConnectDeviceAt again;
    const TShown shown = shownBy(again);
    EXPECT_EQ(shown.address, 1);
    EXPECT_EQ(shown.baud, "9600 baud");
    EXPECT_EQ(shown.timeout, 100);
}

TEST(LinkFields, BaudIndexOutsideTheTableIsTheDefault)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ValidBaudIndex(i), i);
    for (int i : {-1, 10, 255, INT_MIN})
        EXPECT_EQ(ValidBaudIndex(i), 5);
    EXPECT_EQ(BaudRateItems().size(), 10);
}
