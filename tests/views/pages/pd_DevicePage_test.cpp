// The page base class on the simulated RV-500: bindings to controls and back, only the changed
// ranges written (the device's journal shows the presets), FailValidation and EditDeviceValue.
#include "pd_DevicePage.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"
#include "header.h"
#include "modbus/TraceRecorder.h"
#include "pc_ModbusConfig.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
using K = TSimJournalEntry::TKind;

// A scripted value entry: answers with the next (decimals, value), or Cancel.
class TScriptedEntry : public IValueEntry
{
  public:
    // When empty, Execute reports Cancel; Decimals and Value dereference it, so the page may read
    // them only after Execute returned true.
    std::optional<std::pair<int, double>> answer;
    // Each (decimals, value) the entry was opened with, in call order, so a test can check what
    // the page proposed before the user answered.
    std::vector<std::pair<int, double>> opened;
    bool Execute(int Decimals, double Value) override
    {
        opened.emplace_back(Decimals, Value);
        return answer.has_value();
    }
    int Decimals() const override { return answer->first; }
    double Value() const override { return answer->second; }
};

// A pulse-output page with the time base of the turbine page beside it.
TPageTable pulsePage()
{
    // Maps 200 and 300 are kept apart, so a change to a control bound in one map writes only that
    // map's range; the tests check this through the preset start addresses.
    return {10, u"tsPulseOutput"_s, u"chkPO_Enabled"_s, {200, 300}, {{200}, {300}}};
}

// Binds four controls to device variables in two maps and adds one page rule; the check control's
// name is the one the table above refers to.
class TPulsePage : public TDevicePage
{
  public:
    QCheckBox* chk = new QCheckBox(this);
    QSpinBox* spn = new QSpinBox(this);
    QLineEdit* edt = new QLineEdit(this);
    QComboBox* cbx = new QComboBox(this);
    TPulsePage(TValueAccessors& v) : TDevicePage(pulsePage(), v)
    {
        chk->setObjectName(u"chkPO_Enabled"_s);
        spn->setObjectName(u"spnPO_PulseDuration"_s);
        // The spin shows ten times the stored register through TenMsSpinValue and TenMsFromSpin:
        // 250 typed goes out as 25, as the first test checks.
        spn->setRange(10, 655350);
        edt->setObjectName(u"edtPO_ScaleFactor"_s);
        // Read-only, so the scale factor changes only through EditDeviceValue and the value entry.
        edt->setReadOnly(true);
        cbx->setObjectName(u"cbxTI_TimeBase"_s);
        // Four items; a device index outside them is added as a raw fifth item, as the second test
        // shows with index 9.
        FillListCombo(cbx, {u"/sec"_s, u"/min"_s, u"/hr"_s, u"/day"_s});
        // Each call pairs a (map, variable) with a control. DecimalValue keeps the value in 1068
        // and its decimal count in 1067; the third test finds these at registers 13004 and 13003.
        Bind()
            .Check({300, 1065}, chk)
            .Position({300, 1066}, spn, TenMsSpinValue, TenMsFromSpin)
            .DecimalValue({300, 1068}, edt, {300, 1067})
            .ListCombo({200, 1033}, cbx);
    }

  protected:
    // Runs from ValidateDialog before GetUIData, so a failure stops the Apply before any control
    // is read back. It checks the scale factor only while the output is enabled.
    void OnValidateDialog() override
    {
        if (chk->isChecked() && EditValue(edt) <= 0)
            FailValidation(u"Invalid Data Value!\rPulse scale factor must be greater than zero."_s,
                           edt);
    }
};

class DevicePage : public TDeviceFixture
{
  protected:
    std::unique_ptr<TValueAccessors> values;
    std::unique_ptr<TPulsePage> page;
    TScriptedEntry entry;
    // Seeds the time base register before the page reads, then runs the frame's opening order. The
    // journal is cleared last, so presets() sees only what later applies write.
    void open(std::uint16_t timeBase = 1)
    {
        start();
        sim->SetRegisters(SimRamAddress(0, 12004), {timeBase});
        values = std::make_unique<TValueAccessors>(*tier);
        page = std::make_unique<TPulsePage>(*values);
        page->SetValueEntry(&entry);
        page->SetupDialog();
        page->GetDeviceData();
        page->PutUIData();
        page->UpdatePageControls();
        sim->ClearJournal();
    }
    // Validation comes first: a failed check throws before GetUIData and PutDeviceData run, so
    // nothing reaches the device.
    void apply()
    {
        page->ValidateDialog();
        page->GetUIData();
        page->PutDeviceData();
    }
    // Reads the float straight from the simulated device's registers, bypassing the page and the
    // accessors.
    float floatAt(int ver0Address)
    {
        float f = 0;
        sim->WithDevice(
            [&](TSimDevice& d) { f = SimGetFloat(d.Registers(), SimRamAddress(0, ver0Address)); });
        return f;
    }
    // Start addresses of every Modbus write-multiple-registers request (function code 0x10 in byte
    // 1, big-endian start address in bytes 2 and 3). apply() does not clear the journal, so
    // entries pile up across applies.
    std::vector<int> presets()
    {
        std::vector<int> out;
        for (const auto& e : sim->Journal(K::Request))
            if (std::uint8_t(e.Bytes[1]) == 0x10)
                out.push_back((std::uint8_t(e.Bytes[2]) << 8) | std::uint8_t(e.Bytes[3]));
        return out;
    }
};
} // namespace

