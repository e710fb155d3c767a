// The register map editor's device requests, reads, writes, edits and data log.
#include "frm_SelectModbusRegisters.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "dm_Main.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_csvwriter.h"
#include "pd_gridmodel.h"
#include "pd_middletier.h"
#include "pd_suimsg.h"
#include "pd_transferprogress.h"
#include "pd_viewrequests.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <optional>

namespace {

using TForm = Tfrmselectmodbusregisters;

// The editor's requests: all under "ADVANCED", with the communication-problem prompt and the
// baud session, appended to the queue.
struct TRegEditRequest
{
    const char* Operation;
    void (TForm::*Callback)(TQueueArgument&);
};
constexpr TRegEditRequest kRequests[] = {
    {"GETALLDATA", &TForm::Queued_GetAllData},
    {"SETALLDATA", &TForm::Queued_SetAllData},
    {"GETDATUM", &TForm::Queued_GetDatum},
    {"SETDATUM", &TForm::Queued_SetDatum},
    {"TOGGLEAUTOPOLLING", &TForm::Queued_ToggleAutoPolling},
    {"AUTOPOLL", &TForm::Queued_AutoPoll},
    {"SENDDATAPACKET", &TForm::Queued_SendDataPacket},
    {"CREATEUSEREVENT", &TForm::Queued_CreateUserEvent},
    {"CREATEUSEREVENTSBYLIST", &TForm::Queued_CreateUserEventsByList},
};

const QString kAscii = QStringLiteral("ASCII (2 char)");
constexpr int kProgressAbove = 500;

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

void Beep()
{
    UI().PlaySystemSound(TSystemSound::Default);
}

// The grid's controls are off and its state kept while a bulk operation runs; both come back on
// every path.
struct TBulkScope
{
    explicit TBulkScope(TForm& form) : Form(form)
    {
        Form.FBulkRunning = true;
        Form.SaveGridState();
        Form.GridPanel()->setEnabled(false);
    }
    ~TBulkScope()
    {
        Form.GridPanel()->setEnabled(true);
        Form.RestoreGridState();
        Form.FBulkRunning = false;
    }
    TBulkScope(const TBulkScope&) = delete;
    TBulkScope& operator=(const TBulkScope&) = delete;
    TForm& Form;
};

} // namespace

void TForm::BuildRequests()
{
    if (!FContext.Queue)
        return;
    FRequests = std::make_unique<TViewRequestTable>(*FContext.Queue, this);
    const QPointer<TForm> self(this);
    for (const TRegEditRequest& r : kRequests) {
        auto callback = r.Callback;
        TViewRequest row;
        row.Source = QStringLiteral("ADVANCED");
        row.Operation = QString::fromLatin1(r.Operation);
        row.Callback = [self, callback](QObject*, TQueueArgument& arg) {
            if (self)
                (self.data()->*callback)(arg);
        };
        row.PromptOnError = 1;
        row.NeedsSession = true;
        FRequests->Add(std::move(row));
    }
}

void TForm::QueueRequest(const char* Operation, TQueueArgument Argument)
{
    if (FRequests)
        FRequests->Queue(QStringLiteral("ADVANCED"), QString::fromLatin1(Operation),
                         std::move(Argument));
}

void TForm::CommFailure(const std::exception& e, bool Interactive)
{
    Beep();
    SetStatusText(ExceptionMessage(e));
    if (Interactive)
        throw;
}

// ---- reads ----------------------------------------------------------------------------------

void TForm::GetAllData_ByteAddr(bool Interactive)
{
    GetAllData(true, Interactive);
}

void TForm::GetAllData_WordAddr(bool Interactive)
{
    GetAllData(false, Interactive);
}

void TForm::GetAllData(bool byteAddressed, bool Interactive)
{
    if (FRange->rowCount() == 0 || FSending)
        return;
    if (Editing()) {
        MsgWarning(QStringLiteral("Cannot get data while you are editing"));
        return;
    }
    Trace::Send(byteAddressed ? QStringLiteral("Byte addressing")
                              : QStringLiteral("Word addressing"));
    const QStringList maps = ChooseMaps();
    THourGlass hourGlass;
    int total = 0;
    // After the reads, also after a failure: a long read shows "Loading data grid" while the
    // grid's controls come back and its state is restored, then the box goes.
    std::optional<THideOnExit<TWaitBox2aDialog>> loading;
    {
        TBulkScope bulk(*this);
        struct TShowLoading
        {
            std::optional<THideOnExit<TWaitBox2aDialog>>& Loading;
            TWaitBox2aDialog* Box;
            const int& Total;
            ~TShowLoading()
            {
                if (Total > kProgressAbove) {
                    Box->ShowWait(QStringLiteral("Loading data grid"));
                    Loading.emplace(Box);
                }
            }
        } showLoading{loading, dlgWaitBox, total};
        for (const QString& map : maps)
            total += GetMapData(map, byteAddressed, Interactive);
    }
    UpdateRegisterCount();
}

