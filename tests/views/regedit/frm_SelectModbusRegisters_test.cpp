/*
 * Drives the Modbus register editor form against a simulated device and checks what reaches the
 * device, the request journal, message boxes, log files, exports and saved settings. Most tests
 * start the editor on a register-map file, pick a map tab, read with Get All Data, then edit rows
 * through PostEdit or the grid's own cell editor. The editor, simulator, catalogue, scripted
 * dialog answers and access queue come from the TRegEditTest base. Tests that queue device work
 * wait for the queue to drain and the device to go idle before checking results. A second fixture
 * builds a device view placeholder to check how the editor is shown for advanced access and
 * dismissed.
 */
#include "ModalScript.h"
#include "RegEditFixture.h"
#include "Screenshot.h"
#include "SingleValues.h"
#include "Trace.h"
#include "WheelMouse.h"
#include "WinMessage.h"
#include "app/ui/frm_ViewPlaceholder.h"
#include "hdr_modbus.h"
#include "hdr_wmessages.h"
#include "modbus/ScriptedQueueUi.h"
#include "modbus/TraceRecorder.h"
#include "pd_gridreport.h"
#include "sim_memory.h"
#include "views/list/ReaderTools.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

namespace {

using T = Tfrmselectmodbusregisters;

// Byte-addressed maps: one with its rows unsorted and a gap (4102..4103), one whose rows overlap.
const QByteArray kByteDat = "[Register Maps]\r\nCount=2\r\n"
                            "Map1=Bytes,4096,byte,RAM\r\nMap2=Overlap,4150,byte,RAM\r\n"
                            "[Bytes]\r\nAddrType=byte\r\nCount=4\r\n"
                            "Reg1=4100,W,2,0\r\nReg2=4096,B,1,0\r\nReg3=4097,T,3,0\r\n"
                            "Reg4=4104,L,3,0\r\n"
                            "[Overlap]\r\nAddrType=byte\r\nCount=2\r\n"
                            "Reg1=4150,Long,4,0\r\nReg2=4152,Inside,2,0\r\n";

// Turns a register's position in the catalogue into an index the grid view can use. The source
// index is mapped through the sort/filter proxy, then through GridKit's own mapping. The cast
// relies on ListModel() being a QSortFilterProxyModel.
QModelIndex gridIndex(T& e, int regIndex, int column)
{
    return e.GridKit().FromSource(
        static_cast<QSortFilterProxyModel*>(e.ListModel())
            ->mapFromSource(e.adsModbusRegisters()->index(regIndex, column)));
}

// A device view that counts the editor's requests to leave advanced mode.
struct TOwnerView : QWidget
{
    // Counts only WM_EXITADVANCEDMODE messages that arrive as TWinMessageEvent; every event still
    // goes on to QWidget::event.
    int exits = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == TWinMessageEvent::EventType() &&
            static_cast<TWinMessageEvent*>(e)->Msg == WM_EXITADVANCEDMODE)
            ++exits;
        return QWidget::event(e);
    }
};

} // namespace

// Fixture for the editor tests; the one helper it adds uses ASSERT macros, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop when it fails.
class RegEditor : public TRegEditTest
{
  protected:
    // Types a text into the grid's own cell editor on a row's value and posts it.
    void typeIntoCell(int regIndex, const QString& text)
    {
        // The value column is resolved through the proxies so the view edits the row that belongs
        // to regIndex, whatever order the grid shows.
        const QModelIndex cell = gridIndex(*editor, regIndex, T::colDataValueWrapper);
        ASSERT_TRUE(cell.isValid());
        editor->dbgSelectMain->setCurrentIndex(cell);
        editor->dbgSelectMain->edit(cell);
        // The editor tracks the widget it has open in FOpenEditor; a null or non-QLineEdit editor
        // ends the helper here.
        auto* line = qobject_cast<QLineEdit*>(editor->FOpenEditor.data());
        ASSERT_NE(line, nullptr);
        line->setText(text);
        // Commits the open editor's text as a user edit would, so the same checks and any auto-set
        // run.
        editor->PostPendingEdit();
    }
};

