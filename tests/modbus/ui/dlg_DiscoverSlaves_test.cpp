// Slave discovery against the simulated RV-500 on a pseudo-terminal: what the scan lists, which
// addresses it asks (once each, in order, never 252 or 64764), Cancel, double click, closing
// during a scan, errors, and the stored range, rate and time-out.
#include "Guarded.h"
#include "LinkDialogFixture.h"
#include "ModalScript.h"
#include "dlg_DiscoverSlaves.h"
#include "pd_linkfields.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
using F = TSimFault::TKind;

QStringList lines(const TdlgDiscoverSlaves& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.lbxDisplay->count(); ++i)
        out << dialog.lbxDisplay->item(i)->text();
    return out;
}
} // namespace

class DiscoverTest : public LinkDialogTest
{
  protected:
    std::unique_ptr<TdlgDiscoverSlaves> dialog;
    QStringList appErrors;
    TApplicationExceptionHandler previousHandler;

    void SetUp() override
    {
        LinkDialogTest::SetUp();
        previousHandler = SetApplicationExceptionHandler(
            [this](const std::exception& e) { appErrors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override
    {
        dialog.reset();
        SetApplicationExceptionHandler(previousHandler);
        LinkDialogTest::TearDown();
    }
    // The dialog shown (not modal), its range, rate and time-out set.
    TdlgDiscoverSlaves& open(int start, int end, int baudIndex = 5, int timeout = 60)
    {
        dialog = std::make_unique<TdlgDiscoverSlaves>();
        dialog->show();
        dialog->spnStart->setValue(start);
        dialog->spnEnd->setValue(end);
        dialog->cbxBaudRate->setCurrentIndex(baudIndex);
        dialog->spnTimeout->setValue(timeout);
        return *dialog;
    }
    void expectIdle()
    {
        EXPECT_FALSE(dialog->Scanning);
        EXPECT_TRUE(dialog->btnClose->isEnabled());
        EXPECT_TRUE(dialog->btnSearch->isEnabled());
        EXPECT_TRUE(dialog->spnStart->isEnabled());
        EXPECT_FALSE(dialog->btnCancel->isEnabled());
    }
};

TEST_F(DiscoverTest, FindsTheDeviceWithItsIdentificationAndAsksEachAddressOnce)
{
    writeFile("bin/debug.key", "-DISPATCHLOGGING\n");
    info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
    startDevice(3);
    master->Port()->comModbus().DispatchLog().FileName = path("APRO.LOG");
    TdlgDiscoverSlaves& d = open(1, 5);
    d.btnSearch->click();
    EXPECT_EQ(lines(d), (QStringList{"Addr 1 - No response", "Addr 2 - No response",
                                     "Addr 3: Serial No 123456, Product ID 64, Firmware 1.23",
                                     "Addr 4 - No response", "Addr 5 - No response"}));
    EXPECT_EQ(addressedNodes(), (std::vector<int>{1, 2, 3, 4, 5})) << "one try each, no retries";
    EXPECT_EQ(ui->sounds, (std::vector<QString>{"wavButtonOver", "wavButtonOver", "wavBtnOK",
                                                "wavButtonOver", "wavButtonOver"}));
    EXPECT_EQ(d.lbxDisplay->currentRow(), 4) << "the newest line is selected";
    EXPECT_EQ(d.lbxDisplay->item(2)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(master->Retries(), 2) << "the master's retries are restored";
    expectIdle();
    EXPECT_TRUE(appErrors.isEmpty()) << appErrors.join("; ").toStdString();

    // The dispatcher log frames the scan's bytes with its markers, and then keeps appending.
    const QStringList log =
        QString::fromLatin1(readFile("APRO.LOG")).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(log.size(), 7);
    EXPECT_TRUE(log.first().contains("+++ Discover Slaves +++"));
    EXPECT_TRUE(log.last().contains("+++ End Discover Slaves +++"));
    EXPECT_EQ(master->Port()->comModbus().DispatchLog().Logging(), TDispatchLogging::dlAppend);
}

TEST_F(DiscoverTest, NeverAddressesTheReservedNodes)
{
    struct Case
    {
        int device, start, end;
        bool twoByte;
        int reservedRow;
    };
    for (const Case& c : {Case{1, 250, 254, false, 2}, Case{300, 64762, 64766, true, 2}}) {
        SCOPED_TRACE(c.start);
        startDevice(c.device);
        TdlgDiscoverSlaves& d = open(c.start, c.end);
        d.btnSearch->click();
        const QStringList found = lines(d);
        ASSERT_EQ(found.size(), c.end - c.start + 1);
        const int reserved = c.twoByte ? 64764 : 252;
        EXPECT_EQ(found[c.reservedRow],
                  QStringLiteral("Addr %1 - Reserved device address").arg(reserved));
        std::vector<int> expected;
        for (int a = c.start; a <= c.end; ++a)
            if (a != reserved)
                expected.push_back(a);
        EXPECT_EQ(addressedNodes(c.twoByte), expected);
        for (const TSimJournalEntry& e : sim->Journal())
            EXPECT_FALSE(c.twoByte ? e.Bytes.startsWith("\xFC\xFC") : e.Bytes.startsWith('\xFC'))
                << e.Bytes.toHex().toStdString();
        expectIdle();
    }
}

TEST_F(DiscoverTest, CancelStopsTheScanAtOnceAndLeavesItIdle)
{
    startDevice(1);
    TdlgDiscoverSlaves& d = open(10, 60, 5, 300);
    WhenReady([&] {
        if (d.lbxDisplay->count() < 2)
            return false;
        d.btnCancel->click();
        return true;
    });
    d.btnSearch->click();
    const qsizetype found = lines(d).size();
    EXPECT_GE(found, 2);
    EXPECT_LT(found, 5);
    EXPECT_LE(addressedNodes().size(), size_t(found + 1)) << "the pending read was the last one";
    expectIdle();
    EXPECT_TRUE(appErrors.isEmpty()) << "the abort is silent";

    // The next search starts afresh: the abort flags were cleared.
    d.spnStart->setValue(1);
    d.spnEnd->setValue(1);
    d.btnSearch->click();
    EXPECT_EQ(lines(d), (QStringList{"Addr 1: Serial No 123456, Product ID 64, Firmware 1.23"}));
}

TEST_F(DiscoverTest, AGarbledAnswerEndsTheScanButTheDialogIsIdleAgain)
{
    startDevice(2);
    sim->InjectFault({F::BadCrc, -1});
    TdlgDiscoverSlaves& d = open(1, 4);
    d.btnSearch->click();
    EXPECT_EQ(lines(d), (QStringList{"Addr 1 - No response"})) << "the lines so far stay";
    ASSERT_EQ(appErrors.size(), 1);
    EXPECT_TRUE(appErrors[0].contains("CRC")) << appErrors[0].toStdString();
    expectIdle();
}

TEST_F(DiscoverTest, EndBelowStartIsRefused)
{
    startDevice(1);
    TdlgDiscoverSlaves& d = open(20, 10);
    d.btnSearch->click();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text,
              "End address must be the same as or higher than start address.");
    EXPECT_TRUE(lines(d).isEmpty());
    EXPECT_TRUE(sim->Journal().empty());
}

TEST_F(DiscoverTest, AClickKeepsTheUsersLineAndADoubleClickPicksIt)
{
    startDevice(1);
    info->WriteInteger("Discover", "BaudIndex", 5);
    info->WriteInteger("Discover", "RangeStart", 2);
    info->WriteInteger("Discover", "RangeEnd", 30);
    info->WriteInteger("Discover", "Timeout", 50);
    dialog = std::make_unique<TdlgDiscoverSlaves>();
    int userRow = -1;
    QStringList seen;
    OnNextModal([&](QDialog&) {
        WhenReady([&] {
            if (dialog->lbxDisplay->count() < 2)
                return false;
            if (userRow < 0) {
                userRow = 0; // the user clicks the first line
                dialog->lbxDisplay->setCurrentRow(0);
                emit dialog->lbxDisplay->itemPressed(dialog->lbxDisplay->item(0));
                return false;
            }
            if (dialog->lbxDisplay->count() < 4)
                return false;
            seen << QString::number(dialog->lbxDisplay->currentRow());
            emit dialog->lbxDisplay->itemDoubleClicked(dialog->lbxDisplay->item(0));
            return true;
        });
        dialog->btnSearch->click();
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(seen, QStringList{"0"}) << "the scan left the selection where the user put it";
    EXPECT_EQ(dialog->SelectedAddress, 2) << "a No response line is picked as well";
    EXPECT_EQ(dialog->SelectedBaud, 9600);
    EXPECT_FALSE(dialog->Scanning);
    EXPECT_LT(lines(*dialog).size(), 29);
    EXPECT_EQ(setting("Discover", "RangeStart"), "2");
    EXPECT_EQ(setting("Discover", "RangeEnd"), "30");
}

TEST_F(DiscoverTest, ClosingDuringAScanAbortsTheReadAndStoresTheSettings)
{
    startDevice(1);
    dialog = std::make_unique<TdlgDiscoverSlaves>();
    OnNextModal([&](QDialog&) {
        dialog->spnStart->setValue(100);
        dialog->spnEnd->setValue(140);
        dialog->cbxBaudRate->setCurrentIndex(6);
        dialog->spnTimeout->setValue(2000);
        WhenReady([&] {
            if (!dialog->Scanning || addressedNodes().empty())
                return false;
            dialog->close(); // the close box, while the read of 100 waits
            return true;
        });
        dialog->btnSearch->click();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(lines(*dialog).isEmpty()) << "the pending read ended without a line";
    EXPECT_EQ(addressedNodes(), std::vector<int>{100});
    EXPECT_FALSE(dialog->Scanning);
    EXPECT_EQ(master->Baud(), 19200) << "the scan's rate stays set";
    EXPECT_EQ(setting("Discover", "RangeStart"), "100");
    EXPECT_EQ(setting("Discover", "RangeEnd"), "140");
    EXPECT_EQ(setting("Discover", "BaudIndex"), "6");
    EXPECT_EQ(setting("Discover", "Timeout"), "2000");
    EXPECT_TRUE(appErrors.isEmpty());
}

TEST_F(DiscoverTest, OpensWithTheStoredValuesOrTheDefaults)
{
    struct Case
    {
        const char* settings;
        int start, end;
        QString baud;
        int timeout;
    };
    const Case cases[] = {
        {"", 1, 255, "9600 baud", 750},
        {"BaudIndex=0", 1, 255, "300 baud", 5450},
        {"RangeStart=7\nRangeEnd=9\nBaudIndex=9\nTimeout=400", 7, 9, "115.2 Kbaud", 400},
        {"BaudIndex=42", 1, 255, "9600 baud", 750}, // outside the table: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(QByteArray("[Discover]\n") + c.settings + "\n");
        TdlgDiscoverSlaves d;
        d.show();
        EXPECT_EQ(d.windowTitle(), "Discover Modbus Slaves");
        EXPECT_EQ(d.spnStart->value(), c.start);
        EXPECT_EQ(d.spnEnd->value(), c.end);
        EXPECT_EQ(d.cbxBaudRate->currentText(), c.baud);
        EXPECT_EQ(d.spnTimeout->value(), c.timeout);
        EXPECT_EQ(d.SelectedAddress, -1);
        d.cbxBaudRate->setCurrentIndex(9);
        emit d.cbxBaudRate->activated(9);
        EXPECT_EQ(d.spnTimeout->value(), 250) << "another rate brings its own time-out";
        d.reject();
    }
    const int expected[] = {5450, 2950, 1650, 1050, 950, 750, 350, 350, 300, 250};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(TdlgDiscoverSlaves::DefaultTimeout(i), expected[i]) << i;
}
