// The K-factor page and the gas-composition page on the simulated RV-500: what they show, what
// they write (the device's journal), the backup into the device's EEPROM and its retrieval, the
// rules that refuse bad input, and the compressibility calculation.
#include "pg_KFactor.h"

#include "Exceptions.h"
#include "ModalScript.h"
#include "Screenshot.h"
#include "aga8.h"
#include "device/DeviceFixture.h"
#include "device/LogSimFixture.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "modbus/TraceRecorder.h"
#include "pd_typicalkfactors.h"
#include "pg_GasComposition.h"
#include "pg_NumberEdits.h"
#include "sim_memory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Registers (table version 0).
constexpr int RegVolumeUnits = 12001, RegFactorType = 12009, RegFactorDecimal = 12011;
// Each float on the device takes two registers, so frequency row i sits at RegFrequency1 + 2*i and
// factor row i at RegFactor1 + 2*i. For example, row 2 starts at 12016 and 12040. Twelve rows run
// from 12036 up to 12058, the last word just below RegCorrectionFactor.
constexpr int RegFrequency1 = 12012, RegFactor1 = 12036, RegCorrectionFactor = 12060;
// RegBackupTime + 1 is the float's second word, which is why the tests check backup writes up to
// that address.
constexpr int RegBackupType = 33120, RegBackupFactor1 = 33147, RegBackupDate = 33172;
constexpr int RegBackupTime = 33174, RegAtmospheric = 33056, RegMethane = 33071;

// Stands in for the value-entry dialog that the linear-factor edit button opens. Execute reports
// success only when the test has set answer, as (decimals, value). Decimals and Value read that
// answer, so a test sets it before it clicks the button.
class TScriptedEntry : public IValueEntry
{
  public:
    std::optional<std::pair<int, double>> answer;
    bool Execute(int, double) override { return answer.has_value(); }
    int Decimals() const override { return answer->first; }
    double Value() const override { return answer->second; }
};

// Each test calls create or open itself before touching anything, because some tests first change
// the simulated device's registers through prepare.
class KFactorPage : public TDeviceFixture
{
  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TValueAccessors> values;
    std::unique_ptr<TpgKFactor> page;
    std::unique_ptr<TpgGasComposition> composition;
    TScriptedEntry entry;
    QStringList movies;
    std::vector<TUIDialogPage> sheets, currents;

    void TearDown() override
    {
        composition.reset();
        page.reset();
        queue.reset();
        values.reset();
        TDeviceFixture::TearDown();
    }
    // prepare runs on the simulated device after start and before any page exists, so the page's
    // first read sees the altered registers.
    void create(const std::function<void(TSimDevice&)>& prepare = {})
    {
        start();
        if (prepare)
            sim->WithDevice(prepare);
        FixedTimeout = 2000; // the queue sets the link's response time-out from it
        queue = std::make_unique<TdmAccessQueue>(master.get());
        // With the timer stopped, queued jobs run only when runQueue drives them. A test can
        // therefore check PendingKeys before anything executes.
        queue->tmrCheckQueue.stop();
        values = std::make_unique<TValueAccessors>(*tier);
        TPageHost host;
        host.SendMovieCommand = [this](const QString& c) { movies << c; };
        host.ShowSheet = [this](TUIDialogPage p) { sheets.push_back(p); };
        host.SetCurrentPage = [this](TUIDialogPage p) { currents.push_back(p); };
        page = std::make_unique<TpgKFactor>(*values, *queue, host);
        page->SetValueEntry(&entry);
        // A fixed clock makes the backup's date and time registers and the last-backup label
        // predictable.
        page->Clock = [] { return QDateTime(QDate(2010, 7, 3), QTime(14, 5, 9)); };
        composition = std::make_unique<TpgGasComposition>(*values, *page);
        // The two pages reference each other: the composition page is built on the K-factor page,
        // then handed back to it.
        page->SetGasComposition(composition.get());
    }
    void open(const std::function<void(TSimDevice&)>& prepare = {})
    {
        create(prepare);
        // The order follows how a page is opened: controls set up, device read into the table,
        // table shown in the controls, enabling updated.
        page->SetupDialog();
        page->GetDeviceData();
        page->PutUIData();
        page->UpdatePageControls();
        // The opening reads are cleared from the journal, so writes() reports only what the test
        // itself caused.
        sim->ClearJournal();
    }
    void apply()
    {
        page->ValidateDialog();
        page->GetUIData();
        page->PutDeviceData();
    }
    void runQueue()
    {
        // Each timer tick serves queued work until no key is left pending.
        while (!queue->PendingKeys().isEmpty())
            queue->tmrCheckQueueTimer();
    }
    static void setFloat(TSimDevice& d, int address, float v)
    {
        SimSetFloat(d.Registers(), address, v);
    }
    // Written registers, in order (single writes and presets alike).
    std::vector<std::pair<int, std::vector<std::uint16_t>>> writes()
    {
        std::vector<std::pair<int, std::vector<std::uint16_t>>> out;
        // Modbus function 0x06 writes one register and carries the value where a preset carries a
        // count, so Count is taken as the single written word. Function 0x10 writes multiple
        // registers and carries them in Values. Reads and other functions are left out.
        for (const TSimFrame& f : SimRequestFrames(*sim)) {
            if (f.Function == 0x06)
                out.push_back({f.Start, {std::uint16_t(f.Count)}});
            else if (f.Function == 0x10)
                out.push_back({f.Start, f.Values});
        }
        return out;
    }
    bool wroteInto(int first, int last)
    {
        // True when any written range overlaps [first, last]. For example, a 3-word preset at
        // 33118 covers 33118 to 33120, which overlaps a check starting at 33120.
        for (const auto& [start, words] : writes())
            if (start <= last && start + int(words.size()) - 1 >= first)
                return true;
        return false;
    }
    void setCell(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        // setText alone does not emit textEdited, which Qt sends only for user typing. Emitting it
        // runs the page's handlers as if the user had typed.
        emit e->textEdited(text);
    }
    // Gives an empty text when no message box was shown, so a comparison fails instead of indexing
    // an empty list.
    QString lastBox() { return ui->boxes.empty() ? QString() : ui->boxes.back().request.text; }
};

} // namespace

