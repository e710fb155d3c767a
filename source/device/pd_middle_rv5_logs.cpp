#include "pd_middle_rv5_logs.h"

#include "Format.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "dm_Logs.h"
#include "header.h"
#include "pd_middle_rv5.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"

TRegisterNameLookup RegisterNameLookup(const TDataStore& store)
{
    return [&store](int address) -> std::optional<QString> {
        for (const TRegisterVariable& row : store.Rows())
            if (row.Address == address)
                return row.VarName;
        return std::nullopt;
    };
}

TdmLogs& LogsModule()
{
    if (!dmLogs)
        throw Exception(QStringLiteral("The log data module does not exist."));
    return *dmLogs;
}

namespace {

TLogRing ring(const QString& name, int pages, int start, int regsPerRecord, int regsPerPage,
              int recsPerPage)
{
    return {name, pages, start, regsPerRecord, regsPerPage, recsPerPage};
}

} // namespace

TLogRingRegisters TMiddle_RVDESK::HourlyRingRegisters() const
{
    return {ring(QStringLiteral("Hourly"), FHourlyPages, FHourlyStartReg, FHourlyRegsPerRecord,
                 FHourlyRegsPerPage, FHourlyRecsPerPage),
            FHourlyHeadReg, FHourlyTailReg};
}

TLogRingRegisters TMiddle_RVDESK::DailyRingRegisters() const
{
    return {ring(QStringLiteral("Daily"), FDailyPages, FDailyStartReg, FDailyRegsPerRecord,
                 FDailyRegsPerPage, FDailyRecsPerPage),
            FDailyHeadReg, FDailyTailReg};
}

TLogRingRegisters TMiddle_RVDESK::EventRingRegisters() const
{
    return {ring(QStringLiteral("Event"), FEventPages, FEventStartReg, FEventRegsPerRecord,
                 FEventRegsPerPage, FEventRecsPerPage),
            FEventHeadReg, FEventTailReg};
}

TLogTransfer TMiddle_RVDESK::LogTransfer()
{
    TdmLogs& logs = LogsModule();
    return TLogTransfer(Master(), FSlaveAddress, *logs.dlgWaitCancel, *logs.dlgWaitBox, FRegCount,
                        FRegTotal);
}

void TMiddle_RVDESK::DownloadDailyLogs(int VolumeUnits, int VolumeDecimals)
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadDailyLogs");
    const auto rows = FlowLogRowSource(DailyRingRegisters().Ring,
                                       {TFlowLogKind::Daily, VolumeUnits, VolumeDecimals});
    LogTransfer().DownloadWhole(DailyRingRegisters(), FDailyLogs, rows);
}

void TMiddle_RVDESK::DownloadNewDailyLogs(int VolumeUnits, int VolumeDecimals)
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadNewDailyLogs");
    const auto rows = FlowLogRowSource(DailyRingRegisters().Ring,
                                       {TFlowLogKind::Daily, VolumeUnits, VolumeDecimals});
    LogTransfer().DownloadUnread(DailyRingRegisters(), FDailyLogs, rows);
}

void TMiddle_RVDESK::DownloadHourlyLogs(int VolumeUnits, int VolumeDecimals)
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadHourlyLogs");
    const auto rows = FlowLogRowSource(HourlyRingRegisters().Ring,
                                       {TFlowLogKind::Hourly, VolumeUnits, VolumeDecimals});
    LogTransfer().DownloadWhole(HourlyRingRegisters(), FHourlyLogs, rows);
}

void TMiddle_RVDESK::DownloadNewHourlyLogs(int VolumeUnits, int VolumeDecimals)
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadNewHourlyLogs");
    const auto rows = FlowLogRowSource(HourlyRingRegisters().Ring,
                                       {TFlowLogKind::Hourly, VolumeUnits, VolumeDecimals});
    LogTransfer().DownloadUnread(HourlyRingRegisters(), FHourlyLogs, rows);
}

void TMiddle_RVDESK::DownloadUserEvents()
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadUserEvents");
    LogTransfer().DownloadWhole(
        EventRingRegisters(), FUserEvents,
        UserEventRowSource(EventRingRegisters().Ring, RegisterNameLookup(FDataStore)));
}