int TForm::GetMapData_ByteAddr(const QString& MapName, bool Interactive)
{
    return GetMapData(MapName, true, Interactive);
}

int TForm::GetMapData_WordAddr(const QString& MapName, bool Interactive)
{
    return GetMapData(MapName, false, Interactive);
}

int TForm::GetMapData(const QString& MapName, bool byteAddressed, bool Interactive)
{
    TRACE_METHOD(byteAddressed ? "Tfrmselectmodbusregisters.GetMapData_ByteAddr"
                               : "Tfrmselectmodbusregisters.GetMapData_WordAddr");
    QCoreApplication::processEvents();
    SetStatusText(QString());
    TdmMain& cat = *FContext.Catalogue;
    const std::vector<int> rows = MapRowIndexes(cat, MapName);
    if (rows.empty())
        throw Exception(QStringLiteral("Map not found in register table: ") + MapName);
    const TMapRange range = MapReadRange(cat, rows, byteAddressed);
    Trace::Send(QStringLiteral("iStartAddr = %1").arg(range.Start));
    Trace::Send(QStringLiteral("iEndAddr = %1").arg(range.End - 1));
    Trace::Send(QStringLiteral("iRegisterCount = %1").arg(range.RegisterCount));

    const bool progress = !byteAddressed && range.RegisterCount > kProgressAbove;
    TRegisterBytes block;
    try {
        THideOnExit<TWaitBox3Dialog> hide(progress ? dlgWaitProgress : nullptr);
        std::function<void(const TTransferProgress&)> onProgress;
        if (progress) {
            dlgWaitProgress->ShowWait(QStringLiteral("Progress"), QStringLiteral("Reading Data"),
                                      QString(), 0);
            FProgressStart = QDateTime::currentDateTime();
            onProgress = [this](const TTransferProgress& p) {
                ShowTransferProgress(*dlgWaitProgress, p, FProgressStart);
            };
        }
        block = FDevice->ReadBlock(range, onProgress);
    } catch (const EModbusError& e) {
        CommFailure(e, Interactive);
        return 0;
    } catch (const ESerialPortError& e) {
        CommFailure(e, Interactive);
        return 0;
    }
    if (int(block.size()) < range.RegisterCount * 2) {
        Beep();
        SetStatusText(QStringLiteral("Received fewer bytes than expected"));
        if (Interactive)
            MsgError(QStringLiteral("Received fewer bytes than expected"));
        return 0;
    }
    {
        if (progress)
            dlgWaitBox->ShowWait(QStringLiteral("Populating data"));
        const QStringList failures =
            DecodeMapRows(cat, rows, range, block, chkReverseByteOrder->isChecked());
        for (const QString& f : failures) {
            Beep();
            SetStatusText(f);
        }
        if (progress)
            dlgWaitBox->HideWait();
    }
    QCoreApplication::processEvents();
    lblLastReading->setText(QStringLiteral("Last polled: ") + Now());
    UI().PlaySound(QStringLiteral("wavGetData"));
    return range.RegisterCount;
}

void TForm::GetDatum_ByteAddr(bool Interactive)
{
    GetDatum(true, Interactive);
}

void TForm::GetDatum_WordAddr(bool Interactive)
{
    GetDatum(false, Interactive);
}