TEST_F(DevicePage, ShowsTheDeviceAndWritesOnlyWhatTheUserChanged)
{
    open();
    EXPECT_TRUE(page->chk->isChecked());
    // Shows ten times the stored register, the same scaling that turns 250 into 25 below.
    EXPECT_EQ(page->spn->value(), 500);
    EXPECT_EQ(page->edt->text(), u"10.00"_s);
    EXPECT_EQ(page->cbx->currentText(), u"/min"_s);

    // With no control changed, no range is dirty and no preset goes out.
    apply(); // nothing changed
    EXPECT_TRUE(presets().empty());

    page->spn->setValue(250);
    apply();
    // Only map 300's range is written; the time base in map 200 keeps its 1.
    EXPECT_EQ(presets(), std::vector<int>{tier->GetMapRangeStart(300)});
    EXPECT_EQ(reg(SimRamAddress(0, 13002)), 25);
    EXPECT_EQ(reg(SimRamAddress(0, 12004)), 1);
}

TEST_F(DevicePage, AnIndexOutsideTheListIsShownRawAndWrittenBackUnchanged)
{
    // Index 9 lies outside the four items, so the combo shows it raw as a fifth item.
    open(9);
    EXPECT_EQ(page->cbx->currentText(), u"9"_s);
    EXPECT_EQ(page->cbx->count(), 5);
    page->chk->setChecked(false); // another change on the page
    apply();
    // The check change dirties only map 300. Map 200 is not written, so the device keeps its 9.
    EXPECT_EQ(presets(), std::vector<int>{tier->GetMapRangeStart(300)});
    EXPECT_EQ(reg(SimRamAddress(0, 12004)), 9);

    page->cbx->setCurrentIndex(3); // the user picks an item
    apply();
    // The journal still holds the earlier preset, so the latest one is read from the back.
    EXPECT_EQ(presets().back(), tier->GetMapRangeStart(200));
    EXPECT_EQ(reg(SimRamAddress(0, 12004)), 3);
    page->PutUIData(); // the raw item is gone once the value is in the list
    // Once the value is in the list, PutUIData rebuilds the combo without the raw item.
    EXPECT_EQ(page->cbx->count(), 4);
}

TEST_F(DevicePage, EditDeviceValueStoresTheValueAndItsDecimals)
{
    open();
    entry.answer = {3, 12.5};
    ASSERT_TRUE(page->EditDeviceValue(page->edt, 300, 1067));
    // The entry opens with the stored decimals and value that the edit showed as "10.00".
    EXPECT_EQ(entry.opened, (std::vector<std::pair<int, double>>{{2, 10.0}}));
    // The text is formatted with the decimals the entry returned.
    EXPECT_EQ(page->edt->text(), u"12.500"_s);
    EXPECT_EQ(EditDecimals(page->edt), 3);
    apply();
    EXPECT_EQ(reg(SimRamAddress(0, 13003)), 3);
    EXPECT_EQ(floatAt(13004), 12.5f);

    // Cancel changes nothing; a decimal count the device should not hold opens clamped.
    entry.answer.reset();
    // Puts an out-of-range decimal count into the device variable; the entry opens with 4, and a
    // NaN count opens with 0.
    ASSERT_TRUE(values->PutFloatValue(300, 1067, 65535));
    // Cancel returns false and leaves the text as it was.
    EXPECT_FALSE(page->EditDeviceValue(page->edt, 300, 1067));
    EXPECT_EQ(entry.opened.back(), (std::pair<int, double>{4, 12.5}));
    EXPECT_EQ(page->edt->text(), u"12.500"_s);
    ASSERT_TRUE(values->PutFloatValue(300, 1067, std::nanf("")));
    EXPECT_FALSE(page->EditDeviceValue(page->edt, 300, 1067));
    EXPECT_EQ(entry.opened.back().first, 0);
}

