/*
 * Runs the register editor's queued requests and reports the results to its host. The form asks
 * for a request by id; QueueRequest submits that id's row from kRequests, together with the
 * matching member callback, to the access queue. The callbacks read and write through
 * TRegEditDevice, decode into or plan from the catalogue, and update the grid through
 * IRegEditHost. A polling timer queues AutoPoll requests. Exchange turns Modbus and serial errors
 * into a beep and a status message, and rethrows them only for interactive requests.
 */
#include "pd_regeditsession.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_csvwriter.h"
#include "pd_middletier.h"
#include "pd_suimsg.h"
#include "pd_transferprogress.h"
#include "pd_viewrequests.h"

#include <QCoreApplication>
#include <iterator>

using namespace RegEdit;

namespace {

using R = TRegEditRequest;
// Order follows TRegEditRequest. Every request is under "ADVANCED", with the
// communication-problem prompt and the baud session, appended to the queue.
constexpr TRequestRow<TRegEditRequest> kRequests[] = {
    {R::GetAllData, "ADVANCED", "GETALLDATA", 1, true},
    {R::SetAllData, "ADVANCED", "SETALLDATA", 1, true},
    {R::GetDatum, "ADVANCED", "GETDATUM", 1, true},
    {R::SetDatum, "ADVANCED", "SETDATUM", 1, true},
    {R::ToggleAutoPolling, "ADVANCED", "TOGGLEAUTOPOLLING", 1, true},
    {R::AutoPoll, "ADVANCED", "AUTOPOLL", 1, true},
    {R::SendDataPacket, "ADVANCED", "SENDDATAPACKET", 1, true},
    {R::CreateUserEvent, "ADVANCED", "CREATEUSEREVENT", 1, true},
    {R::CreateUserEventsByList, "ADVANCED", "CREATEUSEREVENTSBYLIST", 1, true},
};
// RegEditRequestRow and QueueRequest index these tables by int(id), which is only correct while
// the rows follow the enumeration.
static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

struct TRegEditCallback
{
    TRegEditRequest Id;
    void (TRegEditSession::*Run)(TQueueArgument&);
};
constexpr TRegEditCallback kCallbacks[] = {
    {R::GetAllData, &TRegEditSession::Queued_GetAllData},
    {R::SetAllData, &TRegEditSession::Queued_SetAllData},
    {R::GetDatum, &TRegEditSession::Queued_GetDatum},
    {R::SetDatum, &TRegEditSession::Queued_SetDatum},
    {R::ToggleAutoPolling, &TRegEditSession::Queued_ToggleAutoPolling},
    {R::AutoPoll, &TRegEditSession::Queued_AutoPoll},
    {R::SendDataPacket, &TRegEditSession::Queued_SendDataPacket},
    {R::CreateUserEvent, &TRegEditSession::Queued_CreateUserEvent},
    {R::CreateUserEventsByList, &TRegEditSession::Queued_CreateUserEventsByList},
};
static_assert(RowsInEnumOrder(kCallbacks) && std::size(kCallbacks) == std::size(kRequests),
              "every request has its callback");

const QString kAscii = QStringLiteral("ASCII (2 char)");
// Register count above which a read shows a progress box and a loading box.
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
    explicit TBulkScope(IRegEditHost& host) : Host(host) { Host.BeginBulk(); }
    ~TBulkScope() { Host.EndBulk(); }
    // Copying is disabled, so EndBulk runs exactly once for each BeginBulk.
    TBulkScope(const TBulkScope&) = delete;
    TBulkScope& operator=(const TBulkScope&) = delete;
    IRegEditHost& Host;
};

} // namespace

TRegEditContext TRegEditContext::Program()
{
    return {AccessQueue, Modbus, dmMain, AppInfo, ::MiddleTier};
}

TRegEditSession::TRegEditSession(TRegEditContext context, IRegEditHost& host,
                                 TWaitBox2aDialog* waitBox, QObject* owner)
    : FContext(context), FHost(host), FWaitBox(waitBox), FProgressBox(new TWaitBox3Dialog(this)),
      FOwner(owner ? owner : this)
{
    FProgressBox->SetFormCaption(QStringLiteral("Wait"));
    // No device is created when the context has no master.
    if (FContext.Master)
        FDevice = std::make_unique<TRegEditDevice>(*FContext.Master);
    tmrPolling.setObjectName(QStringLiteral("tmrPolling"));
    connectGuarded(&tmrPolling, &QTimer::timeout, this, [this] { tmrPollingTimer(); });
}