void TForm::GetDatum(bool byteAddressed, bool Interactive)
{
    const auto reg = FocusedRegIndex();
    if (!reg)
        return;
    THourGlass hourGlass;
    SetStatusText(QString());
    TdmMain& cat = *FContext.Catalogue;
    const TModbusRegisterRow& row = cat.ModbusRegisters().at(std::size_t(*reg));
    const int count = byteAddressed ? (row.DataSize + 1) / 2 : row.DataSize;
    TRegisterBytes bytes;
    try {
        bytes = FDevice->ReadRegisters(row.Address, count);
    } catch (const EModbusError& e) {
        CommFailure(e, Interactive);
        return;
    } catch (const ESerialPortError& e) {
        CommFailure(e, Interactive);
        return;
    }
    if (int(bytes.size()) < count * 2) {
        Beep();
        SetStatusText(QStringLiteral("Received fewer bytes than expected"));
        if (Interactive)
            MsgError(QStringLiteral("Received fewer bytes than expected"));
        return;
    }
    const TMapRange range{byteAddressed, row.Address, row.Address + row.DataSize, count};
    for (const QString& f :
         DecodeMapRows(cat, {*reg}, range, bytes, chkReverseByteOrder->isChecked(), true)) {
        Beep();
        SetStatusText(f);
    }
    lblLastReading->setText(QStringLiteral("Last polled: ") + Now());
    UI().PlaySound(QStringLiteral("wavGetData"));
}

// ---- writes ---------------------------------------------------------------------------------

void TForm::SendAllData_ByteAddr(bool Interactive)
{
    Trace::Send(QStringLiteral("Byte addressing"));
    SendAllData(true, Interactive);
}

void TForm::SendAllData_WordAddr(bool Interactive)
{
    TRACE_METHOD("Tfrmselectmodbusregisters.SendAllData_WordAddr");
    SendAllData(false, Interactive);
}

void TForm::SendAllData(bool byteAddressed, bool Interactive)
{
    if (FRange->rowCount() == 0)
        return;
    PostPendingEdit();
    for (const QString& map : ChooseMaps())
        SendMapData(map, byteAddressed, Interactive);
}

void TForm::SendMapData_ByteAddr(const QString& MapName, bool Interactive)
{
    SendMapData(MapName, true, Interactive);
}

void TForm::SendMapData_WordAddr(const QString& MapName, bool Interactive)
{
    SendMapData(MapName, false, Interactive);
}

void TForm::SendMapData(const QString& MapName, bool byteAddressed, bool Interactive)
{
    TRACE_METHOD(byteAddressed ? "Tfrmselectmodbusregisters.SendMapData_ByteAddr"
                               : "SendMapData_WordAddr");
    if (FRange->rowCount() == 0)
        return;
    TdmMain& cat = *FContext.Catalogue;
    PostPendingEdit();
    // Rows never read and rows that overlap are refused before anything is sent.
    TWritePlan plan;
    try {
        plan = PlanWrite(cat, MapRowIndexes(cat, MapName), byteAddressed,
                         chkReverseByteOrder->isChecked());
    } catch (const Exception& e) {
        MsgWarning(e.message());
        throw ESpecialAbort();
    }
    TBusyGuard sending(FSending);
    THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
    dlgWaitBox->ShowWait(QStringLiteral("Sending Data"));
    SetStatusText(QString());
    const bool eeprom = !byteAddressed && GetMemoryType(MapName) == QStringLiteral("EEPROM");
    TBulkScope bulk(*this);
    try {
        for (const TWriteRun& run : plan.Runs)
            FDevice->WriteRun(run, byteAddressed, eeprom);
    } catch (const EModbusError& e) {
        CommFailure(e, Interactive);
        return;
    } catch (const ESerialPortError& e) {
        CommFailure(e, Interactive);
        return;
    }
    if (!byteAddressed && !plan.Changes.empty())
        QueueRequest("CREATEUSEREVENTSBYLIST",
                     TQueueArgument::Owning(
                         std::make_unique<std::vector<TChangeLogRecord>>(std::move(plan.Changes))));
    UI().PlaySound(QStringLiteral("wavSendData"));
    cat.ClearChangedFlags();
    FModel->AllRowsChanged();
}

TSendDataPacket TForm::PacketOf(int regIndex) const
{
    const TModbusRegisterRow& r = FContext.Catalogue->ModbusRegisters().at(std::size_t(regIndex));
    TSendDataPacket p;
    p.RegIndex = r.RegIndex;
    p.Address = r.Address;
    p.DataValue = r.DataValue.value_or(0);
    p.DataType = r.DataType;
    p.DataSize = r.DataSize;
    p.MemoryType = const_cast<TForm*>(this)->GetMemoryType(r.MapName);
    p.Logging = r.Logging;
    p.OldValue = r.OldValue;
    return p;
}