void TMiddle_RVDESK::DownloadNewUserEvents()
{
    TRACE_METHOD("TMiddle_RVDESK.DownloadNewUserEvents");
    LogTransfer().DownloadUnread(
        EventRingRegisters(), FUserEvents,
        UserEventRowSource(EventRingRegisters().Ring, RegisterNameLookup(FDataStore)));
}

void TMiddle_RVDESK::SetDailyLogTail(int LastIndex)
{
    TRACE_METHOD("TMiddle_RVDESK.SetDailyLogTail");
    LogTransfer().SetTail(DailyRingRegisters(), LastIndex);
}

void TMiddle_RVDESK::SetEventLogTail(int LastIndex)
{
    TRACE_METHOD("TMiddle_RVDESK.SetEventLogTail");
    LogTransfer().SetTail(EventRingRegisters(), LastIndex);
}

void TMiddle_RVDESK::SetHourlyLogTail(int LastIndex)
{
    TRACE_METHOD("TMiddle_RVDESK.SetHourlyLogTail");
    LogTransfer().SetTail(HourlyRingRegisters(), LastIndex);
}

void TMiddle_RVDESK::WriteUserEvent(int ChangeType, int Address, const QDateTime& TimeStamp,
                                    float OldValue, float NewValue)
{
    TRACE_METHOD("TMiddle_RVDESK.WriteUserEvent");
    writeUserEvents({MakeUserEventRecord(ChangeType, Address, TimeStamp, OldValue, NewValue)},
                    false);
}

void TMiddle_RVDESK::WriteUserEventList(const std::vector<TChangeLogRecord>& List)
{
    TRACE_METHOD("TMiddle_RVDESK.WriteUserEventList");
    if (List.empty())
        return;
    // One time stamp for all; every record is built before anything is written, so a change
    // that does not fit a record leaves the ring as it was.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime stamp(now.date(), now.time(), Qt::UTC);
    std::vector<TUserEventRecord> records;
    for (const TChangeLogRecord& change : List)
        records.push_back(MakeUserEventRecord(change.ChangeType, change.Address, stamp,
                                              change.OldValue, change.NewValue));
    writeUserEvents(records, List.size() > 2);
}

void TMiddle_RVDESK::writeUserEvents(const std::vector<TUserEventRecord>& Records,
                                     bool ShowProgress)
{
    TpdModbus& master = Master();
    const TLogRingRegisters regs = EventRingRegisters();
    const auto pointers = master.ReadWordValues(FSlaveAddress, regs.HeadReg, 2, 1);
    RefuseRingPointers(regs.Ring, pointers[0], pointers[1]);
    const TAppendPlan plan = PlanAppend(regs.Ring, pointers[0], pointers[1], int(Records.size()));
    auto guardedPreset = [&](int start, const TRzIntegerListExt& bytes) {
        if (!master.PresetEEPROMRegisters_Blocking(FSlaveAddress, start, bytes.Count() / 2,
                                                   CommandRegister, EEPROMGuardWord, bytes))
            throw EModbusWriteVariable(
                Format(QStringLiteral("<TMiddle_RVDESK> Failure to write the event log\rNode: "
                                      "%d, Addr: %d"),
                       FSlaveAddress, start));
    };
    // The pointers go first: a record interrupted afterwards is an unread slot of erased or
    // old content, never a record outside the unread run.
    TRzIntegerListExt words;
    AddWordBE(words, std::uint16_t(plan.NewHead));
    AddWordBE(words, std::uint16_t(plan.Tail));
    guardedPreset(regs.HeadReg, words);
    TWaitBoxDialog* box = ShowProgress && dmLogs ? dmLogs->dlgWaitProgress : nullptr;
    if (box)
        box->ShowWait(QStringLiteral("Progress"), QStringLiteral("Synchronizing changes"),
                      QString(), 0);
    THideOnExit hidden(box);
    for (size_t i = 0; i < Records.size(); ++i) {
        const TUserEventRecord& r = Records[i];
        Trace::Send(Format(QStringLiteral("Writing Addr: %d, Old: %g, New: %g"), int(r.Address),
                           double(r.OldValue), double(r.NewValue)));
        TRzIntegerListExt bytes;
        AddUserEventRecord(bytes, r);
        guardedPreset(regs.Ring.SlotRegister(plan.Slots[i]), bytes);
        if (box)
            box->SetProgress(int(100 * (i + 1) / Records.size()));
    }
}