TRegEditSession::~TRegEditSession()
{
    Shutdown();
}

void TRegEditSession::Shutdown()
{
    // FDestroying makes the timer handler, AutoPoll and the reopening of a refused edit do nothing
    // from now on.
    FDestroying = true;
    tmrPolling.stop();
}

const TRequestRow<TRegEditRequest>& RegEditRequestRow(TRegEditRequest id)
{
    return kRequests[int(id)];
}

void TRegEditSession::AbortAccess()
{
    if (FContext.Queue)
        FContext.Queue->AbortAccess();
}

void TRegEditSession::QueueRequest(TRegEditRequest id, TQueueArgument Argument)
{
    // An editor that is going away asks for nothing.
    if (!FContext.Queue || !FOwner)
        return;
    SubmitRequestRow(*FContext.Queue, FOwner.data(), RegEditRequestRow(id),
                     MemberCallback(this, kCallbacks[int(id)].Run), std::move(Argument));
}

QString TRegEditSession::GetAddressingMode() const
{
    // Taken from the first map; empty when there is no catalogue or no map.
    if (!FContext.Catalogue || FContext.Catalogue->MapList().empty())
        return {};
    return FContext.Catalogue->MapList().front().AddrType;
}

QString TRegEditSession::GetMemoryType(const QString& MapName) const
{
    // Gives the first map with that name; an unknown map gives an empty string, which is never
    // "EEPROM".
    if (FContext.Catalogue)
        for (const TMapListRow& m : FContext.Catalogue->MapList())
            if (m.MapName == MapName)
                return m.MemoryType;
    return {};
}

// Returns true only when the exchange completes. Modbus and serial errors give false for
// non-interactive calls; any other exception passes through unchanged.
template <class F> bool TRegEditSession::Exchange(F&& exchange, bool Interactive)
{
    try {
        exchange();
        return true;
    } catch (const EModbusError& e) {
        CommFailure(e, Interactive);
    } catch (const ESerialPortError& e) {
        CommFailure(e, Interactive);
    }
    return false;
}

void TRegEditSession::CommFailure(const std::exception& e, bool Interactive)
{
    Beep();
    FHost.ShowStatus(ExceptionMessage(e));
    // A bare throw rethrows the exception being handled, which works only because CommFailure is
    // called from Exchange's catch blocks.
    if (Interactive)
        throw;
}

bool TRegEditSession::CheckReplyLength(const TRegisterBytes& bytes, int registers, bool Interactive)
{
    // Two bytes are needed per register: 10 registers need 20 bytes, so 18 bytes fail the check.
    if (int(bytes.size()) >= registers * 2)
        return true;
    Beep();
    FHost.ShowStatus(QStringLiteral("Received fewer bytes than expected"));
    if (Interactive)
        MsgError(QStringLiteral("Received fewer bytes than expected"));
    return false;
}

void TRegEditSession::ShowDecodeFailures(const QStringList& failures)
{
    // Each failure beeps and replaces the status text, so the last failure is the one left
    // showing.
    for (const QString& f : failures) {
        Beep();
        FHost.ShowStatus(f);
    }
}

// ---- reads ----------------------------------------------------------------------------------

void TRegEditSession::GetAllData(bool byteAddressed, bool Interactive)
{
    // Nothing is read while there are no rows or while a send holds FSending.
    if (!FHost.HasRows() || FSending)
        return;
    if (FHost.Editing()) {
        MsgWarning(QStringLiteral("Cannot get data while you are editing"));
        return;
    }
    Trace::Send(byteAddressed ? QStringLiteral("Byte addressing")
                              : QStringLiteral("Word addressing"));
    const QStringList maps = FHost.ChooseMaps();
    THourGlass hourGlass;
    // total is summed across maps, e.g. 400 + 200 = 600, which is above kProgressAbove and shows
    // the loading box.
    int total = 0;
    // After the reads, also after a failure: a long read shows "Loading data grid" while the
    // grid's controls come back and its state is restored, then the box goes.
    std::optional<THideOnExit<TWaitBox2aDialog>> loading;
    {
        TBulkScope bulk(FHost);
        struct TShowLoading
        {
            std::optional<THideOnExit<TWaitBox2aDialog>>& Loading;
            TWaitBox2aDialog* Box;
            const int& Total;
            // Locals are destroyed in reverse order, so this destructor runs before TBulkScope's.
            // The box therefore shows while EndBulk restores the grid, and loading hides it only
            // when the function ends. After a failure it uses the registers counted so far.
            ~TShowLoading()
            {
                if (Box && Total > kProgressAbove) {
                    Box->ShowWait(QStringLiteral("Loading data grid"));
                    Loading.emplace(Box);
                }
            }
        } showLoading{loading, FWaitBox, total};
        for (const QString& map : maps)
            total += GetMapData(map, byteAddressed, Interactive);
    }
    FHost.ReadingDone();
}