void TForm::SendDatum(const TSendDataPacket& packet, bool Interactive)
{
    const bool byteAddressed = ByteAddressing();
    TdmMain& cat = *FContext.Catalogue;
    TWriteRun run;
    try {
        run = PlanValueWrite(cat, packet.RegIndex, packet.DataValue, byteAddressed,
                             chkReverseByteOrder->isChecked());
    } catch (const Exception& e) {
        MsgWarning(e.message());
        throw ESpecialAbort();
    }
    TBusyGuard sending(FSending);
    THourGlass hourGlass;
    SetStatusText(QString());
    try {
        FDevice->WriteValue(run, byteAddressed,
                            !byteAddressed && packet.MemoryType == QStringLiteral("EEPROM"));
    } catch (const EModbusError& e) {
        CommFailure(e, Interactive);
        return;
    } catch (const ESerialPortError& e) {
        CommFailure(e, Interactive);
        return;
    }
    if (packet.Logging && NumbersDiffer(packet.OldValue, packet.DataValue))
        QueueRequest("CREATEUSEREVENT",
                     TQueueArgument::Owning(std::make_unique<TChangeLogRecord>(TChangeLogRecord{
                         0, packet.Address, float(*packet.OldValue), float(packet.DataValue)})));
    lblLastReading->setText(QStringLiteral("Last item set: ") + Now());
    UI().PlaySound(QStringLiteral("wavSendDatum"));
    cat.SetChangedFlag(packet.RegIndex, false);
    FModel->RowChanged(packet.RegIndex);
}

// ---- queued callbacks -----------------------------------------------------------------------

void TForm::PollOnce(bool Interactive)
{
    if (ByteAddressing())
        GetAllData_ByteAddr(Interactive);
    else
        GetAllData_WordAddr(Interactive);
    if (!actAutoLogging->isChecked())
        return;
    try {
        LogReadingsToFile(QString::number(ConnectedSlaveAddress));
    } catch (const EInOutError& e) {
        // One warning naming the file; the polls go on without the log.
        actAutoLogging->setChecked(false);
        if (FContext.Settings)
            FContext.Settings->Write(Settings::AutoLogging, false);
        MsgWarning(e.message() + QStringLiteral("\rAuto Logging is switched off."));
    }
}

void TForm::Queued_GetAllData(TQueueArgument&)
{
    PollOnce(true);
    GridKit().ActiveGrid()->setFocus();
}

void TForm::Queued_SetAllData(TQueueArgument&)
{
    if (ConfirmYesNo(QStringLiteral("Send all data values to instrument?"))) {
        if (ByteAddressing())
            SendAllData_ByteAddr(true);
        else
            SendAllData_WordAddr(true);
    }
    GridKit().ActiveGrid()->setFocus();
}

void TForm::Queued_GetDatum(TQueueArgument&)
{
    PostPendingEdit();
    if (ByteAddressing())
        GetDatum_ByteAddr(false);
    else
        GetDatum_WordAddr(false);
    GridKit().ActiveGrid()->setFocus();
}

void TForm::Queued_SetDatum(TQueueArgument&)
{
    PostPendingEdit();
    const auto reg = FocusedRegIndex();
    if (reg) {
        const TModbusRegisterRow& r = FContext.Catalogue->ModbusRegisters().at(std::size_t(*reg));
        if (!r.DataValue) {
            MsgWarning(QStringLiteral("\"%1\" (address %2) has no value yet: get its data from the "
                                      "device before sending it.")
                           .arg(r.VarName)
                           .arg(r.Address));
            throw ESpecialAbort();
        }
        SendDatum(PacketOf(*reg), true);
    }
    GridKit().ActiveGrid()->setFocus();
}

void TForm::Queued_ToggleAutoPolling(TQueueArgument&)
{
    if (actAutoPolling->isChecked()) {
        PollOnce(false);
        tmrPolling->setInterval(spnPollingInterval->value() * 1000);
    }
    if (actAutoPolling->isChecked())
        tmrPolling->start();
    else
        tmrPolling->stop();
}

void TForm::tmrPollingTimer()
{
    if (FDestroying)
        return;
    tmrPolling->stop();
    QueueRequest("AUTOPOLL", 0);
    if (actAutoPolling->isChecked())
        tmrPolling->start();
}

void TForm::Queued_AutoPoll(TQueueArgument&)
{
    if (FDestroying || Editing())
        return;
    TBusyGuard locked(FValueColumnsLocked);
    PollOnce(false);
}