TEST_F(KFactorPage, ShowsTheDeviceAndAnApplyWithoutEditsWritesNothing)
{
    open();
    EXPECT_TRUE(page->rbKF_Linear->isChecked());
    EXPECT_EQ(page->spnKF_NumberOfPoints->value(), 2);
    EXPECT_EQ(page->cbxKF_FactorUnits->currentText(), u"pulses/gal"_s);
    EXPECT_EQ(page->edtKF_LinearFactor->text(), u"850.250"_s);
    // The grid shows the factor without trailing zeros, while the linear edit shows the device's
    // three decimals.
    EXPECT_EQ(page->FFactorCells[0]->text(), u"850.25"_s);
    EXPECT_EQ(page->FFrequencyCells[0]->text(), u"10"_s);
    EXPECT_EQ(page->FFactorCells[1]->text(), u"0"_s);
    EXPECT_EQ(page->lblKF_LastBackupTime->text(), u"03/14/2026 09:30 AM"_s);
    EXPECT_TRUE(page->actRetrieveKFactorBackup->isEnabled());
    EXPECT_TRUE(page->actSelectKFactor->isEnabled());
    // In linear mode the grid's factor cells are disabled.
    EXPECT_FALSE(page->FFactorCells[0]->isEnabled());
    EXPECT_FALSE(page->chkKF_EnableCorrection->isChecked());
    EXPECT_FALSE(page->edtKF_AtmosphericPress->isEnabled());
    EXPECT_EQ(page->edtKF_AtmosphericPress->text(), u"14.73"_s);

    apply();
    EXPECT_TRUE(writes().empty()) << "values the display rounds go back unchanged";
    EXPECT_TRUE(ui->boxes.empty());
}