int TRegEditSession::GetMapData(const QString& MapName, bool byteAddressed, bool Interactive)
{
    TRACE_METHOD(byteAddressed ? "Tfrmselectmodbusregisters.GetMapData_ByteAddr"
                               : "Tfrmselectmodbusregisters.GetMapData_WordAddr");
    QCoreApplication::processEvents();
    FHost.ShowStatus(QString());
    TdmMain& cat = Catalogue();
    const std::vector<int> rows = MapRowIndexes(cat, MapName);
    // An unknown map aborts the whole read, not only this map.
    if (rows.empty())
        throw Exception(QStringLiteral("Map not found in register table: ") + MapName);
    const TMapRange range = MapReadRange(cat, rows, byteAddressed);
    Trace::Send(QStringLiteral("iStartAddr = %1").arg(range.Start));
    Trace::Send(QStringLiteral("iEndAddr = %1").arg(range.End - 1));
    Trace::Send(QStringLiteral("iRegisterCount = %1").arg(range.RegisterCount));

    // Progress is shown only for large word-addressed reads.
    const bool progress = !byteAddressed && range.RegisterCount > kProgressAbove;
    TRegisterBytes block;
    const bool read = Exchange(
        [&] {
            // The progress box is hidden when the lambda exits, also when the read throws; with no
            // progress the guard holds null.
            THideOnExit<TWaitBox3Dialog> hide(progress ? FProgressBox : nullptr);
            std::function<void(const TTransferProgress&)> onProgress;
            if (progress) {
                FProgressBox->ShowWait(QStringLiteral("Progress"), QStringLiteral("Reading Data"),
                                       QString(), 0);
                FProgressStart = QDateTime::currentDateTime();
                onProgress = [this](const TTransferProgress& p) {
                    ShowTransferProgress(*FProgressBox, p, FProgressStart);
                };
            }
            block = FDevice->ReadBlock(range, onProgress);
        },
        Interactive);
    if (!read)
        return 0;
    // A short block is not decoded, and the map adds 0 to the total.
    if (!CheckReplyLength(block, range.RegisterCount, Interactive))
        return 0;
    {
        TWaitBox2aDialog* populating = progress ? FWaitBox.data() : nullptr;
        if (populating)
            populating->ShowWait(QStringLiteral("Populating data"));
        ShowDecodeFailures(
            DecodeMapRows(cat, rows, range, block, FHost.Options().ReverseByteOrder));
        if (populating)
            populating->HideWait();
    }
    QCoreApplication::processEvents();
    FHost.ShowLastReading(QStringLiteral("Last polled: ") + Now());
    UI().PlaySound(QStringLiteral("wavGetData"));
    // The register count is what GetAllData adds to its total.
    return range.RegisterCount;
}

void TRegEditSession::GetDatum(bool byteAddressed, bool Interactive)
{
    const auto reg = FHost.FocusedRegIndex();
    if (!reg)
        return;
    THourGlass hourGlass;
    FHost.ShowStatus(QString());
    TdmMain& cat = Catalogue();
    const TModbusRegisterRow& row = cat.ModbusRegisters().at(std::size_t(*reg));
    // Byte-addressed sizes are rounded up to whole registers (3 bytes become 2 registers), and
    // word-addressed sizes are already in registers.
    const int count = byteAddressed ? (row.DataSize + 1) / 2 : row.DataSize;
    TRegisterBytes bytes;
    if (!Exchange([&] { bytes = FDevice->ReadRegisters(row.Address, count); }, Interactive))
        return;
    if (!CheckReplyLength(bytes, count, Interactive))
        return;
    const TMapRange range{byteAddressed, row.Address, row.Address + row.DataSize, count};
    ShowDecodeFailures(
        DecodeMapRows(cat, {*reg}, range, bytes, FHost.Options().ReverseByteOrder, true));
    FHost.ShowLastReading(QStringLiteral("Last polled: ") + Now());
    UI().PlaySound(QStringLiteral("wavGetData"));
}