TEST_F(RegEditor, WordMapReadEditedInEachEncodingWrittenAndReadBack)
{
    startEditor(BundleDatFile());
    selectTab("300 Pulse Output");
    EXPECT_EQ(editor->windowTitle(), "Modbus Registers - 300 Pulse Output");
    EXPECT_EQ(editor->lblRegisterCount->text(), "5 registers");
    EXPECT_EQ(editor->lblAddressType->text(), "addressing mode: word");
    // Source=3 at 13001, Duration=250 at 13002, 2 at 13003, and a float 12.5 in the two registers
    // from 13004.
    sim->SetRegisters(13001, {3, 250, 2});
    sim->WithDevice([](TSimDevice& d) { SimSetFloat(d.Registers(), 13004, 12.5f); });

    ASSERT_TRUE(runAction(editor->actGetAllData));
    const int source = reg("Pulse Out 1 - Source"), duration = reg("Pulse Out 1 - Duration"),
              scale = reg("Pulse Out 1 - Scale Factor");
    EXPECT_EQ(*row(source).DataValue, 3);
    // 250 is 0x00FA, shown as two lowercase hex bytes.
    EXPECT_EQ(row(duration).DataHex, "00 fa");
    EXPECT_EQ(*row(scale).DataValue, 12.5);
    EXPECT_TRUE(editor->lblLastReading->text().startsWith("Last polled: "));

    // Hex, number, and a number typed into the grid's own cell editor.
    ASSERT_TRUE(editor->PostEdit(duration, T::colDataHex, "0A0B"));
    // "0A0B" is 0x0A0B, which is 10*256+11 = 2571.
    EXPECT_EQ(*row(duration).DataValue, 2571);
    EXPECT_EQ(row(duration).DataHex, "0a 0b");
    ASSERT_TRUE(editor->PostEdit(source, T::colDataValueWrapper, "7"));
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(scale, "99.25"));
    EXPECT_EQ(*row(scale).DataValue, 99.25);
    EXPECT_TRUE(cat->GetChangedFlag(scale));

    // Set Datum writes the focused row only and clears its highlight.
    editor->FocusRegIndex(duration);
    // Only Duration is written; Source was edited to 7 but not sent, so 13001 still holds 3 and
    // its changed flag stays set.
    ASSERT_TRUE(runAction(editor->actSetDatum));
    EXPECT_EQ(sim->Register(13002), 2571);
    EXPECT_FALSE(cat->GetChangedFlag(duration));
    EXPECT_TRUE(cat->GetChangedFlag(source));
    EXPECT_EQ(sim->Register(13001), 3);

    // Answers the "Send all data values" confirmation; Set All sends nothing if the answer is not
    // yes.
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(runAction(editor->actSetAllData));
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().request.text, "Send all data values to instrument?");
    EXPECT_EQ(sim->Register(13001), 7);
    float written = 0;
    sim->WithDevice([&](TSimDevice& d) { written = SimGetFloat(d.Registers(), 13004); });
    EXPECT_EQ(written, 99.25f);
    EXPECT_FALSE(cat->GetChangedFlag(source));

    // Changing the device behind the editor proves the next Get All reads the device again instead
    // of keeping the edited value.
    sim->SetRegisters(13001, {9});
    ASSERT_TRUE(runAction(editor->actGetAllData));
    EXPECT_EQ(*row(source).DataValue, 9);
}

TEST_F(RegEditor, EepromMapSendsTheGuardWordBeforeEachPage)
{
    startEditor(BundleDatFile());
    selectTab("1002 K-Factor Backup");
    ASSERT_TRUE(runAction(editor->actGetAllData));
    // One edited row is enough; Set All still writes the whole map.
    ASSERT_TRUE(editor->PostEdit(reg("T1 - Factor Type", "1002 K-Factor Backup"),
                                 T::colDataValueWrapper, "5"));
    sim->ClearJournal();
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(runAction(editor->actSetAllData));
    const auto frames = writes();
    // 52 registers from 33120: pages of 32 counted from 32800 begin at 33120 and 33152.
    ASSERT_EQ(frames.size(), 4u);
    // Each page write is preceded by a write to 20001 whose data bytes, at offset 7 of the frame,
    // must equal the expected pair.
    EXPECT_EQ(frameStart(frames[0]), 20001);
    EXPECT_EQ(frames[0].mid(7, 2), QByteArray("\x5A\x3C", 2));
    EXPECT_EQ(frameStart(frames[1]), 33120);
    // 33120-32800 = 320 = 10*32, so 33120 starts a page; the first page carries 32 registers and
    // the second the remaining 52-32 = 20 from 33152.
    EXPECT_EQ(frameCount(frames[1]), 32);
    EXPECT_EQ(frameStart(frames[2]), 20001);
    EXPECT_EQ(frameStart(frames[3]), 33152);
    EXPECT_EQ(frameCount(frames[3]), 20);
    // The simulated device records every rule broken by a write; an empty list means each page
    // arrived after its guard write.
    EXPECT_TRUE(device().Violations.empty());
    EXPECT_EQ(sim->Register(33120), 5);

    // Two characters into an ASCII row of an EEPROM map: one guarded preset.
    selectTab("1007 Well Name");
    ASSERT_TRUE(runAction(editor->actGetAllData));
    const int chars = reg("Wellname (chars 1-2)");
    ASSERT_TRUE(editor->PostEdit(chars, T::colDataValueWrapper, "AB"));
    // 'A' is 0x41 and 'B' is 0x42, so the register holds 0x4142 = 16706.
    EXPECT_EQ(*row(chars).DataValue, 16706);
    EXPECT_EQ(row(chars).DataHex, "41 42");
    editor->FocusRegIndex(chars);
    sim->ClearJournal();
    ASSERT_TRUE(runAction(editor->actSetDatum));
    // One guard write and one preset for the single register at 32938.
    ASSERT_EQ(writes().size(), 2u);
    EXPECT_EQ(frameStart(writes()[0]), 20001);
    EXPECT_EQ(sim->Register(32938), 0x4142);
    EXPECT_TRUE(device().Violations.empty());

    // A 32-bit integer above 2^24 travels exactly.
    selectTab("800 EEPROM Header");
    ASSERT_TRUE(runAction(editor->actGetAllData));
    const int grand = reg("LOG_T1_GrandInteger");
    // 16777217 is 2^24+1, the first integer a 32-bit float cannot hold exactly, so a path through
    // float would be caught here.
    ASSERT_TRUE(editor->PostEdit(grand, T::colDataValueWrapper, "16777217"));
    editor->FocusRegIndex(grand);
    ASSERT_TRUE(runAction(editor->actSetDatum));
    // 0x01000001 splits into the high word 0x0100 at 32776 and the low word 0x0001 at 32777.
    EXPECT_EQ(sim->Register(32776), 0x0100);
    EXPECT_EQ(sim->Register(32777), 0x0001);
}