// Rows typed out of order go out sorted by frequency: 100→1.5, 10→2.25 and 50→3.125 become 10, 50,
// 100 with 2.25, 3.125, 1.5. The nine unused rows are written as zero.
TEST_F(KFactorPage, MultipointRowsAreWrittenSortedAndAnsweringNoLeavesTheBackupAlone)
{
    open();
    page->rbKF_Multipoint->setChecked(true);
    page->spnKF_NumberOfPoints->setValue(3);
    const QString f[] = {u"100"_s, u"10"_s, u"50"_s}, k[] = {u"1.5"_s, u"2.25"_s, u"3.125"_s};
    for (int i = 0; i < 3; ++i) {
        setCell(page->FFrequencyCells[i], f[i]);
        setCell(page->FFactorCells[i], k[i]);
    }
    EXPECT_EQ(page->edtKF_LinearFactor->text(), u"1.500"_s) << "the first factor is the linear one";
    EXPECT_TRUE(page->FFactorCells[2]->isEnabled());
    EXPECT_FALSE(page->FFactorCells[3]->isEnabled());
    // mrNo answers the backup question that the detected change raises, so only the new settings
    // are written.
    ui->answers = {mrNo};
    TTraceRecorder trace;
    apply();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(lastBox().startsWith(u"Changes detected in K-Factor settings."_s));
    // The trace names the factor-type register changing from 1 (linear) to 3, the number of
    // points.
    EXPECT_TRUE(trace.Contains(u"K-factor diff - Addr:12009, Old:1, New:3"_s));
    EXPECT_EQ(reg(RegFactorType), 3);
    const float freq[] = {10, 50, 100}, factor[] = {2.25f, 3.125f, 1.5f};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(floatAt(RegFrequency1 + 2 * i), i < 3 ? freq[i] : 0.0f) << i;
        EXPECT_EQ(floatAt(RegFactor1 + 2 * i), i < 3 ? factor[i] : 0.0f) << i;
    }
    EXPECT_EQ(page->FFrequencyCells[0]->text(), u"10"_s);
    EXPECT_EQ(page->FFactorCells[2]->text(), u"1.5"_s);
    EXPECT_FALSE(wroteInto(RegBackupType, RegBackupTime + 1)) << "No leaves maps 1002 and 1003";
}

TEST_F(KFactorPage, BackupAndRetrieveRoundTrip)
{
    open();
    // Answer two decimals and 123.45, so the Apply also writes 2 into RegFactorDecimal.
    entry.answer = {{2, 123.45}};
    page->btnKF_EditLinearFactorClick();
    EXPECT_EQ(page->FFactorCells[0]->text(), u"123.45"_s);
    ui->answers = {mrYes};
    sim->ClearJournal();
    apply();

    // The backup holds what the device held, behind the guard word, before the new settings.
    EXPECT_EQ(reg(RegBackupType), 1);
    EXPECT_EQ(reg(RegBackupType + 1), 1);
    EXPECT_EQ(reg(RegBackupType + 2), 3);
    EXPECT_EQ(floatAt(RegBackupFactor1), 850.25f);
    // The fixed clock of 2010-07-03 14:05:09 is expected here as 70310 for the date and 140509 for
    // the time.
    EXPECT_EQ(floatAt(RegBackupDate), 70310.0f);
    EXPECT_EQ(floatAt(RegBackupTime), 140509.0f);
    EXPECT_EQ(page->lblKF_LastBackupTime->text(), u"07/03/2010 02:05 PM"_s);
    EXPECT_EQ(floatAt(RegFactor1), 123.45f);
    EXPECT_EQ(reg(RegFactorDecimal), 2);
    const auto w = writes();
    int backup = -1, guard = -1, settings = -1;
    // Finds the first guard-word command, the first write starting at the backup's first register,
    // and the last write that covers RegFactor1. Their indices then fix the order of the three
    // steps.
    for (int i = 0; i < int(w.size()); ++i) {
        if (w[i].first == CommandRegister &&
            w[i].second == std::vector<std::uint16_t>{EEPROMGuardWord} && guard < 0)
            guard = i;
        if (w[i].first == RegBackupType && backup < 0)
            backup = i;
        if (w[i].first <= RegFactor1 && w[i].first + int(w[i].second.size()) > RegFactor1)
            settings = i;
    }
    ASSERT_GE(guard, 0) << "the guard word";
    EXPECT_EQ(backup, guard + 1) << "the backup page follows the guard word";
    EXPECT_GT(settings, backup) << "the backup goes out before the new settings";

    // Retrieval: the controls, and the decimals with them; the table keeps the device's values.
    ui->answers = {mrYes};
    // mrYes confirms the retrieval. The work is only queued, under the key checked next, until
    // runQueue executes it.
    page->actRetrieveKFactorBackupExecute();
    EXPECT_EQ(queue->PendingKeys(), QStringList{u"MAIN;RETRIEVEKFACTOR"_s});
    runQueue();
    EXPECT_EQ(page->edtKF_LinearFactor->text(), u"850.250"_s);
    EXPECT_EQ(page->FFactorCells[0]->text(), u"850.25"_s);
    // The table still holds the values written by the Apply above. Only the controls show the
    // retrieved backup until the next Apply writes it out.
    EXPECT_EQ(var(201, 1039).DataValue, 3.0);
    EXPECT_EQ(var(201, 1052).DataValue, double(123.45f));
    ui->answers = {mrNo};
    apply();
    EXPECT_EQ(floatAt(RegFactor1), 850.25f);
    EXPECT_EQ(reg(RegFactorDecimal), 3) << "the retrieved factor keeps its decimals";
}