// ---- writes ---------------------------------------------------------------------------------

void TRegEditSession::SendAllData(bool byteAddressed, bool Interactive)
{
    if (!FHost.HasRows())
        return;
    // An open editor is committed first, so its value is part of what is sent.
    FHost.PostPendingEdit();
    for (const QString& map : FHost.ChooseMaps())
        SendMapData(map, byteAddressed, Interactive);
}

void TRegEditSession::SendMapData(const QString& MapName, bool byteAddressed, bool Interactive)
{
    TRACE_METHOD(byteAddressed ? "Tfrmselectmodbusregisters.SendMapData_ByteAddr"
                               : "SendMapData_WordAddr");
    if (!FHost.HasRows())
        return;
    TdmMain& cat = Catalogue();
    FHost.PostPendingEdit();
    // Rows never read and rows that overlap are refused before anything is sent.
    TWritePlan plan;
    try {
        // An overlap or a row that was never read is refused with a warning, and ESpecialAbort
        // ends the request before anything is sent.
        plan = PlanWrite(cat, MapRowIndexes(cat, MapName), byteAddressed,
                         FHost.Options().ReverseByteOrder);
    } catch (const Exception& e) {
        MsgWarning(e.message());
        throw ESpecialAbort();
    }
    // FSending stays set for the rest of the send, and GetAllData checks it.
    TBusyGuard sending(FSending);
    THideOnExit<TWaitBox2aDialog> hide(FWaitBox.data());
    if (FWaitBox)
        FWaitBox->ShowWait(QStringLiteral("Sending Data"));
    FHost.ShowStatus(QString());
    const bool eeprom = !byteAddressed && GetMemoryType(MapName) == QStringLiteral("EEPROM");
    // Declared after the wait-box guard, so the grid is restored before the box hides.
    TBulkScope bulk(FHost);
    const auto writeRuns = [&] {
        for (const TWriteRun& run : plan.Runs)
            FDevice->WriteRun(run, byteAddressed, eeprom);
    };
    // When a write fails, the changed flags stay set and no change log is queued.
    if (!Exchange(writeRuns, Interactive))
        return;
    // Changes are logged only for word-addressed maps, through a separate queued request that owns
    // the moved list.
    if (!byteAddressed && !plan.Changes.empty())
        QueueRequest(R::CreateUserEventsByList,
                     TQueueArgument::Owning(
                         std::make_unique<std::vector<TChangeLogRecord>>(std::move(plan.Changes))));
    UI().PlaySound(QStringLiteral("wavSendData"));
    cat.ClearChangedFlags();
    FHost.RowsChanged(std::nullopt);
}

TSendDataPacket TRegEditSession::PacketOf(int regIndex) const
{
    const TModbusRegisterRow& r = Catalogue().ModbusRegisters().at(std::size_t(regIndex));
    TSendDataPacket p;
    p.RegIndex = r.RegIndex;
    p.Address = r.Address;
    // A register without a value is sent as 0.
    p.DataValue = r.DataValue.value_or(0);
    p.DataType = r.DataType;
    p.DataSize = r.DataSize;
    p.MemoryType = GetMemoryType(r.MapName);
    p.Logging = r.Logging;
    p.OldValue = r.OldValue;
    return p;
}