TEST_F(RegEditor, ByteMapWithGapAndUnsortedRowsIsPlacedByAddress)
{
    // The map file is given inline; the second argument is false here, unlike in the tests that
    // use the bundled map file.
    startEditor(kByteDat, false);
    EXPECT_EQ(editor->lblAddressType->text(), "addressing mode: byte");
    // Bytes from 4096: B=11, T=01 02 03, W=34 12, a gap of EE EE at 4102..4103, L=78 56 34, then
    // 99 past the last row.
    setBytes(4096, {0x11, 0x01, 0x02, 0x03, 0x34, 0x12, 0xEE, 0xEE, 0x78, 0x56, 0x34, 0x99});
    ASSERT_TRUE(runAction(editor->actGetAllData));
    EXPECT_EQ(*row(reg("B")).DataValue, 0x11);
    // Multi-byte rows are read with the low byte first: 01 02 03 gives 0x030201.
    EXPECT_EQ(*row(reg("T")).DataValue, 0x030201);
    EXPECT_EQ(*row(reg("W")).DataValue, 0x1234);
    EXPECT_EQ(*row(reg("L")).DataValue, 0x345678);
    // One read from the lowest address to the highest address + size: 4096..4106, 6 registers.
    const auto reads = sim->Journal(TSimJournalEntry::TKind::Request);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(frameStart(reads.back().Bytes), 4096);
    // 4096..4106 is 11 bytes, which rounds up to 6 two-byte registers.
    EXPECT_EQ(frameCount(reads.back().Bytes), 6);

    // One byte set: the following byte is read and written back unchanged.
    ASSERT_TRUE(editor->PostEdit(reg("B"), T::colDataHex, "2A"));
    EXPECT_EQ(*row(reg("B")).DataValue, 42);
    editor->FocusRegIndex(reg("B"));
    sim->ClearJournal();
    ASSERT_TRUE(runAction(editor->actSetDatum));
    // A register write covers two bytes, so B's neighbour 0x01 at 4097 goes back as it was read.
    EXPECT_EQ(bytesAt(4096, 2), (std::vector<std::uint8_t>{0x2A, 0x01}));

    // Set All writes two runs around the gap; the odd run keeps the device's next byte.
    ASSERT_TRUE(editor->PostEdit(reg("L"), T::colDataValueWrapper, "1193046")); // 0x123456
    ASSERT_TRUE(editor->PostEdit(reg("W"), T::colDataValueWrapper, "258"));
    sim->ClearJournal();
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(runAction(editor->actSetAllData));
    const auto frames = writes();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frameStart(frames[0]), 4096);
    // First run 4096..4101 holds B, T and W: 6 bytes, 3 registers. The gap at 4102..4103 is
    // skipped.
    EXPECT_EQ(frameCount(frames[0]), 3);
    EXPECT_EQ(frameStart(frames[1]), 4104);
    // Second run is L's 3 bytes at 4104..4106, rounded up to 2 registers, so 0x99 at 4107 is
    // written back as the device held it.
    EXPECT_EQ(frameCount(frames[1]), 2);
    // W=258=0x0102 lands as 02 01 and L=0x123456 as 56 34 12; the gap keeps EE EE.
    EXPECT_EQ(bytesAt(4096, 12), (std::vector<std::uint8_t>{0x2A, 0x01, 0x02, 0x03, 0x02, 0x01,
                                                            0xEE, 0xEE, 0x56, 0x34, 0x12, 0x99}));
    // Read back.
    setBytes(4096, {0x05});
    ASSERT_TRUE(runAction(editor->actGetAllData));
    EXPECT_EQ(*row(reg("B")).DataValue, 5);
    EXPECT_EQ(*row(reg("L")).DataValue, 0x123456);
    EXPECT_EQ(row(reg("W")).DataHex, "02 01");
}

TEST_F(RegEditor, OverlappingRowsAndRowsNeverReadAreRefused)
{
    // In the Overlap map, Long covers 4150..4153 and Inside covers 4152..4153, inside Long.
    startEditor(kByteDat, false);
    selectTab("Overlap");
    // Never read: nothing to send.
    ui->answers.push_back(mrYes);
    // Before any read the rows have no value, so Set All is refused with a box even after the
    // confirmation.
    ASSERT_TRUE(runAction(editor->actSetAllData));
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_TRUE(ui->boxes.back().request.text.contains("has no value yet"));
    ASSERT_TRUE(runAction(editor->actGetAllData));
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(runAction(editor->actSetAllData));
    // After a read, the overlap is what blocks Set All.
    EXPECT_TRUE(ui->boxes.back().request.text.contains("overlap"));
    editor->FocusRegIndex(reg("Inside"));
    ASSERT_TRUE(runAction(editor->actSetDatum));
    // Set Datum on the inner row is refused for the same overlap, and neither attempt sends a
    // write.
    EXPECT_TRUE(ui->boxes.back().request.text.contains("overlap"));
    EXPECT_TRUE(writes().empty());
}