void TForm::Queued_SendDataPacket(TQueueArgument& Arg)
{
    Trace::Send(QStringLiteral("Queued_SendDataPacket"));
    if (const TSendDataPacket* packet = Arg.Object<TSendDataPacket>())
        SendDatum(*packet, false);
}

void TForm::Queued_CreateUserEvent(TQueueArgument& Arg)
{
    const TChangeLogRecord* r = Arg.Object<TChangeLogRecord>();
    if (!r)
        return;
    if (FContext.MiddleTier)
        FContext.MiddleTier->WriteUserEvent(r->ChangeType, r->Address, QDateTime::currentDateTime(),
                                            r->OldValue, r->NewValue);
    else
        Trace::Send(QStringLiteral("User event without middle tier: %1").arg(r->Address));
}

void TForm::Queued_CreateUserEventsByList(TQueueArgument& Arg)
{
    const auto* list = Arg.Object<std::vector<TChangeLogRecord>>();
    if (!list)
        return;
    if (FContext.MiddleTier)
        FContext.MiddleTier->WriteUserEventList(*list);
    else
        Trace::Send(QStringLiteral("User events without middle tier: %1").arg(list->size()));
}

// ---- edits ----------------------------------------------------------------------------------

bool TForm::Editing() const
{
    return FOpenEditor != nullptr;
}

void TForm::PostPendingEdit()
{
    QAbstractItemView* grid = GridKit().ActiveGrid();
    QWidget* editor = FOpenEditor;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TForm::PostEdit(int regIndex, int column, const QString& typed)
{
    TdmMain& cat = *FContext.Catalogue;
    TModbusRegisterRow row = cat.ModbusRegisters().at(std::size_t(regIndex));
    const bool ascii = row.DataTypeStr == kAscii;
    // The hidden value columns (shown again by Reset Grid or the field chooser) take what is
    // typed through the same checks and conversion as the visible one: an unchecked number
    // would reach the device as whatever the text happened to parse to.
    TRegEditField field = TRegEditField::Number;
    TEditedColumn edited = TEditedColumn::DataValue;
    if (column == colDataHex) {
        field = TRegEditField::Hex;
        edited = TEditedColumn::Hex;
    } else if (column == colDataValueText || (column != colDataValue && ascii)) {
        field = TRegEditField::Text;
    }
    if (const auto message = EditValidateMessage(field, typed)) {
        MsgWarning(*message);
        return false;
    }
    if (field == TRegEditField::Text && !ascii) {
        // Characters of a row that is no "ASCII (2 char)" row: its value stays as it is.
        Trace::Send(QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataValueText.Index"));
        return true;
    }
    const QString text =
        field == TRegEditField::Number && typed.trimmed().isEmpty() ? QStringLiteral("0") : typed;
    if (!ValueBeforePost(row, ByteAddressing(), chkReverseByteOrder->isChecked(), edited, text))
        return false;
    cat.UpdateRegister(regIndex, [&](TModbusRegisterRow& r) { r = row; });
    // After the post: the row is marked changed and, when asked, written at once.
    cat.SetChangedFlag(regIndex, true);
    FModel->RowChanged(regIndex);
    if (chkAutoSetOnChange->isChecked())
        QueueRequest("SENDDATAPACKET",
                     TQueueArgument::Owning(std::make_unique<TSendDataPacket>(PacketOf(regIndex))));
    return true;
}

// ---- data log -------------------------------------------------------------------------------

QStringList TForm::TopLevelValueTexts() const
{
    QStringList values;
    if (GridKit().Grouped())
        return values; // the "ALL" grid shows only group rows at its top level
    const bool byteAddressed = const_cast<TForm*>(this)->ByteAddressing();
    QAbstractItemModel* m = dbgSelectMain->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (const auto reg = RegIndexOf(m->index(r, 0)))
            values << RowValueText(FContext.Catalogue->ModbusRegisters().at(std::size_t(*reg)),
                                   byteAddressed);
    return values;
}

void TForm::LogReadingsToFile(const QString& Tag)
{
    Trace::Send(QStringLiteral("==> LogReadingsToFile"));
    QString file = AutoLogFileName;
    if (file.isEmpty() && FContext.Settings)
        file = FContext.Settings->DefaultDataLogFileName();
    AppendCsvLine(file, DataLogLine(QDateTime::currentDateTime(), Tag, TopLevelValueTexts()));
}