void TRegEditSession::SendDatum(const TSendDataPacket& packet, bool Interactive)
{
    const bool byteAddressed = ByteAddressing();
    TdmMain& cat = Catalogue();
    TWriteRun run;
    try {
        run = PlanValueWrite(cat, packet.RegIndex, packet.DataValue, byteAddressed,
                             FHost.Options().ReverseByteOrder);
    } catch (const Exception& e) {
        MsgWarning(e.message());
        throw ESpecialAbort();
    }
    TBusyGuard sending(FSending);
    THourGlass hourGlass;
    FHost.ShowStatus(QString());
    // A single value goes to EEPROM only on a word-addressed map whose memory type is "EEPROM".
    const bool eeprom = !byteAddressed && packet.MemoryType == QStringLiteral("EEPROM");
    if (!Exchange([&] { FDevice->WriteValue(run, byteAddressed, eeprom); }, Interactive))
        return;
    // A user event is queued only for a logged register whose old and new values differ, with
    // change type 0.
    if (packet.Logging && NumbersDiffer(packet.OldValue, packet.DataValue))
        QueueRequest(R::CreateUserEvent,
                     TQueueArgument::Owning(std::make_unique<TChangeLogRecord>(TChangeLogRecord{
                         0, packet.Address, float(*packet.OldValue), float(packet.DataValue)})));
    FHost.ShowLastReading(QStringLiteral("Last item set: ") + Now());
    UI().PlaySound(QStringLiteral("wavSendDatum"));
    // Only this register's changed flag is cleared.
    cat.SetChangedFlag(packet.RegIndex, false);
    FHost.RowsChanged(packet.RegIndex);
}

// ---- edits ----------------------------------------------------------------------------------

bool TRegEditSession::PostEdit(int regIndex, int column, const QString& typed)
{
    TdmMain& cat = Catalogue();
    // The row is edited as a copy and written back only after validation and ValueBeforePost
    // succeed, so a refused edit leaves the catalogue unchanged.
    TModbusRegisterRow row = cat.ModbusRegisters().at(std::size_t(regIndex));
    // The hidden value columns (shown again by Reset Grid or the field chooser) are checked as
    // their kind of cell but store what is typed in their own field only: the number reaches
    // the device through the write, which checks its range.
    TRegEditField field = TRegEditField::Number;
    TEditedColumn edited = TEditedColumn::DataValue;
    // The hex, hidden value and hidden text columns set their own field and target. Any other
    // column edits the data value, as text for ASCII rows and as a number otherwise.
    if (column == colDataHex) {
        field = TRegEditField::Hex;
        edited = TEditedColumn::Hex;
    } else if (column == colDataValue) {
        edited = TEditedColumn::HiddenValue;
    } else if (column == colDataValueText) {
        field = TRegEditField::Text;
        edited = TEditedColumn::HiddenText;
    } else if (row.DataTypeStr == kAscii) {
        field = TRegEditField::Text;
    }
    if (const auto message = EditValidateMessage(field, typed)) {
        MsgWarning(*message);
        return false;
    }
    // A blank number is posted as "0".
    const QString text =
        field == TRegEditField::Number && typed.trimmed().isEmpty() ? QStringLiteral("0") : typed;
    const TRegEditOptions options = FHost.Options();
    if (!ValueBeforePost(row, ByteAddressing(), options.ReverseByteOrder, edited, text))
        return false;
    cat.UpdateRegister(regIndex, [&](TModbusRegisterRow& r) { r = row; });
    // After the post: the row is marked changed and, when asked, written at once.
    cat.SetChangedFlag(regIndex, true);
    FHost.RowsChanged(regIndex);
    // The packet is built after the commit, so it carries the value just typed.
    if (options.AutoSetOnChange)
        QueueRequest(R::SendDataPacket,
                     TQueueArgument::Owning(std::make_unique<TSendDataPacket>(PacketOf(regIndex))));
    return true;
}

// ---- polling and queued callbacks -----------------------------------------------------------

void TRegEditSession::PollOnce(bool Interactive)
{
    GetAllData(ByteAddressing(), Interactive);
    if (!FHost.Options().AutoLogging)
        return;
    // Only a failure to write the file is caught here; any other exception from logging passes
    // through.
    try {
        LogReadingsToFile(QString::number(ConnectedSlaveAddress));
    } catch (const EInOutError& e) {
        // One warning naming the file; the polls go on without the log.
        FHost.AutoLoggingOff();
        if (FContext.Settings)
            FContext.Settings->Write(Settings::AutoLogging, false);
        MsgWarning(e.message() + QStringLiteral("\rAuto Logging is switched off."));
    }
}

void TRegEditSession::Queued_GetAllData(TQueueArgument&)
{
    // Queued reads are interactive: a communication error is shown and then rethrown to the queue.
    PollOnce(true);
    FHost.FocusGrid();
}