TEST_F(DevicePage, FailValidationWarnsFocusesAndAbortsSilently)
{
    open();
    // The page has to be shown and active so that the focus set by FailValidation can be observed.
    page->show();
    page->activateWindow();
    QApplication::processEvents();
    // A scale factor of 0 with the output enabled makes the page rule fail.
    entry.answer = {0, 0};
    ASSERT_TRUE(page->EditDeviceValue(page->edt, 300, 1067));
    // Captures the log, where the warning's text also goes.
    TTraceRecorder trace;
    try {
        apply();
        FAIL() << "no abort";
    } catch (const ESpecialAbort& e) {
        EXPECT_EQ(e.message(), u"Abort operation"_s);
        EXPECT_TRUE(e.isSilentAbort());
    }
    // The warning is shown once, through the fixture's recorded message boxes.
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.caption, u"Warning"_s);
    EXPECT_EQ(ui->boxes[0].request.text,
              u"Invalid Data Value!\rPulse scale factor must be greater than zero."_s);
    EXPECT_TRUE(trace.Contains(u"Pulse scale factor must be greater than zero."_s));
    // Lets the focus change be delivered before it is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page->edt);
    EXPECT_TRUE(presets().empty()); // GetUIData and PutDeviceData never ran
    // The device variable still holds the value read at open; the edit's 0 never reached it.
    EXPECT_EQ(var(300, 1068).DataValue, 10.0);
}

TEST_F(DevicePage, ValueEditsOpenTheEntryOnDigitsSpaceBackspaceAndDoubleClick)
{
    open();
    int runs = 0;
    InstallValueEntryTrigger(page->edt, [&] { ++runs; });
    // 5, Space, Backspace and keypad 0 open the entry; A and Tab do not, so the count is 4. The
    // double click makes 5.
    const int keys[] = {Qt::Key_5, Qt::Key_Space, Qt::Key_Backspace,
                        Qt::Key_A, Qt::Key_Tab,   Qt::Key_0};
    for (int key : keys) {
        QKeyEvent press(QEvent::KeyPress, key,
                        key == Qt::Key_0 ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(page->edt, &press);
    }
    EXPECT_EQ(runs, 4);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->edt, &dbl);
    EXPECT_EQ(runs, 5);
    // The keys never reach the read-only text.
    EXPECT_EQ(page->edt->text(), u"10.00"_s);
}

namespace {
// One combo and one check share a single unit code register.
class TUnitsPage : public TDevicePage
{
  public:
    QComboBox* cbx = new QComboBox(this);
    QCheckBox* chk = new QCheckBox(this);
    explicit TUnitsPage(TValueAccessors& v)
        : TDevicePage({6, u"tsTurbineInput"_s, u"chkTI_Volume1000"_s, {200}, {{200}}}, v)
    {
        cbx->setObjectName(u"cbxTI_VolumeUnits"_s);
        FillListCombo(cbx, ViewLists::VolumeUnits());
        chk->setObjectName(u"chkTI_Volume1000"_s);
        // UnitCode puts the combo index in the low nibble and the check in bit 0x10, and carries
        // bits neither control shows.
        Bind().UnitCode({200, 1030}, cbx, chk);
    }
};
} // namespace

TEST_F(DevicePage, UnitCodesKeepTheBitsTheUserDidNotTouch)
{
    // device is seeded into the register, shown and x1000 are what the controls must show, edit is
    // the user's change, and written is the register after the Apply.
    struct Case
    {
        std::uint16_t device;
        QString shown;
        bool x1000;
        std::function<void(TUnitsPage&)> edit;
        std::uint16_t written;
    };
    // 0x2C shows raw index 12 with x1000 off. Checking x1000 adds 0x10 (0x3C), and index 3
    // replaces the nibble (0x23); the 0x20 bit survives both. 0x31 shows "gal" with x1000 on:
    // unchecking gives 0x21, and index 5 gives 0x35.
    const Case cases[] = {
        {0x2C, u"12"_s, false, [](TUnitsPage&) {}, 0x2C},
        {0x2C, u"12"_s, false, [](TUnitsPage& p) { p.chk->setChecked(true); }, 0x3C},
        {0x2C, u"12"_s, false, [](TUnitsPage& p) { p.cbx->setCurrentIndex(3); }, 0x23},
        {0x31, u"gal"_s, true, [](TUnitsPage& p) { p.chk->setChecked(false); }, 0x21},
        {0x31, u"gal"_s, true, [](TUnitsPage& p) { p.cbx->setCurrentIndex(5); }, 0x35},
    };
    start();
    values = std::make_unique<TValueAccessors>(*tier);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " -> " << c.written);
        sim->SetRegisters(SimRamAddress(0, 12001), {c.device});
        // A fresh page for each case reads the newly seeded register.
        TUnitsPage units(*values);
        units.GetDeviceData();
        units.PutUIData();
        EXPECT_EQ(units.cbx->currentText(), c.shown);
        EXPECT_EQ(units.chk->isChecked(), c.x1000);
        // Cleared after the read, so presets() counts only this case's write.
        sim->ClearJournal();
        c.edit(units);
        units.GetUIData();
        units.PutDeviceData();
        EXPECT_EQ(reg(SimRamAddress(0, 12001)), c.written);
        // A preset goes out exactly when the code changed.
        EXPECT_EQ(presets().empty(), c.written == c.device);
    }
}

