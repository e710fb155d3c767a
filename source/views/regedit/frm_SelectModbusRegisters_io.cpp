// The register map editor's handlers, forwarded to its session, and the session's host.
#include "frm_SelectModbusRegisters.h"

#include "Trace.h"
#include "pd_gridmodel.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

using TForm = Tfrmselectmodbusregisters;

void TForm::QueueRequest(TRegEditRequest request)
{
    FSession->QueueRequest(request);
}

void TForm::GetAllData_ByteAddr(bool Interactive)
{
    FSession->GetAllData(true, Interactive);
}

void TForm::GetAllData_WordAddr(bool Interactive)
{
    FSession->GetAllData(false, Interactive);
}

int TForm::GetMapData_ByteAddr(const QString& MapName, bool Interactive)
{
    return FSession->GetMapData(MapName, true, Interactive);
}

int TForm::GetMapData_WordAddr(const QString& MapName, bool Interactive)
{
    return FSession->GetMapData(MapName, false, Interactive);
}

void TForm::GetDatum_ByteAddr(bool Interactive)
{
    FSession->GetDatum(true, Interactive);
}

void TForm::GetDatum_WordAddr(bool Interactive)
{
    FSession->GetDatum(false, Interactive);
}

void TForm::SendAllData_ByteAddr(bool Interactive)
{
    Trace::Send(QStringLiteral("Byte addressing"));
    FSession->SendAllData(true, Interactive);
}

void TForm::SendAllData_WordAddr(bool Interactive)
{
    TRACE_METHOD("Tfrmselectmodbusregisters.SendAllData_WordAddr");
    FSession->SendAllData(false, Interactive);
}

void TForm::SendMapData_ByteAddr(const QString& MapName, bool Interactive)
{
    FSession->SendMapData(MapName, true, Interactive);
}

void TForm::SendMapData_WordAddr(const QString& MapName, bool Interactive)
{
    FSession->SendMapData(MapName, false, Interactive);
}

void TForm::SendDatum(const TSendDataPacket& packet, bool Interactive)
{
    FSession->SendDatum(packet, Interactive);
}

void TForm::LogReadingsToFile(const QString& Tag)
{
    FSession->LogReadingsToFile(Tag);
}

bool TForm::PostEdit(int regIndex, int column, const QString& typed)
{
    return FSession->PostEdit(regIndex, column, typed);
}

void TForm::Queued_GetAllData(TQueueArgument& Arg)
{
    FSession->Queued_GetAllData(Arg);
}

void TForm::Queued_SetAllData(TQueueArgument& Arg)
{
    FSession->Queued_SetAllData(Arg);
}

void TForm::Queued_GetDatum(TQueueArgument& Arg)
{
    FSession->Queued_GetDatum(Arg);
}

void TForm::Queued_SetDatum(TQueueArgument& Arg)
{
    FSession->Queued_SetDatum(Arg);
}

void TForm::Queued_ToggleAutoPolling(TQueueArgument& Arg)
{
    FSession->Queued_ToggleAutoPolling(Arg);
}

void TForm::Queued_AutoPoll(TQueueArgument& Arg)
{
    FSession->Queued_AutoPoll(Arg);
}

void TForm::Queued_SendDataPacket(TQueueArgument& Arg)
{
    FSession->Queued_SendDataPacket(Arg);
}

void TForm::Queued_CreateUserEvent(TQueueArgument& Arg)
{
    FSession->Queued_CreateUserEvent(Arg);
}

void TForm::Queued_CreateUserEventsByList(TQueueArgument& Arg)
{
    FSession->Queued_CreateUserEventsByList(Arg);
}

// ---- the session's host ---------------------------------------------------------------------

TRegEditOptions TForm::Options() const
{
    return {chkReverseByteOrder->isChecked(), chkAutoSetOnChange->isChecked(),
            actAutoLogging->isChecked(), actAutoPolling->isChecked(), spnPollingInterval->value()};
}

bool TForm::HasRows() const
{
    return FRange->rowCount() > 0;
}

std::vector<int> TForm::TopLevelRegIndexes() const
{
    std::vector<int> rows;
    if (GridKit().Grouped())
        return rows; // the "ALL" grid shows only group rows at its top level
    QAbstractItemModel* m = dbgSelectMain->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (const auto reg = RegIndexOf(m->index(r, 0)))
            rows.push_back(*reg);
    return rows;
}

void TForm::BeginBulk()
{
    FBulkRunning = true;
    SaveGridState();
    GridPanel()->setEnabled(false);
}

void TForm::EndBulk()
{
    GridPanel()->setEnabled(true);
    RestoreGridState();
    FBulkRunning = false;
}

void TForm::ShowStatus(const QString& text)
{
    SetStatusText(text);
}

void TForm::ShowLastReading(const QString& text)
{
    lblLastReading->setText(text);
}

void TForm::RowsChanged(std::optional<int> regIndex)
{
    if (regIndex)
        FModel->RowChanged(*regIndex);
    else
        FModel->AllRowsChanged();
}

void TForm::ReadingDone()
{
    UpdateRegisterCount();
}

void TForm::FocusGrid()
{
    GridKit().ActiveGrid()->setFocus();
}

void TForm::AutoLoggingOff()
{
    actAutoLogging->setChecked(false);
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
