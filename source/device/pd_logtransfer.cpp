#include "pd_logtransfer.h"

#include "Format.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_transferprogress.h"
#include "pd_utils.h"

namespace {
constexpr int LogSegmentSize = 120;

const QString AbortedMessage = QStringLiteral("Download aborted. Log data may be incomplete.");
const QString ShortMessage = QStringLiteral("Received fewer bytes than expected");

void errorBeep()
{
    UI().PlaySystemSound(TSystemSound::IconHand);
}
} // namespace

void RefuseRingPointers(const TLogRing& ring, int head, int tail)
{
    try {
        CheckRingPointers(ring, head, tail);
    } catch (const ERangeError& e) {
        Trace::SendError(e.message());
        errorBeep();
        MsgError(e.message());
        throw ESpecialAbort();
    }
}

TLogTransfer::TLogTransfer(TpdModbus& master, int node, TWaitBox3Dialog& cancelBox,
                           TWaitBox2aDialog& waitBox, int& regCount, int& regTotal)
    : FMaster(master), FNode(node), FCancelBox(cancelBox), FWaitBox(waitBox), FRegCount(regCount),
      FRegTotal(regTotal)
{
}

QString TLogTransfer::readingWhat(const TLogRing& ring)
{
    return ring.Name == QStringLiteral("Event") ? QStringLiteral("User Events")
                                                : ring.Name + QStringLiteral(" Logs");
}

std::pair<int, int> TLogTransfer::ReadPointers(const TLogRingRegisters& regs)
{
    const int head = FMaster.ReadWordValue(FNode, regs.HeadReg, 1);
    const int tail = FMaster.ReadWordValue(FNode, regs.TailReg, 1);
    Trace::Send(Format(QStringLiteral("%s log head: %d, tail: %d"), regs.Ring.Name, head, tail));
    RefuseRingPointers(regs.Ring, head, tail);
    return {head, tail};
}

std::optional<TRzIntegerListExt> TLogTransfer::readPlan(const TLogReadPlan& plan,
                                                        const QString& message, bool unread)
{
    FRegCount = 0;
    FRegTotal = plan.Registers();
    // After every segment: the status line, then the cancel flag; a cancel lets the request in
    // flight finish and ends the transfer at the next one.
    auto handler = [this, unread](TTransferProgress progress) {
        if (unread) {
            FRegCount += progress.Segment;
            Trace::Send(
                Format(QStringLiteral("FRegTotal: %d, FRegCount: %d"), FRegTotal, FRegCount));
            progress.Done = FRegCount;
            progress.Total = FRegTotal;
        }
        ShowTransferProgress(FCancelBox, progress, FStartTime);
        if (FCancelBox.Cancelled)
            FMaster.SafeAbort();
    };
    FCancelBox.ShowWait(QStringLiteral("Progress"), message, QString(), 0);
    TRzIntegerListExt block;
    try {
        THideOnExit hidden(&FCancelBox);
        TProgressHandlerScope progress(FMaster, handler);
        FStartTime = QDateTime::currentDateTime();
        for (const auto& read : plan.Reads)
            FMaster.ReadRegistersInSegments(FNode, read.Start, read.Count, block,
                                            FMaster.PresendDelay(), LogSegmentSize, false);
    } catch (const EModbusAbort&) {
        errorBeep();
        MsgWarning(AbortedMessage);
        throw;
    }
    if (block.Count() < 2 * plan.Registers()) {
        errorBeep();
        MsgError(ShortMessage);
        return std::nullopt;
    }
    return block;
}

void TLogTransfer::populate(TLogTable& table, const TLogRowSource& rows, const TLogReadPlan& plan,
                            const TRzIntegerListExt& block)
{
    FWaitBox.ShowWait(QStringLiteral("Populating data"));
    THideOnExit populating(&FWaitBox);
    auto newRows = rows.Rows(table, plan, block);
    if (rows.Prepare)
        rows.Prepare(table);
    table.ReplaceRows(std::move(newRows));
}

void TLogTransfer::DownloadWhole(const TLogRingRegisters& regs, TLogTable& table,
                                 const TLogRowSource& rows)
{
    const auto [head, tail] = ReadPointers(regs);
    const TLogReadPlan plan = WholeRingPlan(regs.Ring, head, tail);
    const auto block =
        readPlan(plan, QStringLiteral("Reading ") + readingWhat(regs.Ring), /*unread*/ false);
    if (block)
        populate(table, rows, plan, *block);
}

void TLogTransfer::DownloadUnread(const TLogRingRegisters& regs, TLogTable& table,
                                  const TLogRowSource& rows)
{
    const auto [head, tail] = ReadPointers(regs);
    if (head == tail) {
        MsgWarningFmt(QStringLiteral("There are no new %s records to read."), regs.Ring.Name);
        table.EmptyTable();
        return;
    }
    const TLogReadPlan plan = UnreadPlan(regs.Ring, head, tail);
    const auto block =
        readPlan(plan, QStringLiteral("Reading New ") + readingWhat(regs.Ring), /*unread*/ true);
    if (block)
        populate(table, rows, plan, *block);
}

void TLogTransfer::SetTail(const TLogRingRegisters& regs, int lastIndex)
{
    const int tail = TailAfterLastRead(regs.Ring, lastIndex);
    Trace::Send(Format(QStringLiteral("Set %s log tail: %d"), regs.Ring.Name, tail));
    TRzIntegerListExt word;
    AddWordBE(word, std::uint16_t(tail));
    if (!FMaster.PresetEEPROMRegisters_Blocking(FNode, regs.TailReg, 1, CommandRegister,
                                                EEPROMGuardWord, word))
        throw EModbusWriteVariable(Format(
            QStringLiteral("<TLogTransfer> Failure to write the %s log tail\rNode: %d, Addr: %d"),
            regs.Ring.Name, FNode, regs.TailReg));
}

TLogRowSource FlowLogRowSource(const TLogRing& ring, const TFlowRowFormat& format)
{
    CheckVolumeDecimals(format.VolumeDecimals);
    TLogRowSource source;
    source.Rows = [ring, format](const TLogTable& table, const TLogReadPlan& plan,
                                 const TRzIntegerListExt& block) {
        return FlowLogRows(table, plan, block, ring, format);
    };
    source.Prepare = [decimals = format.VolumeDecimals](TLogTable& table) {
        table.SetDisplayFormat(QStringLiteral("DATACONV_T1"), FlowDisplayFormat(decimals),
                               decimals);
    };
    return source;
}

TLogRowSource UserEventRowSource(const TLogRing& ring, TRegisterNameLookup registerName)
{
    TLogRowSource source;
    source.Rows = [ring, registerName = std::move(registerName)](const TLogTable& table,
                                                                 const TLogReadPlan& plan,
                                                                 const TRzIntegerListExt& block) {
        return UserEventRows(table, plan, block, ring, registerName);
    };
    return source;
}