TEST_F(KFactorPage, NoBackupInTheDeviceAndErasedSettings)
{
    // A NaN backup date marks the device as holding no backup, and NaN factors stand for erased
    // settings.
    open([](TSimDevice& d) {
        setFloat(d, RegBackupDate, std::nanf(""));
        for (int i = 0; i < 12; ++i) // erased factors
            setFloat(d, RegFactor1 + 2 * i, std::nanf(""));
    });
    EXPECT_EQ(page->lblKF_LastBackupTime->text(), u"< none >"_s);
    EXPECT_FALSE(page->actRetrieveKFactorBackup->isEnabled());
    EXPECT_EQ(page->edtKF_LinearFactor->text().toUpper(), u"NAN"_s);

    // A new factor and a new unit: the change is seen, but nothing sound can be backed up.
    entry.answer = {{1, 5.5}};
    page->btnKF_EditLinearFactorClick();
    // Unit index 3 ends up in the register after RegFactorType, as checked at the end of the test.
    page->cbxKF_FactorUnits->setCurrentIndex(3);
    apply();
    ASSERT_EQ(ui->boxes.size(), 1u);
    // An information box, not a question: the change is reported, the backup is skipped and the
    // new settings are still written.
    EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtInformation);
    EXPECT_TRUE(lastBox().contains(u"no backup"_s));
    EXPECT_FALSE(wroteInto(RegBackupType, RegBackupTime + 1));
    EXPECT_EQ(floatAt(RegFactor1), 5.5f);
    EXPECT_EQ(reg(RegFactorType + 1), 3);
}

TEST_F(KFactorPage, AFactorTypeOutsideOneToTwelveIsRefusedAndTheTableKept)
{
    // create without open, since open's PutUIData would throw on the type outside 1 to 12 before
    // the test could check it.
    create([](TSimDevice& d) { d.Registers().Set(RegFactorType, 13); });
    page->GetDeviceData();
    // The table keeps 13 after the failed display, so the Apply that follows meets it again in
    // validation.
    EXPECT_THROW(page->PutUIData(), EConvertError);
    sim->ClearJournal();
    EXPECT_THROW(apply(), ESpecialAbort);
    EXPECT_TRUE(lastBox().contains(u"K-factor type 13"_s));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(RegFactorType), 13);
}

TEST_F(KFactorPage, RulesWarnAndFocusTheControlAtFault)
{
    open();
    page->show();
    // Each case edits the controls, names the message the Apply must show, and names the control
    // that must take the focus.
    struct TCase
    {
        const char* Name;
        std::function<void()> Edit;
        QString Message;
        std::function<QWidget*()> Focus;
    } cases[] = {
        {"zero linear factor", [&] { SetEditDecimalValue(page->edtKF_LinearFactor, 0, 3); },
         u"Invalid Data Value!\rK-factor must greater than zero."_s,
         [&] { return page->edtKF_LinearFactor; }},
        {"duplicate frequency",
         [&] {
             // The device already holds frequency 10 in row 0, so row 2's 10 is the duplicate, and
             // the focus goes to that later row.
             page->rbKF_Multipoint->setChecked(true);
             page->spnKF_NumberOfPoints->setValue(3);
             setCell(page->FFactorCells[0], u"1"_s);
             setCell(page->FFrequencyCells[1], u"20"_s);
             setCell(page->FFactorCells[1], u"2"_s);
             setCell(page->FFrequencyCells[2], u"10"_s);
             setCell(page->FFactorCells[2], u"3"_s);
         },
         u"Invalid Data Value!\rAll frequencies in multipoint mode must be unique."_s,
         [&] { return page->FFrequencyCells[2]; }},
        {"blank factor",
         [&] {
             // Multipoint with the device's two points: blanking row 1's factor leaves a row whose
             // factor is not above zero.
             page->rbKF_Multipoint->setChecked(true);
             setCell(page->FFactorCells[1], QString());
         },
         u"Invalid Data Value!\rAll K-factors in multipoint mode must be greater than zero."_s,
         [&] { return page->FFactorCells[1]; }},
        {"-300 °C base temperature",
         [&] {
             page->chkKF_EnableCorrection->setChecked(true);
             // Index 0 is taken as °C here, where -300 lies below absolute zero at -273.15.
             page->cbxKF_BaseTempUnits->setCurrentIndex(0);
             page->edtKF_BaseTemp->setText(u"-300"_s);
         },
         u"Invalid Data Value!\rBase temperature must be above absolute zero."_s,
         [&] { return page->edtKF_BaseTemp; }},
        {"zero atmospheric pressure",
         [&] {
             page->chkKF_EnableCorrection->setChecked(true);
             page->edtKF_AtmosphericPress->setText(u"0"_s);
         },
         u"Invalid Data Value!\rAtmospheric pressure must be greater than zero."_s,
         [&] { return page->edtKF_AtmosphericPress; }},
    };
    // Each case starts again from the table with PutUIData. The table is unchanged, because every
    // aborted Apply stops before GetUIData writes into it.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        page->PutUIData();
        page->UpdatePageControls();
        t.Edit();
        page->UpdatePageControls();
        ui->boxes.clear();
        sim->ClearJournal();
        EXPECT_THROW(apply(), ESpecialAbort);
        EXPECT_EQ(lastBox(), t.Message);
        EXPECT_EQ(page->focusWidget(), t.Focus());
        // Validation fails before anything reaches the device, so the journal stays empty.
        EXPECT_TRUE(writes().empty());
    }
}

