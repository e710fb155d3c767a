// The register map editor's edits and data log, forwarded to its session, and the session's host.
#include "frm_SelectModbusRegisters.h"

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

void TForm::LogReadingsToFile(const QString& Tag)
{
    FSession->LogReadingsToFile(Tag);
}

// The column is kept so that EditAgain can reopen the editor on the same column after a queued
// write is refused.
bool TForm::PostEdit(int regIndex, int column, const QString& typed)
{
    FLastEditingFieldIndex = column;
    return FSession->PostEdit(regIndex, column, typed);
}

// ---- the session's host ---------------------------------------------------------------------

TRegEditOptions TForm::Options() const
{
    // The values are listed in the field order of TRegEditOptions: reverse byte order, auto-set on
    // change, auto logging, auto polling and polling interval.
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
    // Registers are listed in grid order; LogReadingsToFile writes its values in this order.
    for (int r = 0; r < m->rowCount(); ++r)
        if (const auto reg = RegIndexOf(m->index(r, 0)))
            rows.push_back(*reg);
    return rows;
}

void TForm::BeginBulk()
{
    // The flag is set before the controls are disabled, so tbcListSelectChange refuses tab
    // switches for the whole operation.
    FBulkRunning = true;
    SaveGridState();
    GridPanel()->setEnabled(false);
}

void TForm::EndBulk()
{
    GridPanel()->setEnabled(true);
    // The grid state is restored before the flag clears, so tab switches stay blocked until the
    // restore is finished.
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
    // With no register given, every row is refreshed, as after a full map write.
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

void TForm::EditAgain(int regIndex)
{
    // An edit the user has begun elsewhere meanwhile is theirs to finish.
    if (FOpenEditor)
        return;
    // The editor reopens on the column of the last post; an invalid cell (the register is no
    // longer shown) does nothing.
    const QModelIndex cell = GridCell(regIndex, FLastEditingFieldIndex);
    if (!cell.isValid())
        return;
    QAbstractItemView* grid = GridKit().ActiveGrid();
    grid->setCurrentIndex(cell);
    grid->setFocus();
    grid->edit(cell);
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
    // Emitting commitData and then closeEditor sends the typed text through the model's Post hook,
    // so a read or write that follows sees the value.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}