void TRegEditSession::Queued_SetAllData(TQueueArgument&)
{
    if (ConfirmYesNo(QStringLiteral("Send all data values to instrument?"))) {
        if (ByteAddressing())
            Trace::Send(QStringLiteral("Byte addressing"));
        SendAllData(ByteAddressing(), true);
    }
    FHost.FocusGrid();
}

void TRegEditSession::Queued_GetDatum(TQueueArgument&)
{
    FHost.PostPendingEdit();
    // A single read is not interactive, so a communication error only reaches the status line.
    GetDatum(ByteAddressing(), false);
    FHost.FocusGrid();
}

void TRegEditSession::Queued_SetDatum(TQueueArgument&)
{
    FHost.PostPendingEdit();
    if (const auto reg = FHost.FocusedRegIndex()) {
        const TModbusRegisterRow& r = Catalogue().ModbusRegisters().at(std::size_t(*reg));
        // A register that was never read is refused before anything is sent.
        if (!r.DataValue) {
            MsgWarning(QStringLiteral("\"%1\" (address %2) has no value yet: get its data from the "
                                      "device before sending it.")
                           .arg(r.VarName)
                           .arg(r.Address));
            throw ESpecialAbort();
        }
        SendDatum(PacketOf(*reg), true);
    }
    FHost.FocusGrid();
}

void TRegEditSession::Queued_ToggleAutoPolling(TQueueArgument&)
{
    // Switching polling on polls once at once and then applies the interval; the timer follows the
    // option as read after that poll.
    if (FHost.Options().AutoPolling) {
        PollOnce(false);
        SetPollingInterval(FHost.Options().PollingSeconds);
    }
    if (FHost.Options().AutoPolling)
        tmrPolling.start();
    else
        tmrPolling.stop();
}

void TRegEditSession::tmrPollingTimer()
{
    if (FDestroying)
        return;
    // Stopping and starting the timer makes the next tick count from the moment this poll was
    // queued.
    tmrPolling.stop();
    QueueRequest(R::AutoPoll);
    if (FHost.Options().AutoPolling)
        tmrPolling.start();
}

void TRegEditSession::Queued_AutoPoll(TQueueArgument&)
{
    // A poll that comes up while the user is editing is skipped.
    if (FDestroying || FHost.Editing())
        return;
    // FValueColumnsLocked stays set while the poll runs.
    TBusyGuard locked(FValueColumnsLocked);
    PollOnce(false);
}

void TRegEditSession::Queued_SendDataPacket(TQueueArgument& Arg)
{
    Trace::Send(QStringLiteral("Queued_SendDataPacket"));
    const TSendDataPacket* packet = Arg.Object<TSendDataPacket>();
    // A missing argument, or one of another type, does nothing.
    if (!packet)
        return;
    try {
        SendDatum(*packet, false);
    } catch (...) {
        // The refusal was shown; the user corrects the value where it was typed, then the queue
        // ends the request.
        if (!FDestroying)
            FHost.EditAgain(packet->RegIndex);
        // The exception is rethrown so the queue still sees the request fail.
        throw;
    }
}

void TRegEditSession::Queued_CreateUserEvent(TQueueArgument& Arg)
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

void TRegEditSession::Queued_CreateUserEventsByList(TQueueArgument& Arg)
{
    const auto* list = Arg.Object<std::vector<TChangeLogRecord>>();
    if (!list)
        return;
    if (FContext.MiddleTier)
        FContext.MiddleTier->WriteUserEventList(*list);
    else
        Trace::Send(QStringLiteral("User events without middle tier: %1").arg(list->size()));
}

// ---- data log -------------------------------------------------------------------------------

void TRegEditSession::LogReadingsToFile(const QString& Tag)
{
    Trace::Send(QStringLiteral("==> LogReadingsToFile"));
    QString file = AutoLogFileName;
    // AutoLogFileName is used first, and the settings' default file only when it is empty.
    if (file.isEmpty() && FContext.Settings)
        file = FContext.Settings->DefaultDataLogFileName();
    QStringList values;
    const bool byteAddressed = ByteAddressing();
    // Values come from the grid's top-level registers, so on the "ALL" tab the line has a tag and
    // no values.
    for (int reg : FHost.TopLevelRegIndexes())
        values << RowValueText(Catalogue().ModbusRegisters().at(std::size_t(reg)), byteAddressed);
    AppendCsvLine(file, DataLogLine(QDateTime::currentDateTime(), Tag, values));
}
