// The configuration pages inside the device view on the simulated RV-500: the view's page hooks
// reach them in their panel tabs, the communications page leaves the new link settings in the
// view's fields, and a screenshot of each page in the slide-in panel.
#include "AssembledViewFixture.h"
#include "Screenshot.h"
#include "header.h"
#include "pd_modbusdevice.h"
#include "pd_modbusutils.h"
#include "pd_slidepanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QResource>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
using K = TSimJournalEntry::TKind;

class ConfigPagesInView : public TAssembledViewTest
{
  protected:
    void startView() { TAssembledViewTest::startView(false); }
    // The frame's opening steps for a page.
    void open(TUIDialogPage page)
    {
        view->ShowPageSheet(page);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::SetupDialog);
        EXPECT_EQ(view->pgcUIDialog->currentWidget(), view->PageTab(page));
        view->Navigation().CallPageHook(page, &TRv5PageHooks::GetDeviceData);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::PutUIData);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::UpdatePageControls);
        view->FocusPageControl(page);
    }
    void apply(TUIDialogPage page)
    {
        view->Navigation().CallPageHook(page, &TRv5PageHooks::ValidateDialog);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::GetUIData);
        view->Navigation().CallPageHook(page, &TRv5PageHooks::PutDeviceData);
    }
    int presetCount()
    {
        int n = 0;
        for (const auto& e : sim->Journal(K::Request))
            n += std::uint8_t(e.Bytes[1]) == 0x10;
        return n;
    }
};

} // namespace

TEST_F(ConfigPagesInView, EachPageServesItsHooksInItsTab)
{
    startView();
    struct Case
    {
        TUIDialogPage page;
        const char* control;
        const char* text;
    } cases[] = {
        {dpSystemConfig, "edtSC_SerialNo", "123456"},
        {dpModbusConfig, "edtMC_SlaveAddress", "1"},
        {dpWellsiteInfo, "edtWI_WellName", "Sim Well 7"},
        {dpTurbineConfig, "edtTI_LowFlowCutoff", "0.5"},
        {dpAnalogOutput, "edtAO_HighFlowRate", "500.0"},
        {dpPulseOutput, "edtPO_ScaleFactor", "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        open(c.page);
        QLineEdit* edit = control<QLineEdit>(c.control);
        ASSERT_TRUE(edit);
        EXPECT_TRUE(view->PageTab(c.page)->isAncestorOf(edit));
        EXPECT_EQ(edit->text(), c.text);
        // An Apply without a change writes nothing.
        sim->ClearJournal();
        apply(c.page);
        EXPECT_EQ(presetCount(), 0);
    }
}

TEST_F(ConfigPagesInView, CommunicationsPageLeavesTheNewLinkSettingsInTheView)
{
    startView();
    DeviceFirmwareVersion = 1.23;
    open(dpModbusConfig);
    control<QSlider>("trkMC_BaudRate")->setValue(7); // 19200 baud, high power mode
    control<QSpinBox>("spnMC_BusDelay")->setValue(20);
    apply(dpModbusConfig);
    const TPendingLink& pending = view->Navigation().PendingLink();
    EXPECT_EQ(pending.SlaveAddress(), 1);
    EXPECT_EQ(pending.BaudRate(), 19200);
    EXPECT_EQ(pending.PowerMode(), 0);
    EXPECT_EQ(BusDelay, 20);
    EXPECT_EQ(reg(10011), 6);
    EXPECT_EQ(reg(10012), 2);
}

// The device keeps the power mode and bus delay the page wrote: a configuration file saved after
// each write holds them, and so does what a connect reads (the Express answer, the bus-delay
// register).
TEST_F(ConfigPagesInView, CommunicationsPageWritesReachTheSavedFileAndTheNextConnect)
{
    startView();
    DeviceFirmwareVersion = 1.23;
    struct Case
    {
        int position; // of the baud-rate slider: 5 is 9600 baud low power, 6 high power
        int busDelayMs;
        int powerMode;
    } cases[] = {{5, 50, 1}, {6, 10, 0}, {6, 120, 0}};
    QByteArray previousFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busDelayMs);
        open(dpModbusConfig);
        control<QSlider>("trkMC_BaudRate")->setValue(c.position);
        control<QSpinBox>("spnMC_BusDelay")->setValue(c.busDelayMs);
        apply(dpModbusConfig);
        ASSERT_EQ(reg(10008), c.powerMode);
        ASSERT_EQ(reg(10012), c.busDelayMs / 10);

        const QString file = path(QStringLiteral("delay%1.rv5").arg(c.busDelayMs));
        tier->SaveConfigFile(file, false);
        const QByteArray saved = readFile(QFileInfo(file).fileName());
        const auto imageWord = [&](int word) {
            const int at = 14 + 2 * word; // after the file's header
            return std::uint8_t(saved[at]) << 8 | std::uint8_t(saved[at + 1]);
        };
        ASSERT_GT(saved.size(), 14 + 2 * 12);
        EXPECT_EQ(imageWord(7), c.powerMode);
        EXPECT_EQ(imageWord(11), c.busDelayMs / 10);
        EXPECT_TRUE(saved != previousFile) << "the file is the one saved before";
        previousFile = saved;

        TExpressInfo express;
        master->SetPreamble(kExpressPreamble);
        master->SetSendPreamble(true);
        ASSERT_TRUE(master->ExpressConnectAuto_BlockingWithTimeout(
            kExpressNode, 9600, ConfigBlockRegister, &express, 2000, 0));
        master->SetSendPreamble(false);
        EXPECT_EQ(express.BusDelay, c.busDelayMs);
        EXPECT_EQ(express.PowerMode, c.powerMode);
        TRzIntegerListExt busDelay;
        ASSERT_TRUE(master->ReadRegisters_Blocking(1, BusDelayRegister, 1, &busDelay));
        EXPECT_EQ(BytesToWord(std::uint8_t(busDelay[1]), std::uint8_t(busDelay[0])) * 10,
                  c.busDelayMs);
    }
}

TEST_F(ConfigPagesInView, TheSystemPageShowsTheDeviceTimeOnTheViewsClock)
{
    startView();
    open(dpSystemConfig);
    DeviceClockOffset = 0;
    view->tmrClockUpdateTimer();
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(control<QLineEdit>("edtSC_RealDate")->text(), now.toString("MM/dd/yyyy"));
    const QTime shown =
        QTime::fromString(control<QLineEdit>("edtSC_RealTime")->text(), "hh:mm:ss AP");
    ASSERT_TRUE(shown.isValid()) << control<QLineEdit>("edtSC_RealTime")->text().toStdString();
    EXPECT_LE(std::abs(shown.secsTo(now.time())), 2);
}

TEST_F(ConfigPagesInView, ScreenshotsInThePanel)
{
    SKIP_UNLESS_SCREENSHOTS();
    startView();
    const std::pair<TUIDialogPage, const char*> pages[] = {
        {dpSystemConfig, "panel_01_SystemConfig"}, {dpModbusConfig, "panel_02_ModbusConfig"},
        {dpWellsiteInfo, "panel_03_WellsiteInfo"}, {dpTurbineConfig, "panel_06_TurbineConfig"},
        {dpAnalogOutput, "panel_09_AnalogOutput"}, {dpPulseOutput, "panel_10_PulseOutput"},
    };
    for (const auto& [page, name] : pages) {
        open(page);
        view->OpenUIPanel();
        EXPECT_TRUE(SaveScreenshot(*view, QString::fromLatin1(name)));
    }
}