TEST_F(KFactorPage, TypicalFactorPick)
{
    open();
    // The unit choice decides which column of the typical-factor row the pick uses, as
    // FactorForUnits(row, 3) below shows.
    page->cbxKF_FactorUnits->setCurrentIndex(3); // pulses/m³
    // The script is registered before the action opens its dialog, and it runs on that modal. It
    // selects the fourth entry and presses Ok.
    OnNextModal([](QDialog& d) {
        auto* list = Child<QTreeWidget>(d, "tlstKFactors");
        ASSERT_NE(list, nullptr);
        list->setCurrentItem(list->topLevelItem(3));
        Child<QDialogButtonBox>(d, "dbtnDialog")->button(QDialogButtonBox::Ok)->click();
    });
    page->actSelectKFactorExecute();
    const QString row = TypicalKFactorRow(3);
    EXPECT_EQ(EditValue(page->edtKF_LinearFactor), FactorForUnits(row, 3));
    EXPECT_EQ(EditDecimals(page->edtKF_LinearFactor), DecimalsForUnits(row, 3));
    // Picking a typical factor writes its decimals into the table at once, unlike a typed factor.
    EXPECT_EQ(var(201, 1039).DataValue, double(DecimalsForUnits(row, 3)));
    EXPECT_EQ(EditNumber(page->FFactorCells[0]), FactorForUnits(row, 3));
    page->rbKF_Multipoint->setChecked(true);
    // Choosing a typical factor applies only to linear mode.
    EXPECT_FALSE(page->actSelectKFactor->isEnabled());
}

TEST_F(KFactorPage, DefaultsWhenTheDeviceHoldsNoCorrectionData)
{
    // A NaN atmospheric pressure makes the page fall back to its defaults for all of the
    // correction fields below.
    open([](TSimDevice& d) { setFloat(d, RegAtmospheric, std::nanf("")); });
    EXPECT_EQ(page->edtKF_AtmosphericPress->text(), u"14.73"_s);
    EXPECT_EQ(page->edtKF_BasePress->text(), u"14.73"_s);
    EXPECT_EQ(page->edtKF_WorkingPress->text(), u"0"_s);
    EXPECT_EQ(page->edtKF_BaseTemp->text(), u"60.0"_s);
    EXPECT_EQ(page->cbxKF_BaseTempUnits->currentText(), u"°F"_s);
    EXPECT_EQ(page->edtKF_WorkingTemp->text(), u"60.0"_s);
    EXPECT_EQ(page->edtKF_BaseCompressibility->text(), u"1.00000"_s);
    EXPECT_EQ(page->edtKF_WorkingCompressibility->text(), u"1.00000"_s);

    // Equal conditions give a correction factor of 1; enabling sets bit 5 of the unit codes.
    page->chkKF_EnableCorrection->setChecked(true);
    ui->answers = {mrNo};
    apply();
    EXPECT_EQ(floatAt(RegCorrectionFactor), 1.0f);
    // 2 | 0x20 is 34. The bit is set in both unit registers and cleared again once correction is
    // turned off.
    EXPECT_EQ(reg(RegVolumeUnits), 2 | 0x20);
    EXPECT_EQ(reg(RegVolumeUnits + 2), 2 | 0x20);
    EXPECT_EQ(floatAt(RegAtmospheric), 14.73f);
    EXPECT_EQ(floatAt(RegMethane), 96.5222f) << "the default composition went out with map 1000";
    page->chkKF_EnableCorrection->setChecked(false);
    apply();
    EXPECT_EQ(reg(RegVolumeUnits), 2);
}