// "Auto Set on Change": a value the editor refuses to send opens the grid's cell editor on it
// again; a link failure of the same send only beeps and says so in the status bar.
TEST_F(RegEditor, AnAutoSetValueThatCannotBeSentIsOpenForEditingAgain)
{
    startEditor(kByteDat, false);
    // Shortens the wait for the silent device so the failing case ends quickly.
    FixedTimeout = 300;
    auto scripted = std::make_unique<TScriptedQueueUi>();
    TScriptedQueueUi* prompt = scripted.get();
    // Swaps in a scripted queue UI to record any communication prompt; the previous UI is put back
    // at the end of the test.
    auto previous = SetAccessQueueUi(std::move(scripted));
    struct Case
    {
        const char* tab;
        const char* var;
        bool silent;     // the device does not answer
        const char* box; // the refusal shown, empty for none
        bool editorAgain;
    };
    // The first case is refused by the editor before sending; the second is accepted but meets a
    // device that never answers.
    const Case cases[] = {
        {"Overlap", "Inside", false, "overlap", true},
        {"Bytes", "B", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        selectTab(c.tab);
        sim->ClearFaults();
        ASSERT_TRUE(runAction(editor->actGetAllData));
        editor->chkAutoSetOnChange->setChecked(true);
        if (c.silent)
            sim->InjectFault({TSimFault::TKind::Silence, -1});
        editor->SetStatusText(QString());
        ui->systemSounds.clear();
        const std::size_t boxes = ui->boxes.size();
        sim->ClearJournal();

        const int r = reg(c.var);
        ASSERT_NO_FATAL_FAILURE(typeIntoCell(r, "5"));
        // Posting the edit closes the cell editor before the send is queued.
        ASSERT_EQ(editor->FOpenEditor, nullptr);
        // With auto-set on, the edit queues exactly one send of the data packet under the advanced
        // group.
        ASSERT_EQ(queue->PendingKeys(), QStringList{"ADVANCED;SENDDATAPACKET"});
        ASSERT_TRUE(
            WaitForSim([&] { return queue->PendingCount() == 0 && !queue->DeviceBusy(); }, 10000));

        EXPECT_TRUE(writes().empty());
        // An auto-set send never raises the communication prompt, refused or not.
        EXPECT_TRUE(prompt->shown.empty());
        if (*c.box) {
            ASSERT_EQ(ui->boxes.size(), boxes + 1);
            EXPECT_TRUE(ui->boxes.back().request.text.contains(c.box));
        } else {
            EXPECT_EQ(ui->boxes.size(), boxes);
            EXPECT_FALSE(editor->StatusText().isEmpty());
            EXPECT_FALSE(ui->systemSounds.empty()); // the beep
        }
        EXPECT_EQ(editor->FOpenEditor != nullptr, c.editorAgain);
        if (c.editorAgain) {
            const QModelIndex current = editor->dbgSelectMain->currentIndex();
            EXPECT_EQ(editor->RegIndexOf(current), r);
            EXPECT_EQ(current.column(), T::colDataValueWrapper);
            EXPECT_EQ(qobject_cast<QLineEdit*>(editor->FOpenEditor.data())->text(), "5");
            // The user gives up on it.
            emit editor->dbgSelectMain->itemDelegate()->closeEditor(
                editor->FOpenEditor, QAbstractItemDelegate::RevertModelCache);
        }
        // A value that never reached the device keeps its changed flag in both cases.
        EXPECT_TRUE(cat->GetChangedFlag(r)) << "not sent";
    }
    sim->ClearFaults();
    SetAccessQueueUi(std::move(previous));
}

TEST_F(RegEditor, RefusedEditsChangeNothingAndWriteNothing)
{
    startEditor(BundleDatFile());
    selectTab("300 Pulse Output");
    ASSERT_TRUE(runAction(editor->actGetAllData));
    // Auto-set is on so that any edit that slipped past the checks would queue a write, which the
    // end of the test rules out.
    editor->chkAutoSetOnChange->setChecked(true);
    const int duration = reg("Pulse Out 1 - Duration");
    struct Case
    {
        int column;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {T::colDataHex, "0A0", "Hex values must follow the format HHHH or HH HH."},
        {T::colDataHex, "zz", "Hex values must follow the format HHHH or HH HH."},
        {T::colDataHex, "0A0B0C", "hex pairs"},
        {T::colDataValueWrapper, "1-2", "is not a number"},
        {T::colDataValueWrapper, "-", "is not a number"},
        {T::colDataValueWrapper, "1.2.3", "is not a number"},
        {T::colDataValueWrapper, "nan", "Only numeric characters allowed for this data type."},
        {T::colDataValueWrapper, "70000", "70000"},
    };
    // The row as read; each refused edit must leave its hex and value exactly as here.
    const TModbusRegisterRow before = row(duration);
    for (const Case& c : cases) {
        const size_t boxes = ui->boxes.size();
        // "0A0" has an odd digit count, "zz" is not hex, "0A0B0C" is three pairs for a two-byte
        // row, and 70000 does not fit in two bytes.
        EXPECT_FALSE(editor->PostEdit(duration, c.column, c.text)) << c.text;
        ASSERT_EQ(ui->boxes.size(), boxes + 1) << c.text;
        const QString shown = ui->boxes.back().request.text;
        EXPECT_TRUE(shown.startsWith("Invalid Data Value!\r")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.message)) << shown.toStdString();
        EXPECT_EQ(row(duration).DataHex, before.DataHex);
        EXPECT_EQ(row(duration).DataValue, before.DataValue);
    }
    EXPECT_FALSE(cat->GetChangedFlag(duration));

    // Reset Grid shows the numeric value column, whose edits are checked alike.
    editor->actResetGrid->trigger();
    QHeaderView* h = editor->dbgSelectMain->horizontalHeader();
    std::vector<int> shown;
    // Visual order is walked and turned into logical columns, so the check holds whatever order
    // the header uses.
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            shown.push_back(h->logicalIndex(v));
    EXPECT_EQ(shown, (std::vector<int>{T::colListOrder, T::colAddress, T::colVarName,
                                       T::colDataTypeStr, T::colDataValue}));
    EXPECT_FALSE(editor->PostEdit(duration, T::colDataValue, "1-2"));
    EXPECT_TRUE(ui->boxes.back().request.text.contains("is not a number"));
    EXPECT_EQ(row(duration).DataValue, before.DataValue);

    selectTab("1007 Well Name");
    ASSERT_TRUE(runAction(editor->actGetAllData));
    const int chars = reg("Wellname (chars 1-2)");
    EXPECT_FALSE(editor->PostEdit(chars, T::colDataValueWrapper, "ABC"));
    EXPECT_EQ(ui->boxes.back().request.text,
              "Invalid Data Value!\rOnly 2 ASCII characters allowed for this data type.");
    // U+4E2D is above 0xFF and cannot go into a one-byte ASCII slot.
    EXPECT_FALSE(editor->PostEdit(chars, T::colDataValueWrapper, QString(QChar(0x4E2D))));
    EXPECT_TRUE(ui->boxes.back().request.text.contains("cannot store"));
    // Lets any queued auto-set run before checking that nothing was written.
    QCoreApplication::processEvents();
    EXPECT_TRUE(WaitForSim([&] { return queue->PendingCount() == 0 && !queue->DeviceBusy(); }));
    EXPECT_TRUE(writes().empty());
}

