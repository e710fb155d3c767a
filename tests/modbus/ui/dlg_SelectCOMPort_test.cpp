// The COM port choice: the system's ports in order with their kinds, Refresh probing the
// numbers, and a pseudo-terminal named in [COM Ports] found even while another program holds it.
#include "LinkDialogFixture.h"
#include "ModalScript.h"
#include "SerialPort.h"
#include "WaitBoxes.h"
#include "dlg_SelectCOMPort.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <set>

namespace {
QStringList lines(const TdlgSelectCOMPort& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.lbComPorts->count(); ++i)
        out << dialog.lbComPorts->item(i)->text();
    return out;
}

TComPortSource fakeSource(std::vector<TRegisteredPort> registered, std::set<int> present,
                          std::vector<int>* probed = nullptr)
{
    return {[registered] { return registered; },
            [present, probed]() -> std::function<bool(int)> {
                return [present, probed](int n) {
                    if (probed)
                        probed->push_back(n);
                    return present.count(n) > 0;
                };
            }};
}
} // namespace

class SelectComPortTest : public LinkDialogTest
{
};

TEST_F(SelectComPortTest, ListsRegisteredPortsInOrderWithTheirKinds)
{
    TdlgSelectCOMPort dialog(nullptr,
                             fakeSource({{"/dev/ttyUSB0 (cp210x)", "COM4", "Ostra USB Adapter"},
                                         {"/dev/ttyS0 (serial8250)", "com1", "Serial Port"},
                                         {"/dev/ttyUSB7 (ftdi_sio)", "COM120", "Serial Port"}},
                                        {}));
    EXPECT_EQ(dialog.windowTitle(), "Select COM Port");
    EXPECT_EQ(lines(dialog), (QStringList{"COM1\tSerial Port", "COM4\tOstra USB Adapter"}));
    EXPECT_EQ(dialog.GetSelectedComNumber(), 1);
    dialog.lbComPorts->setCurrentRow(1);
    EXPECT_EQ(dialog.GetSelectedComNumber(), 4);

    TdlgSelectCOMPort empty(nullptr, fakeSource({}, {}));
    EXPECT_EQ(empty.GetSelectedComNumber(), 0);
    OnNextModal([&](QDialog&) { empty.btnOk->click(); });
    EXPECT_TRUE(empty.Execute());
    EXPECT_EQ(empty.GetSelectedComNumber(), 0);
}

TEST_F(SelectComPortTest, RefreshInsertsProbedPortsInOrderAndShowsProgress)
{
    std::vector<int> probed;
    TdlgSelectCOMPort dialog(
        nullptr, fakeSource({{"a", "COM9", "Serial Port"}, {"b", "COM4", "Ostra USB Adapter"}},
                            {4, 7, 99, 1}, &probed));
    dialog.lbComPorts->setCurrentRow(1);
    dialog.btnRefresh->click();
    EXPECT_EQ(lines(dialog),
              (QStringList{"COM1\tSerial Port", "COM4\tOstra USB Adapter", "COM7\tSerial Port",
                           "COM9\tSerial Port", "COM99\tSerial Port"}));
    EXPECT_EQ(dialog.lbComPorts->currentRow(), 0) << "no port in use: the first line";
    EXPECT_EQ(probed.size(), 99u);
    EXPECT_EQ(probed.front(), 1);
    EXPECT_EQ(probed.back(), 99);
    EXPECT_EQ(dialog.dlgWaitProgress->Progress(), 100);
    EXPECT_EQ(dialog.dlgWaitProgress->NestingCount(), 0) << "the wait box is gone again";
    EXPECT_EQ(dialog.dlgWaitProgress->StatusMessage(), "Scanning system for COM ports");
}

TEST_F(SelectComPortTest, KindsFollowTheKernelDriver)
{
    EXPECT_EQ(TdlgSelectCOMPort::KindText("cp210x", true), "Ostra USB Adapter");
    EXPECT_EQ(TdlgSelectCOMPort::KindText("ftdi_sio", true), "Ostra USB Adapter");
    EXPECT_EQ(TdlgSelectCOMPort::KindText("npreal2", false), "NPort Virtual COM Mapping");
    EXPECT_EQ(TdlgSelectCOMPort::KindText("serial8250", false), "Serial Port");
    EXPECT_EQ(TdlgSelectCOMPort::KindText("", false), "Serial Port");
}

TEST_F(SelectComPortTest, APseudoTerminalNamedInTheSettingsIsListedAtOnceEvenWhileItIsInUse)
{
    startDevice(1);
    // Another program holds the port open.
    TSerialPort holder;
    holder.SetPortMap(std::make_shared<TComPortMap>(info->IniFileName(),
                                                    [] { return std::vector<TSystemPort>{}; }));
    holder.SetComNumber(9);
    holder.Open();
    ASSERT_TRUE(holder.IsOpen());
    info->WriteString("COM Ports", "COM12", path("no-such-port"));

    TdlgSelectCOMPort dialog; // the system's own ports and the settings file
    EXPECT_TRUE(lines(dialog).contains("COM9\tSerial Port")) << "named in [COM Ports], exists";
    EXPECT_FALSE(lines(dialog).join(u'\n').contains("COM12\t")) << "named, but missing";
    EXPECT_TRUE(TdlgSelectCOMPort::ProbePort(sim->DevicePath()));
    EXPECT_FALSE(TdlgSelectCOMPort::ProbePort(path("no-such-port")));
    OnNextModal([&](QDialog&) {
        dialog.btnRefresh->click();
        const QStringList found = lines(dialog);
        EXPECT_EQ(found.count("COM9\tSerial Port"), 1) << found.join(", ").toStdString();
        EXPECT_FALSE(found.join(u'\n').contains("COM12\t"));
        const int row = int(found.indexOf("COM9\tSerial Port"));
        dialog.lbComPorts->setCurrentRow(row);
        emit dialog.lbComPorts->itemDoubleClicked(dialog.lbComPorts->item(row));
    });
    EXPECT_TRUE(dialog.Execute()) << "a double click is OK";
    EXPECT_EQ(dialog.GetSelectedComNumber(), 9);
}

TEST_F(SelectComPortTest, ThePortInUseStaysSelectedSoABareOkKeepsIt)
{
    const auto source =
        fakeSource({{"a", "COM1", "Serial Port"}, {"b", "COM4", "Serial Port"}}, {1, 4, 7});
    struct
    {
        int current;
        int selected; // after creation and after Refresh
    } const cases[] = {{4, 4}, {1, 1}, {7, 0}, {0, 1}};
    for (const auto& c : cases) {
        TdlgSelectCOMPort dialog(nullptr, source);
        dialog.SetCurrentComNumber(c.current);
        const int afterRefresh = c.current == 7 ? 7 : c.selected; // Refresh finds COM7
        EXPECT_EQ(dialog.GetSelectedComNumber(), c.selected) << c.current;
        dialog.btnRefresh->click();
        EXPECT_EQ(dialog.GetSelectedComNumber(), afterRefresh) << c.current;
    }
}