TEST_F(KFactorPage, CompositionPageTotalCancelAndCalculate)
{
    open([](TSimDevice& d) { setFloat(d, RegMethane, std::nanf("")); });
    page->show();
    page->chkKF_EnableCorrection->setChecked(true);
    // 14.73 psi atmospheric and 100 psi gauge entered in their two fields.
    page->cbxKF_AtmosphericPressUnits->setCurrentIndex(0);
    page->edtKF_AtmosphericPress->setText(u"14.73"_s);
    page->cbxKF_WorkingPressUnits->setCurrentIndex(0);
    page->edtKF_WorkingPress->setText(u"100"_s);
    page->cbxKF_WorkingTempUnits->setCurrentIndex(1);
    page->edtKF_WorkingTemp->setText(u"60"_s);
    page->btnKF_GasCompositionClick();
    EXPECT_NEAR(page->GasConditions().FWorkingPressureMPa, 0.791035, 0.5e-6);
    EXPECT_NEAR(page->GasConditions().FWorkingTemperatureK, 288.7055556, 1e-6);
    EXPECT_EQ(movies, QStringList{u"GC"_s});
    EXPECT_EQ(sheets, std::vector<TUIDialogPage>{dpGasComposition});
    // The composition opens as a sheet over the K-factor page, with a movie command and no page
    // switch.
    EXPECT_TRUE(currents.empty()) << "the current page stays dpKFactor";
    EXPECT_EQ(composition->ComponentEdit(0)->text(), u"96.52220"_s);
    EXPECT_EQ(composition->ComponentEdit(20)->objectName(), u"edtGC_Argon"_s);
    EXPECT_EQ(composition->ComponentEdit(19)->objectName(), u"edtGC_Helium"_s);
    EXPECT_EQ(composition->ComponentEdit(20)->text(), u"0.00000"_s);
    EXPECT_EQ(composition->edtGC_Total->text(), u"100.00000"_s);
    EXPECT_EQ(composition->lblGC_WorkingPressure->text(), u"100 psi"_s);
    // The base pressure is labelled as absolute.
    EXPECT_EQ(composition->lblGC_BasePressure->text().right(2), u" A"_s);

    // A total of 99.99990 is red and refused; Cancel returns without a calculation.
    composition->ComponentEdit(0)->setText(u"96.5221"_s);
    composition->UpdatePageControls();
    EXPECT_EQ(composition->edtGC_Total->text(), u"99.99990"_s);
    EXPECT_EQ(composition->edtGC_Total->palette().color(QPalette::Base), QColor(Qt::red));
    const QString zBaseBefore = page->edtKF_BaseCompressibility->text();
    // Calculate validates first and aborts with the focus on the total, leaving the
    // compressibilities alone.
    EXPECT_THROW(composition->btnGC_CalculateAndCloseGasCompClick(), ESpecialAbort);
    EXPECT_EQ(lastBox(), u"Invalid Data Value!\rThe gas constituents must sum to 100%."_s);
    EXPECT_EQ(composition->focusWidget(), composition->edtGC_Total);
    composition->btnGC_CancelClick();
    EXPECT_EQ(movies.last(), u"GC_Close"_s);
    EXPECT_EQ(sheets.back(), dpKFactor);
    EXPECT_EQ(page->edtKF_BaseCompressibility->text(), zBaseBefore);

    // Gas 1 of the ISO example at 6 MPa and 270 K: Z = 0.84053.
    page->cbxKF_AtmosphericPressUnits->setCurrentIndex(2);
    page->edtKF_AtmosphericPress->setText(u"0.1"_s);
    page->cbxKF_WorkingPressUnits->setCurrentIndex(2);
    page->edtKF_WorkingPress->setText(u"5.9"_s);
    page->cbxKF_WorkingTempUnits->setCurrentIndex(2);
    page->edtKF_WorkingTemp->setText(u"270"_s);
    page->btnKF_GasCompositionClick();
    const std::pair<const char*, const char*> gas[] = {
        {"edtGC_Methane", "96.5"}, {"edtGC_Nitrogen", "0.3"},  {"edtGC_CarbonDioxide", "0.6"},
        {"edtGC_Ethane", "1.8"},   {"edtGC_Propane", "0.45"},  {"edtGC_iButane", "0.1"},
        {"edtGC_nButane", "0.1"},  {"edtGC_iPentane", "0.05"}, {"edtGC_nPentane", "0.03"},
        {"edtGC_nHexane", "0.07"}};
    // All components are cleared first, so only the ten listed ones count. Those ten add up to
    // exactly 100.
    for (QLineEdit* e : composition->FComponentEdits)
        e->setText(QString());
    for (const auto& [name, text] : gas)
        Child<QLineEdit>(*composition, name)->setText(QString::fromLatin1(text));
    composition->btnGC_CalculateAndCloseGasCompClick();
    EXPECT_EQ(composition->ComponentEdit(5)->text(), u"0.00000"_s) << "blank components normalized";
    // The working Z is checked against the expected value. The base Z is only checked to lie close
    // to 1, since base conditions are near ideal.
    const double zWork = EditNumber(page->edtKF_WorkingCompressibility);
    const double zBase = EditNumber(page->edtKF_BaseCompressibility);
    EXPECT_NEAR(zWork, 0.84053, 0.5e-5);
    EXPECT_GT(zBase, 0.99);
    EXPECT_EQ(movies.last(), u"GC_Close"_s);
    EXPECT_EQ(sheets.back(), dpKFactor);
    EXPECT_TRUE(currents.empty());

    ui->answers = {mrNo};
    apply(); // the K-factor page's Apply, as from the composition page
    const TGasConditions& c = page->GasConditions();
    // Correction factor = (working / base pressure) × (base / working temperature) × (base Z /
    // working Z), with both pressures absolute.
    const double expected =
        (6.0 / c.FBasePressureMPa) * (c.FBaseTemperatureK / 270.0) * (zBase / zWork);
    EXPECT_NEAR(floatAt(RegCorrectionFactor), expected, 1e-5 * expected);
    EXPECT_EQ(floatAt(RegMethane), 96.5f);
}