namespace {
// A page with one ranged edit and no check of its own, as a new field would come.
class TCutoffPage : public TDevicePage
{
  public:
    QLineEdit* edt = new QLineEdit(this);
    explicit TCutoffPage(TValueAccessors& v)
        : TDevicePage({6, u"tsTurbineInput"_s, u"edtTI_LowFreqCutoff"_s, {200}, {{200}}}, v)
    {
        edt->setObjectName(u"edtTI_LowFreqCutoff"_s);
        // IntegerEdit checks the range and the whole-number form itself, and names the field by
        // its label in the refusal.
        Bind().IntegerEdit({200, 1109}, edt, 0, 65535, u"Low Freq. (Hz)"_s);
    }
};
} // namespace

// The row alone refuses an entry outside its range: the Apply stops with the warning and the
// edit focused, and nothing reaches the device; an untouched text and an entry in range pass.
TEST_F(DevicePage, ARangedRowRefusesAnEntryOutsideItsRangeWithoutAPageCheck)
{
    start();
    values = std::make_unique<TValueAccessors>(*tier);
    sim->SetRegisters(SimRamAddress(0, 12008), {7});
    TCutoffPage cutoff(*values);
    cutoff.GetDeviceData();
    cutoff.PutUIData();
    EXPECT_EQ(cutoff.edt->text(), u"7"_s);
    cutoff.show();
    cutoff.activateWindow();
    // Clears the journal on each run, so presets() shows only that attempt.
    const auto apply = [&] {
        sim->ClearJournal();
        cutoff.ValidateDialog();
        cutoff.GetUIData();
        cutoff.PutDeviceData();
    };
    // A value above the range, an empty text and a fraction are all refused with the same message.
    for (const QString& wrong : {u"65536"_s, u""_s, u"1.5"_s}) {
        SCOPED_TRACE(wrong.toStdString());
        cutoff.edt->setText(wrong);
        // Cleared so the count sees only this attempt's warning.
        ui->boxes.clear();
        EXPECT_THROW(apply(), ESpecialAbort);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.text,
                  u"Invalid Data Value!\rLow Freq. (Hz): a whole number from 0 to 65535."_s);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), cutoff.edt);
        EXPECT_TRUE(presets().empty());
        EXPECT_EQ(reg(SimRamAddress(0, 12008)), 7);
    }
    cutoff.edt->setText(u"7"_s);
    // The same text as the device holds does not count as a change, so nothing is written.
    EXPECT_NO_THROW(apply());
    EXPECT_TRUE(presets().empty());
    cutoff.edt->setText(u"65535"_s);
    EXPECT_NO_THROW(apply());
    // The top of the range is accepted and written.
    EXPECT_EQ(reg(SimRamAddress(0, 12008)), 65535);
}

TEST(PositiveNumberEdit, TypedAndPastedTextKeepsDigitsAndOnePoint)
{
    QLineEdit edit;
    // Filters text as it is inserted into the edit.
    InstallEnsurePositive(&edit);
    // A paste with a minus sign, a comma, a second point or letters is refused whole, leaving the
    // edit empty rather than stripped.
    const std::pair<QString, QString> pastes[] = {
        {u"14.73"_s, u"14.73"_s}, {u"-5"_s, u""_s},  {u"1,5"_s, u""_s},
        {u"1.2.3"_s, u""_s},      {u"abc"_s, u""_s}, {u"0.5"_s, u"0.5"_s},
    };
    for (const auto& [paste, kept] : pastes) {
        edit.clear();
        edit.insert(paste);
        EXPECT_EQ(edit.text(), kept) << paste.toStdString();
    }
}
