// The configuration wizard as a user meets it, against the simulated RV-500 on a real serial
// port: whole runs for turbine and pulse input, refused input, a failed backup, the buttons while
// Apply runs, the welcome screen's hook, and pictures of the sheets.
#include "dlg_QuickConfigRV5.h"
#include "pd_viewassembly.h"
#include "views/wizard/logic/QuickConfigSimFixture.h"

#include "Screenshot.h"
#include "WheelMouse.h"
#include "frm_SelectStartUp.h"
#include "pd_valueentry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <bit>
#include <gtest/gtest.h>

namespace {

const QDateTime kBackupTime(QDate(2010, 7, 3), QTime(14, 5, 9));

// Keys as typed into a focused edit.
void typeInto(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// The value entry as a user answers it: opened on a value, OK with the next answer.
class TScriptedValueEntry : public IValueEntry
{
  public:
    double answer = 250.5;
    int answerDecimals = 1;
    std::vector<std::pair<double, int>> opened;
    bool Execute(int Decimals, double Value) override
    {
        opened.emplace_back(Value, Decimals);
        return true;
    }
    int Decimals() const override { return answerDecimals; }
    double Value() const override { return answer; }
};

class QuickConfigDialogTest : public TQuickConfigSimTest
{
  protected:
    TScriptedValueEntry entry;
    TdlgQuickConfigRV5* dlg = nullptr;
    std::vector<QString> failures; // checks made inside the modal run

    void TearDown() override
    {
        FreeQuickConfigDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TQuickConfigSimTest::TearDown();
    }
    void open(int address = 1, int baud = 9600)
    {
        startDevice(address, baud);
        dlg = &GetQuickConfigDialog();
        dlg->Device().Now = [] { return kBackupTime; };
        dlg->ValueEntry = &entry;
    }
    // Runs the wizard; script acts on it once it shows modally (the read before runs its own
    // event loops), then the wizard is closed if it is still open.
    bool run(std::function<void()> script)
    {
        auto* poll = new QTimer(dlg);
        QObject::connect(poll, &QTimer::timeout, dlg, [this, poll, script] {
            if (!dlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            script();
            if (dlg->isVisible())
                dlg->reject();
        });
        poll->start(5);
        return dlg->Execute();
    }
    // Acts on the next modal window other than the wizard once it shows.
    void onModal(std::function<void(QDialog&)> act)
    {
        auto* poll = new QTimer(dlg);
        QObject::connect(poll, &QTimer::timeout, dlg, [poll, act] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() == "dlgQuickConfigRV5" || !d->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            act(*d);
        });
        poll->start(5);
    }
    void next() { dlg->btnNext->click(); }
    void back() { dlg->btnBack->click(); }
    void expect(bool ok, const QString& what)
    {
        if (!ok)
            failures.push_back(what);
    }
    void expectSheet(int sheet)
    {
        expect(dlg->CurrentSheet() == sheet,
               QString("sheet %1, expected %2").arg(dlg->CurrentSheet()).arg(sheet));
    }
    QString summaryValue(const QString& setting)
    {
        for (int g = 0; g < dlg->tlstSummary->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = dlg->tlstSummary->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                if (group->child(i)->text(0) == setting)
                    return group->child(i)->text(1);
        }
        return {};
    }
    QString lastBox() { return ui->boxes.empty() ? QString() : ui->boxes.back().request.text; }
};

TEST_F(QuickConfigDialogTest, TurbineRunFromWelcomeToApply)
{
    open();
    std::vector<bool> liveWhileApplying; // Back, Next, Cancel enabled at each step
    bool closedWhileApplying = false;
    dlg->Device().OnStep = [&](TQuickConfigStep) {
        liveWhileApplying.push_back(dlg->btnBack->isEnabled() || dlg->btnNext->isEnabled() ||
                                    dlg->btnCancel->isEnabled());
        dlg->reject();
        dlg->close();
        closedWhileApplying = closedWhileApplying || !dlg->isVisible();
    };
    const bool done = run([&] {
        expectSheet(qsWelcome);
        expect(!dlg->btnBack->isEnabled(), "Back on the first sheet");
        next();
        next();
        expectSheet(qsIdentification);
        expect(dlg->lblSerialNo->text() == "123456", "serial " + dlg->lblSerialNo->text());
        expect(dlg->edtWellname->text() == "Sim Well 7", "well name " + dlg->edtWellname->text());
        dlg->edtWellname->setText("A<B");
        next();
        dlg->cbxContractHour->setCurrentIndex(8);
        expect(QDate::fromString(dlg->edtRealDate->text(), "MM/dd/yyyy").isValid(),
               "date " + dlg->edtRealDate->text());
        dlg->btnSyncToComputerTime->click(); // queued on the wizard's queue
        expect(WaitForSim([&] {
                   return std::count(ui->sounds.begin(), ui->sounds.end(), "wavSendData") > 0;
               }),
               "the clock was not set");
        next();
        expectSheet(qsInputSource);
        next();
        expectSheet(qsKFactor);
        dlg->cbxKFactorUnits->setCurrentIndex(2);
        // The typical factors: OK on the row it shows first (3/8", 924000.00 pulses/bbl).
        onModal([&](QDialog& d) {
            if (auto* box = d.findChild<QDialogButtonBox*>("dbtnDialog"))
                box->button(QDialogButtonBox::Ok)->click();
        });
        dlg->btnKFactorList->click();
        expect(dlg->edtKFactor->text() == "924000.00", "typical " + dlg->edtKFactor->text());
        dlg->btnEditKFactor->click();
        expect(entry.opened.size() == 1 && entry.opened.back() == std::make_pair(924000.0, 2),
               "value entry opened on another value");
        expect(dlg->edtKFactor->text() == "250.5", "K-factor " + dlg->edtKFactor->text());
        dlg->cbxKFactorUnits->setCurrentIndex(1);
        next();
        expectSheet(qsDisplay);
        dlg->cbxFlowTotalDecimals->setCurrentIndex(1);
        dlg->cbxFlowRateUnits->setCurrentIndex(1);
        dlg->cbxFlowRateTimeBase->setCurrentIndex(0);
        next();
        expect(dlg->lblLowFlowUnits->text() == "gal/sec", "units " + dlg->lblLowFlowUnits->text());
        // A digit typed into a flow rate opens the value entry; both rates share its format.
        dlg->chkEnableAnalogOutput->setChecked(true);
        entry.answer = 75;
        entry.answerDecimals = 3;
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
        QApplication::sendEvent(dlg->edtHighFlow, &digit);
        expect(dlg->edtHighFlow->text() == "75.000" && dlg->edtLowFlow->text().endsWith(".000"),
               "flows " + dlg->edtLowFlow->text() + " " + dlg->edtHighFlow->text());
        dlg->chkEnableAnalogOutput->setChecked(false);
        expect(!dlg->edtLowFlow->isEnabled(), "low flow enabled with the output off");
        next();
        dlg->chkEnablePulseOutput->setChecked(false);
        next();
        expectSheet(qsModbus);
        dlg->cbxBaudRate->setCurrentIndex(5);
        next();
        expectSheet(qsSummary);
        expect(dlg->btnNext->text() == "&Apply", "caption " + dlg->btnNext->text());
        expect(summaryValue("Well Name") == "A_B", "summary " + summaryValue("Well Name"));
        expect(summaryValue("K-Factor") == "250.5 pulses/gal", summaryValue("K-Factor"));
        next(); // Apply
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    ASSERT_TRUE(done) << lastBox().toStdString();
    EXPECT_EQ(liveWhileApplying, std::vector<bool>(4, false));
    EXPECT_FALSE(closedWhileApplying);
    EXPECT_EQ(lastBox(), "Device successfully configured");

    const QStringList have = requests();
    EXPECT_EQ(MissingInOrder(have, {"252@9600 10 20001=60002", "1@9600 03 10001", "1@9600 03 32938",
                                    "1@9600 03 32800", "1@9600 10 20001=40000", "1@9600 10 10010",
                                    "1@9600 03 10001", "1@9600 03 13006", "1@9600 10 12001",
                                    "1@9600 10 12009", "1@9600 10 13001", "1@9600 10 13006",
                                    QString("1@9600 10 20001=%1").arg(EEPROMGuardWord),
                                    "1@9600 10 32938", "1@9600 10 10001"}),
              "")
        << have.join("\n").toStdString();
    QFile backup(AppInfo->DataDir + "Config Backup Files/config100703140509.rv5");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backup.readAll().startsWith("RV-500 HDT 001"));
    std::vector<std::uint16_t> name;
    sim->WithDevice([&](TSimDevice& d) { name = SimWords(d.Registers(), 32938, 2); });
    EXPECT_EQ(name, (std::vector<std::uint16_t>{0x413C, 0x42FF}));
    EXPECT_EQ(sim->Register(10014), 8); // contract hour
    EXPECT_EQ(sim->Register(12002), 3); // 4 - item
    EXPECT_EQ(sim->Register(13006), 0); // analog output off
    EXPECT_EQ(sim->Register(12011), 1); // the K-factor's decimals
    EXPECT_TRUE(dailyLog().contains("Apply Config Wizard"));
    EXPECT_EQ(sim->Register(11001), QDate::currentDate().year() % 100); // the clock was set
}

TEST_F(QuickConfigDialogTest, PulseInputSkipsTheKFactorBothWaysAndRefusesBadVolumes)
{
    open(7, 19200);
    const bool done = run([&] {
        for (int i = 0; i < 4; ++i)
            next();
        expectSheet(qsInputSource);
        dlg->FInputSource->button(1)->click();
        next();
        expectSheet(qsPulseVolume);
        back();
        expectSheet(qsInputSource);
        next();
        for (const char* bad : {".", "0.", "0", ""}) {
            const size_t boxes = ui->boxes.size();
            dlg->edtPulseVolume->setText(bad);
            next();
            expectSheet(qsPulseVolume);
            expect(ui->boxes.size() == boxes + 1 &&
                       lastBox() == "Invalid Data Value!\rVolume per input pulse must be greater "
                                    "than 0.",
                   QString("no warning for \"%1\"").arg(bad));
        }
        // The field takes digits and points only.
        dlg->edtPulseVolume->setText("");
        typeInto(dlg->edtPulseVolume, "-0x,25");
        expect(dlg->edtPulseVolume->text() == "025", "typed " + dlg->edtPulseVolume->text());
        dlg->edtPulseVolume->setText("1.2.3");
        next();
        expectSheet(qsPulseVolume);
        dlg->edtPulseVolume->setText("0.25");
        dlg->cbxPulseVolumeUnits->setCurrentIndex(2);
        next();
        expectSheet(qsDisplay);
        back();
        expectSheet(qsPulseVolume);
        next();
        next();
        next();
        next();
        expectSheet(qsModbus);
        dlg->edtModbusAddress->setValue(252);
        next();
        next(); // Apply: the reserved address is refused, its field shown
        expectSheet(qsModbus);
        expect(lastBox() == "Invalid Data Value!\rReserved slave address. Please use a "
                            "different address.",
               lastBox());
        dlg->edtModbusAddress->setValue(9);
        dlg->cbxBaudRate->setCurrentIndex(7);
        next();
        expect(summaryValue("Pulse Volume") == "0.25 bbl/pulse", summaryValue("Pulse Volume"));
        next();
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    ASSERT_TRUE(done) << lastBox().toStdString();
    float factor = 0;
    sim->WithDevice([&](TSimDevice& d) { factor = SimGetFloat(d.Registers(), 12036); });
    EXPECT_EQ(factor, 4.0f);
    EXPECT_EQ(sim->Register(12007), 0);
    EXPECT_EQ(ConnectedSlaveAddress, 9);
    EXPECT_EQ(DeviceBaud, 38400);
    EXPECT_EQ(PowerMode, 0);
    EXPECT_EQ(MissingInOrder(requests(), {"7@19200 10 20001=40000", "1@9600 10 10010",
                                          "7@19200 10 12001", "7@19200 10 10001"}),
              "");
}

TEST_F(QuickConfigDialogTest, AnUntouchedPulseVolumeKeepsTheFactorOfTheDevice)
{
    open();
    // A pulse input of 3,000,000 pulses a unit: a volume that six decimals show as 0.
    sim->WithDevice([](TSimDevice& d) {
        SimSetFloat(d.Registers(), 12036, 3000000.0f);
        d.Registers().Set(12007, 0);
    });
    const bool done = run([&] {
        for (int i = 0; i < 5; ++i)
            next();
        expectSheet(qsPulseVolume);
        expect(dlg->edtPulseVolume->text() == "0.0000003", "shown " + dlg->edtPulseVolume->text());
        next();
        expectSheet(qsDisplay);
        for (int i = 0; i < 4; ++i)
            next();
        expectSheet(qsSummary);
        expect(summaryValue("Pulse Volume").startsWith("0.0000003 "), summaryValue("Pulse Volume"));
        next();
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    ASSERT_TRUE(done) << lastBox().toStdString();
    float factor = 0;
    sim->WithDevice([&](TSimDevice& d) { factor = SimGetFloat(d.Registers(), 12036); });
    EXPECT_EQ(std::bit_cast<std::uint32_t>(factor), std::bit_cast<std::uint32_t>(3000000.0f));
}

// The device keeps the pulse duration in tens of ms: a typed duration becomes the one it will
// store, and the summary shows that.
TEST_F(QuickConfigDialogTest, ThePulseDurationIsTheOneTheDeviceStores)
{
    open();
    const bool done = run([&] {
        while (dlg->CurrentSheet() != qsPulseOutput)
            next();
        dlg->chkEnablePulseOutput->setChecked(true);
        dlg->spnPulseDuration->setFocus();
        dlg->spnPulseDuration->selectAll();
        typeInto(dlg->spnPulseDuration, "55");
        expect(dlg->spnPulseDuration->value() == 50,
               QString("box %1").arg(dlg->spnPulseDuration->value()));
        while (dlg->CurrentSheet() != qsSummary)
            next();
        expect(summaryValue("Pulse Duration") == "50 msec", summaryValue("Pulse Duration"));
        next(); // Apply
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    ASSERT_TRUE(done) << lastBox().toStdString();
    EXPECT_EQ(sim->Register(13002), 5);
}

TEST_F(QuickConfigDialogTest, AFailedBackupKeepsTheWizardOpenAndTheDeviceUntouched)
{
    open();
    QDir().mkpath(AppInfo->DataDir);
    writeFile(QString(AppInfo->DataDir + "Config Backup Files").mid(path("").size()), "x");
    const bool done = run([&] {
        for (int i = 0; i < 11; ++i)
            next();
        expectSheet(qsSummary);
        next(); // Apply
        expectSheet(qsSummary);
        expect(dlg->isVisible(), "the wizard closed");
        expect(dlg->btnNext->isEnabled() && dlg->btnBack->isEnabled() &&
                   dlg->btnCancel->isEnabled(),
               "buttons stay disabled");
        expect(lastBox().contains("Config Backup Files/config100703140509.rv5"), lastBox());
        expect(lastBox().endsWith("The device was not changed."), lastBox());
        dlg->btnCancel->click();
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    EXPECT_FALSE(done);
    EXPECT_EQ(device().DefaultLoads, 0);
    EXPECT_FALSE(requests().join("\n").contains("=40000"));
    EXPECT_TRUE(dailyLog().contains("Cancel Config Wizard"));
}

// The last write of Apply (map 100, with the new address and rate) is taken but its answer is
// lost: the device answers at its new address and rate, the program stays at the old ones, and
// the message says so and that Express Connect finds the device; the wizard stays open.
TEST_F(QuickConfigDialogTest, ALostAnswerToTheLastWriteNamesTheNewAddressAndRate)
{
    open(7, 19200);
    dlg->Device().OnStep = [&](TQuickConfigStep step) {
        if (step != TQuickConfigStep::ApplyWizard)
            return;
        TSimFault lost;
        lost.Kind = TSimFault::TKind::Silence;
        lost.Requests = -1;
        lost.From = [](const TSimRequest& r) {
            return r.Function == 0x10 && r.Pdu.size() >= 3 &&
                   (std::uint8_t(r.Pdu[1]) << 8 | std::uint8_t(r.Pdu[2])) == 10001;
        };
        sim->InjectFault(lost);
    };
    const bool done = run([&] {
        while (dlg->CurrentSheet() != qsModbus)
            next();
        dlg->edtModbusAddress->setValue(9);
        dlg->cbxBaudRate->setCurrentIndex(7);
        while (dlg->CurrentSheet() != qsSummary)
            next();
        next(); // Apply
        expect(dlg->isVisible(), "the wizard closed");
        expect(lastBox().startsWith("Writing the new settings did not complete"), lastBox());
        expect(lastBox().contains(
                   "\r\rThe device may now hold all of the new settings but those of the last "
                   "write (slave address, baud rate, power mode and contract hour), at slave "
                   "address 7 and 19200 baud, or all of the new settings at the new slave address "
                   "9 and the new rate of 38400 baud. The program still talks to it at slave "
                   "address 7 and 19200 baud; Express Connect finds the device wherever it "
                   "answers.\r\rIts earlier configuration is saved in\r"),
               lastBox());
        dlg->btnCancel->click();
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    EXPECT_FALSE(done);
    int address = 0;
    sim->WithDevice([&](TSimDevice& d) { address = d.SlaveAddress; });
    EXPECT_EQ(address, 9);
    EXPECT_EQ(deviceBaud(), 38400);
    EXPECT_EQ(ConnectedSlaveAddress, 7);
    EXPECT_EQ(DeviceBaud, 19200);
}

// The value-entry dialog opened by the K-factor's "...", the pointer still where the button was:
// as it opens, the focus on its first digit and nothing clicked, the wheel over its digits and
// its slider moves neither a digit nor the point, and OK leaves the factor as it was; the slider
// clicked turns by the wheel. The typical K-factors beside it hold a list and no value the wheel
// could turn.
TEST_F(QuickConfigDialogTest, TheValueEntryAndTheTypicalFactorsTurnOnlyAPickedValue)
{
    open();
    dlg->ValueEntry = nullptr; // the program's own value entry
    TWheelCheck entryCheck, listCheck;
    QString before, after;
    run([&] {
        while (dlg->CurrentSheet() != qsKFactor)
            next();
        before = dlg->edtKFactor->text();
        onModal([&](QDialog& d) {
            entryCheck = CheckWheelOverWindow(&d);
            d.findChild<QPushButton*>("btnOK")->click();
        });
        ClickOn(dlg->btnEditKFactor);
        after = dlg->edtKFactor->text();
        onModal([&](QDialog& d) {
            listCheck = CheckWheelOverWindow(&d);
            d.reject();
        });
        ClickOn(dlg->btnKFactorList);
    });
    EXPECT_EQ(entryCheck.OpenedFocus, "edtDigit1");
    EXPECT_EQ(entryCheck.Checked, QStringList{"trkDecimalPlace"});
    EXPECT_TRUE(entryCheck.Faults.isEmpty()) << entryCheck.Faults.join('\n').toStdString();
    EXPECT_EQ(after, before);
    EXPECT_EQ(listCheck.OpenedFocus, "tlstKFactors");
    EXPECT_TRUE(listCheck.Checked.isEmpty());
    EXPECT_TRUE(listCheck.Faults.isEmpty()) << listCheck.Faults.join('\n').toStdString();
}

// The wheel over the wizard's combo boxes and spin boxes, sheet by sheet on the turbine's way and
// then the pulse input's sheet: it leaves a value the user has not picked (the control a sheet
// focuses on entry included) and gives it no focus; clicked, the control turns by the wheel.
TEST_F(QuickConfigDialogTest, TheWheelTurnsOnlyAValueTheUserPicked)
{
    open();
    QStringList checked;
    const bool done = run([&] {
        dlg->activateWindow();
        expect(QTest::qWaitForWindowActive(dlg), "the wizard is not the active window");
        const auto sweep = [&] {
            const TWheelCheck r = CheckWheelOver(dlg->pgcWizard->currentWidget());
            checked << r.Checked;
            for (const QString& f : r.Faults)
                expect(false, QString("sheet %1: %2").arg(dlg->CurrentSheet()).arg(f));
        };
        while (dlg->CurrentSheet() != qsSummary) {
            // The outputs' values take part once the outputs are on.
            dlg->chkEnableAnalogOutput->setChecked(true);
            dlg->chkEnablePulseOutput->setChecked(true);
            sweep();
            next();
        }
        while (dlg->CurrentSheet() != qsInputSource)
            back();
        dlg->FInputSource->button(1)->click();
        next();
        expectSheet(qsPulseVolume);
        sweep();
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
    EXPECT_FALSE(done) << "closed without Apply";
    for (const char* name :
         {"cbxContractHour", "cbxKFactorUnits", "cbxPulseVolumeUnits", "cbxFlowTotalUnits",
          "cbxFlowTotalDecimals", "cbxFlowRateUnits", "cbxFlowRateTimeBase", "cbxFlowRateDecimals",
          "spnPulseDuration", "edtModbusAddress", "cbxBaudRate"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
}

TEST_F(QuickConfigDialogTest, TheViewsWizardRunnerShowsTheWizardModally)
{
    open();
    bool shown = false;
    auto* poll = new QTimer(dlg);
    QObject::connect(poll, &QTimer::timeout, dlg, [&] {
        if (!dlg->isVisible())
            return;
        poll->stop();
        shown = QApplication::activeModalWidget() == dlg &&
                dlg->windowTitle() == "Configuration Wizard";
        dlg->btnCancel->click();
    });
    poll->start(5);
    EXPECT_FALSE(RunConfigWizard());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dailyLog().contains("Launch Config Wizard"));
}

TEST_F(QuickConfigDialogTest, Screenshot)
{
    SKIP_UNLESS_SCREENSHOTS();
    open();
    run([&] {
        next();
        next();
        dlg->edtWellname->setText("Bar K 12-4");
        SaveScreenshot(*dlg, "wizard_identification");
        next();
        next();
        next();
        SaveScreenshot(*dlg, "wizard_kfactor");
        next();
        SaveScreenshot(*dlg, "wizard_display");
        for (int i = 0; i < 4; ++i)
            next();
        SaveScreenshot(*dlg, "wizard_summary");
    });
}

} // namespace