TEST_F(KFactorPage, OpeningTheCompositionWithAZeroFactorStaysOnThePage)
{
    open();
    page->show();
    page->chkKF_EnableCorrection->setChecked(true);
    // A zero linear factor stops the composition from opening. The same rule and message apply as
    // on the Apply.
    SetEditDecimalValue(page->edtKF_LinearFactor, 0, 3);
    EXPECT_THROW(page->btnKF_GasCompositionClick(), ESpecialAbort);
    EXPECT_EQ(lastBox(), u"Invalid Data Value!\rK-factor must greater than zero."_s);
    EXPECT_TRUE(movies.isEmpty());
    EXPECT_TRUE(sheets.empty());
}

TEST_F(KFactorPage, Screenshot)
{
    // Runs only when screenshots are enabled. Four multipoint rows with correction on fill both
    // pages for the saved images.
    SKIP_UNLESS_SCREENSHOTS();
    open();
    page->rbKF_Multipoint->setChecked(true);
    page->spnKF_NumberOfPoints->setValue(4);
    const char* rows[][2] = {
        {"10", "850.25"}, {"25.5", "851.1"}, {"50", "852.375"}, {"120", "853"}};
    for (int i = 0; i < 4; ++i) {
        setCell(page->FFrequencyCells[i], QString::fromLatin1(rows[i][0]));
        setCell(page->FFactorCells[i], QString::fromLatin1(rows[i][1]));
    }
    page->chkKF_EnableCorrection->setChecked(true);
    page->UpdatePageControls();
    page->resize(640, 720);
    EXPECT_TRUE(SaveScreenshot(*page, u"kfactor_multipoint"_s));
    page->btnKF_GasCompositionClick();
    composition->resize(560, 480);
    EXPECT_TRUE(SaveScreenshot(*composition, u"gas_composition"_s));
}