// The hidden value columns (shown again by Reset Grid or the field chooser) hold one field each:
// an edit there stores what was typed in that field and leaves the other forms as they were.
TEST_F(RegEditor, HiddenValueColumnsStoreWhatIsTypedAndNothingElse)
{
    startEditor(BundleDatFile());
    // Known values for Duration and for the Wellname row, so both tabs read real data.
    sim->SetRegisters(13002, {250});
    sim->SetRegisters(32938, {0x4142});
    // Reading each tab fills both maps' rows in the catalogue.
    for (const char* tab : {"300 Pulse Output", "1007 Well Name"}) {
        selectTab(tab);
        ASSERT_TRUE(runAction(editor->actGetAllData));
    }
    TTraceRecorder trace;
    QStringList& traced = trace.Lines;
    const int duration = reg("Pulse Out 1 - Duration"), chars = reg("Wellname (chars 1-2)");
    struct Case
    {
        int regIndex;
        int column;
        const char* typed;
        std::optional<double> value; // none: the value stays
        const char* text;            // none: the characters stay
        const char* trace;
    };
    const Case cases[] = {
        {duration, T::colDataValue, "12", 12, nullptr, "dbgSelectMainDataValue.Index"},
        {chars, T::colDataValue, "12", 12, nullptr, "dbgSelectMainDataValue.Index"},
        {duration, T::colDataValueText, "xy", {}, "xy", "dbgSelectMainDataValueText.Index"},
        {chars, T::colDataValueText, "12", {}, "12", "dbgSelectMainDataValueText.Index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(row(c.regIndex).DataTypeStr.toStdString() + " " + c.trace);
        const TModbusRegisterRow before = row(c.regIndex);
        traced.clear();
        // Each case types into one field; the others must stay as they were.
        ASSERT_TRUE(editor->PostEdit(c.regIndex, c.column, c.typed));
        EXPECT_EQ(row(c.regIndex).DataValue, c.value ? c.value : before.DataValue);
        EXPECT_EQ(row(c.regIndex).DataHex, before.DataHex);
        EXPECT_EQ(row(c.regIndex).DataValueText, c.text ? QString(c.text) : before.DataValueText);
        // Exactly one trace line records the edited field, and it must name the column that was
        // typed into.
        const QStringList edits = traced.filter("FLastEditingFieldIndex");
        ASSERT_EQ(edits.size(), 1) << edits.join(" | ").toStdString();
        EXPECT_TRUE(edits[0].contains(QString("FLastEditingFieldIndex = ") + c.trace))
            << edits[0].toStdString();
    }

    // The stored number is what a write encodes, with the type's range check.
    selectTab("300 Pulse Output");
    editor->FocusRegIndex(duration);
    ASSERT_TRUE(runAction(editor->actSetDatum));
    EXPECT_EQ(sim->Register(13002), 12);
    // The value column accepts 70000 and stores it; the range check happens only when the value is
    // written.
    ASSERT_TRUE(editor->PostEdit(duration, T::colDataValue, "70000"));
    EXPECT_EQ(*row(duration).DataValue, 70000);
    sim->ClearJournal();
    const std::size_t boxes = ui->boxes.size();
    // The write is refused with a box naming 70000 and nothing is sent.
    ASSERT_TRUE(runAction(editor->actSetDatum));
    ASSERT_EQ(ui->boxes.size(), boxes + 1);
    EXPECT_TRUE(ui->boxes.back().request.text.contains("70000"));
    EXPECT_TRUE(writes().empty());
}

TEST_F(RegEditor, PollingLogsEachReadingAndSurvivesAnUnwritableLog)
{
    startEditor(BundleDatFile());
    selectTab("300 Pulse Output");
    sim->SetRegisters(13001, {3, 250, 2});
    sim->WithDevice([](TSimDevice& d) { SimSetFloat(d.Registers(), 13004, 12.5f); });
    // The log goes under the temporary home folder.
    AutoLogFileName = path("home/logs/Auto-Logging Files/data.log");
    editor->actAutoLogging->setChecked(true);
    editor->spnPollingInterval->setValue(1);
    editor->actAutoPolling->trigger(); // on: a poll at once, then every second
    EXPECT_TRUE(editor->actAutoPolling->isChecked());
    // Counts complete lines: splitting on '\n' leaves one extra empty piece after the last
    // newline. A missing file counts as 0.
    auto lines = [&] {
        QFile f(AutoLogFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n').size() - 1 : 0;
    };
    // At least three polls must land in the log within 15 seconds.
    ASSERT_TRUE(WaitForSim([&] { return lines() >= 3; }, 15000));
    editor->UpdateActions();
    // While polling runs, Get All Data is disabled.
    EXPECT_FALSE(editor->actGetAllData->isEnabled());
    // A tab change ends polling.
    selectTab("102 Contract Hour");
    EXPECT_FALSE(editor->actAutoPolling->isChecked());
    ASSERT_TRUE(WaitForSim([&] { return queue->PendingCount() == 0 && !queue->DeviceBusy(); }));
    QFile f(AutoLogFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> all = f.readAll().split('\n');
    // Every line is a timestamp, a 1, the four values read (3, 250, 2, 12.5) and CRLF.
    const QRegularExpression line(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,1,3,250,2,12\.5\r$)");
    // The last piece after the final newline is empty, so it is skipped.
    for (int i = 0; i + 1 < all.size(); ++i)
        EXPECT_TRUE(line.match(QString::fromLatin1(all[i])).hasMatch()) << all[i].toStdString();
    EXPECT_TRUE(ui->boxes.empty());

    // "Log Data" with a tag that holds a comma, quotes and a line break: one CSV record.
    ui->inputs = {QString("tank 3, \"north\"\nside")};
    editor->actLogData->trigger();
    const auto records = ReadCsvRows(AutoLogFileName);
    // The CSV reader may be unavailable, in which case the check is skipped.
    if (records) {
        const QJsonArray last = records->last().toArray();
        EXPECT_EQ(last.at(1).toString(), "tank 3, \"north\"\nside");
        EXPECT_EQ(last.size(), 3) << "time, tag and the one value of the map on show";
    }

    // A data log that cannot be written: one warning naming the file, logging stops.
    writeFile("plain", "not a folder");
    AutoLogFileName = path("plain/data.log");
    editor->actAutoLogging->setChecked(true);
    ASSERT_TRUE(runAction(editor->actGetAllData));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->boxes[0].request.text.contains(path("plain/data.log")));
    EXPECT_FALSE(editor->actAutoLogging->isChecked());
    // With logging switched off, a second read raises no further warning.
    ASSERT_TRUE(runAction(editor->actGetAllData));
    EXPECT_EQ(ui->boxes.size(), 1u);
}

TEST_F(RegEditor, AllTabReadsExpandedMapsExportsAndPrints)
{
    startEditor(BundleDatFile());
    selectTab("ALL");
    EXPECT_EQ(editor->windowTitle(), "Modbus Registers - All Register Maps");
    EXPECT_TRUE(editor->TreeFormShown());
    TGroupingProxy* groups = editor->GridKit().GroupingProxy();
    // One group per map, 29 in all.
    ASSERT_EQ(groups->rowCount(), 29);
    EXPECT_EQ(groups->index(0, 0).data().toString(), "01: 100 Identity and System (17 Items)");
    editor->dbgSelectMainTree->expand(groups->index(9, 0)); // 300 Pulse Output
    // The maps to read are those the tree shows expanded: the two listed here.
    EXPECT_EQ(editor->ChooseMaps(), (QStringList{"100 Identity and System", "300 Pulse Output"}));
    sim->ClearJournal();
    ASSERT_TRUE(runAction(editor->actGetAllData));
    // One request per chosen map.
    EXPECT_EQ(sim->Journal(TSimJournalEntry::TKind::Request).size(), 2u);
    EXPECT_TRUE(row(reg("Product Code")).DataValue.has_value());
    EXPECT_FALSE(
        row(reg("Contract Hour", "102 Contract Hour")).DataValue.has_value()); // a collapsed map
    // 17 registers of 100 Identity and System plus the 5 of 300 Pulse Output make 22.
    EXPECT_EQ(editor->lblRegisterCount->text(), "22 registers");

    // The first answer names the Excel file and the second the text export, which lands as
    // all.txt.
    ui->inputs = {QString("all.xls"), QString("all")};
    editor->actExportGrdToExcel->trigger();
    editor->actExportGrdToText->trigger();
    const auto sheet = ReadXlsRows(appInfo->DataDir + "all.xls");
    if (sheet) {
        const QString dump =
            QString::fromUtf8(QJsonDocument(*sheet).toJson(QJsonDocument::Compact));
        EXPECT_TRUE(dump.contains("01: 100 Identity and System (17 Items)"));
        EXPECT_TRUE(dump.contains("\"Product Code\""));
        EXPECT_TRUE(dump.contains("29: 1007 Well Name (10 Items)"));
    }
    const auto csv = ReadCsvRows(appInfo->DataDir + "all.txt");
    if (csv) {
        // A header row plus one row for every register in the catalogue, not only those read.
        ASSERT_EQ(csv->size(), 1 + int(cat->ModbusRegisters().size()));
        EXPECT_EQ((*csv)[0].toArray().at(2).toString(), "Register Name");
        EXPECT_EQ((*csv)[1].toArray().at(2).toString(), "Product Code");
    }

    QString pdf = path("all.pdf");
    // The preview hook saves the report to a PDF instead of showing a window; it is unregistered
    // right after.
    RegisterPreviewWindowClass([&](TReportLink& link, QWidget*) { link.SaveToFile(pdf); });
    editor->actPreviewList->trigger();
    UnregisterPreviewWindowClass();
    if (const auto text = PdfText(pdf)) {
        EXPECT_TRUE(text->contains("Modbus Registers - All Register Maps"));
        EXPECT_TRUE(text->contains("Product Code"));
    }
}

TEST_F(RegEditor, FloatRowsReachTheSheetAsTheDeviceHoldsThem)
{
    startEditor(BundleDatFile());
    selectTab("503 Totals and Run Times");
    const int n = int(std::size(kSingleValues));
    sim->WithDevice([&](TSimDevice& d) {
        // Each float takes two registers, so value i sits at 17011+2*i.
        for (int i = 0; i < n; ++i)
            SimSetFloat(d.Registers(), 17011 + 2 * i, kSingleValues[i].Single);
    });
    ASSERT_TRUE(runAction(editor->actGetAllData));
    ui->inputs = {QString("totals.xls")};
    editor->actExportGrdToExcel->trigger();
    const auto sheet = ReadXlsRows(appInfo->DataDir + "totals.xls");
    if (!sheet)
        GTEST_SKIP() << "xlrd not available";
    const QJsonArray captions = (*sheet)[0].toArray();
    const auto column = [&](const QString& caption) {
        for (int c = 0; c < captions.size(); ++c)
            if (captions[c].toString() == caption)
                return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return 0;
    };
    const int name = column("Register Name"), value = column("Data Value");
    for (int i = 0; i < n; ++i) {
        const TSingleValue& v = kSingleValues[i];
        // Assumes the grid rows after T1 Grand Total follow the registers in order.
        const int r = reg("T1 Grand Total", "503 Totals and Run Times") + i;
        const QJsonArray line = (*sheet)[1 + i].toArray();
        EXPECT_EQ(line[name].toString(), row(r).VarName);
        // The sheet holds the decimal form the device's single stands for, compared digit for
        // digit.
        EXPECT_EQ(AllDigits(line[value].toDouble()), AllDigits(v.Decimal)) << v.Text;
        // The grid shows the single widened to a double (0.800000011920929).
        EXPECT_EQ(gridIndex(*editor, r, T::colDataValue).data().toString(),
                  QVariant(double(v.Single)).toString())
            << v.Text;
    }
}

TEST_F(RegEditor, SettingsAtCloseAfterShowAndLeaving)
{
    startEditor(BundleDatFile());
    // The show aborts what the queue held.
    queue->AddToDeviceAccessQueue(editor.get(), "ADVANCED", "GETALLDATA", {}, 1, 0, true);
    EXPECT_EQ(queue->PendingCount(), 1);
    editor->hide();
    editor->show();
    // The show's handling is posted, so it runs only once posted events are delivered.
    QCoreApplication::sendPostedEvents(editor.get());
    EXPECT_EQ(queue->PendingCount(), 0);

    // Leaving: polling off, the owner told.
    TOwnerView ownerView;
    editor->FOwnerView = &ownerView;
    editor->actAutoPolling->setChecked(true);
    PostMessage(editor.get(), WM_BACKTODEVICESCREEN);
    // The editor's handler posts to the owner, so the owner's queue is delivered second.
    QCoreApplication::sendPostedEvents(editor.get());
    QCoreApplication::sendPostedEvents(&ownerView);
    EXPECT_EQ(ownerView.exits, 1);
    EXPECT_FALSE(editor->actAutoPolling->isChecked());
    EXPECT_FALSE(editor->tmrPolling->isActive());
    // With direct access, there is no device screen to return to.
    DirectAccessMode = true;
    editor->UpdateActions();
    EXPECT_FALSE(editor->actReturnToDeviceScreen->isEnabled());

    ConnectedSlaveAddress = 7;
    editor->spnPollingInterval->setValue(12);
    editor->chkReverseByteOrder->setChecked(true);
    // Settings are written when the form is destroyed; the editor is then released.
    editor->FormDestroy();
    EXPECT_EQ(appInfo->ReadInteger("Advanced", "SlaveAddress", 0), 7);
    EXPECT_EQ(appInfo->ReadInteger("Advanced", "PollingInterval", 0), 12);
    EXPECT_TRUE(appInfo->ReadBool("Advanced", "ReverseDecodeByteOrder", false));
    editor.reset();
}

// The polling interval and the editor's other values turn by the wheel only once the user
// clicked or tabbed into them, wherever the editor sits.
TEST_F(RegEditor, ItsValuesTurnByTheWheelOnlyOnceClicked)
{
    startEditor(BundleDatFile());
    // Scrolls the wheel over the editor's controls and reports which were checked and which
    // changed without focus.
    const TWheelCheck r = CheckWheelOverWindow(editor.get());
    EXPECT_TRUE(r.Checked.contains(QStringLiteral("spnPollingInterval")))
        << r.Checked.join(u' ').toStdString();
    EXPECT_TRUE(r.Faults.isEmpty()) << r.Faults.join(u'\n').toStdString();
}

TEST_F(RegEditor, Screenshot)
{
    // Runs only when screenshots are enabled.
    SKIP_UNLESS_SCREENSHOTS();
    startEditor(BundleDatFile());
    selectTab("300 Pulse Output");
    sim->SetRegisters(13001, {3, 250, 2});
    sim->WithDevice([](TSimDevice& d) { SimSetFloat(d.Registers(), 13004, 12.5f); });
    ASSERT_TRUE(runAction(editor->actGetAllData));
    ASSERT_TRUE(editor->PostEdit(reg("Pulse Out 1 - Duration"), T::colDataValueWrapper, "500"));
    SaveScreenshot(*editor, "regedit_map");
    selectTab("ALL");
    // Expands group 9, 300 Pulse Output, so the second capture shows read values.
    editor->dbgSelectMainTree->expand(editor->GridKit().GroupingProxy()->index(9, 0));
    ASSERT_TRUE(runAction(editor->actGetAllData));
    SaveScreenshot(*editor, "regedit_all");
}

class RegEditorHandOver : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    void TearDown() override
    {
        // The catalogue lives on the test's stack, so the global pointer is cleared before it is
        // gone.
        dmMain = nullptr;
        ResetSharedDeclarations();
    }
};

TEST_F(RegEditorHandOver, DeviceViewStandInShowsTheEditorForAdvancedAccessUntilItLeaves)
{
    TdmMain catalogue;
    dmMain = &catalogue;
    writeFile("rvdesk_0.dat", TRegEditTest::BundleDatFile());
    DatFile0Path = path("rvdesk_0.dat");
    DatFile0Embedded = true;
    // Resets the register table version so the map file is loaded as if fresh.
    G_RegisterTableVer = 0;
    TfrmDeviceViewPlaceholder view;
    view.FormCreate();
    view.resize(900, 600);
    view.show();
    // Asks the view to load for advanced access, which creates the editor inside it.
    SendMessage(&view, WM_AFTERLOADVIEW, 0, saAdvancedAccess);
    auto* editor = qobject_cast<Tfrmselectmodbusregisters*>(view.RegisterEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->FDeviceConnected);
    EXPECT_EQ(editor->FOwnerView, &view);
    // The editor fills the whole view.
    EXPECT_EQ(editor->geometry(), view.rect());
    EXPECT_EQ(catalogue.MapList().size(), 29u);
    EXPECT_EQ(editor->windowTitle(), "Modbus Registers - 100 Identity and System");
    ASSERT_TRUE(editor->actReturnToDeviceScreen->isEnabled());
    editor->actReturnToDeviceScreen->trigger();
    // Returning posts to the view, which removes the editor once the posted event is delivered.
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_EQ(view.RegisterEditor(), nullptr);
    view.FormDestroy();
}

TEST_F(RegEditor, LongMapShowsProgressWithTheRemainingTime)
{
    QByteArray dat = "[Register Maps]\r\nCount=1\r\nMap1=Long,1000,word,RAM\r\n"
                     "[Long]\r\nAddrType=word\r\nCount=600\r\n";
    // 600 one-register rows at 1000..1599.
    for (int i = 0; i < 600; ++i)
        dat += QStringLiteral("Reg%1=%2,R%1,2,0\r\n").arg(i + 1).arg(1000 + i).toLatin1();
    startEditor(dat, false);
    sim->SetRegisters(1599, {4321});
    ASSERT_TRUE(runAction(editor->actGetAllData, 30000));
    // Row 599 is the last, at 1599.
    EXPECT_EQ(*row(599).DataValue, 4321);
    // Five segments of 120 registers, the box at 100 % with the remaining time.
    EXPECT_EQ(editor->dlgWaitProgress->Progress(), 100);
    EXPECT_TRUE(editor->dlgWaitProgress->StatusMessage2().contains("remaining"))
        << editor->dlgWaitProgress->StatusMessage2().toStdString();
    EXPECT_FALSE(editor->dlgWaitProgress->IsShown());
    // 600 registers in 120-register segments are 5 requests.
    EXPECT_EQ(sim->Journal(TSimJournalEntry::TKind::Request).size(), 5u);
}

TEST_F(RegEditor, OnlyInteractiveRequestsBringUpTheCommunicationPrompt)
{
    startEditor(BundleDatFile());
    FixedTimeout = 300;
    auto scripted = std::make_unique<TScriptedQueueUi>();
    TScriptedQueueUi* prompt = scripted.get();
    auto previous = SetAccessQueueUi(std::move(scripted));
    selectTab("300 Pulse Output");
    sim->InjectFault({TSimFault::TKind::Silence, -1});
    // Get Datum fails against the silent device without a prompt, only a beep and status text.
    ASSERT_TRUE(runAction(editor->actGetDatum));
    EXPECT_TRUE(prompt->shown.empty());
    EXPECT_FALSE(editor->StatusText().isEmpty());
    EXPECT_FALSE(ui->systemSounds.empty()); // the beep
    ASSERT_TRUE(runAction(editor->actGetAllData));
    // Get All Data is interactive and brings up the prompt once, and the row stays empty.
    EXPECT_EQ(prompt->shown.size(), 1u);
    EXPECT_FALSE(row(reg("Pulse Out 1 - Source")).DataValue.has_value());
    sim->ClearFaults();
    SetAccessQueueUi(std::move(previous));
}

TEST_F(RegEditor, WithoutMapTabsTheEditorOpensOnAllMaps)
{
    // The settings are written before the editor starts.
    startEditor(BundleDatFile(), true, [&] {
        appInfo->WriteBool("Advanced", "ShowModbusMapTabs", false);
        appInfo->WriteBool("Advanced", "HexAddresses", true);
        appInfo->WriteInteger("Advanced", "PollingInterval", 30);
    });
    EXPECT_FALSE(editor->tbcListSelect->isVisible());
    EXPECT_TRUE(editor->OnAllTab());
    EXPECT_EQ(editor->windowTitle(), "Modbus Registers - All Register Maps");
    EXPECT_TRUE(editor->actExpandAll->isEnabled());
    EXPECT_EQ(editor->spnPollingInterval->value(), 30);
    // 30 seconds in the spin box becomes a 30000 ms timer interval.
    EXPECT_EQ(editor->tmrPolling->interval(), 30000);
    // HexAddresses hides the decimal address column and shows the hex one.
    EXPECT_TRUE(editor->dbgSelectMainTree->header()->isSectionHidden(T::colAddress));
    EXPECT_FALSE(editor->dbgSelectMainTree->header()->isSectionHidden(T::colHexAddr));
    EXPECT_EQ(editor->GridKit().GroupingProxy()->index(0, 0).data().toString(),
              "01: 100 Identity and System (17 Items)");
}
