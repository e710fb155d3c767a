#pragma once
// One log grid of the log pages (dbgDailyLogs, dbgHourlyLogs, dbgUserChanges): the log table's
// columns with the log pages' captions and hidden columns, rows in list order, every cell of a
// new record (NEW_RECORD True) in bold, and the flow column headed with the flow-volume caption
// (two header rows when it is longer than 22 characters). The grid lets go of its table while a
// download or marking changes it and shows it again afterwards. Its columns are as wide as their
// content within the grid's width (TColumnFitter), and the user can drag their borders.
#include "pd_logexport.h"

#include <QPointer>
#include <QTableView>
#include <functional>

class TColumnFitter;
class TGridTableModel;
class TLogTable;

class TLogGrid : public QTableView
{
    Q_OBJECT
  public:
    TLogGrid(TLogKind kind, const TLogTable& table, QWidget* parent = nullptr);

    TLogKind Kind() const { return FKind; }
    TGridTableModel* Model() const { return FModel; }
    // The column of a field, -1 when the grid has none.
    int ColumnOf(const QString& fieldName) const;

    void Detach();
    void Bind();
    // Rows whose NEW_RECORD is True.
    int NewRowCount() const;
    bool IsNewRow(int row) const;

    // Which flow column the flow grid shows: the rounded total (DATACONV_T1) or the one of six
    // decimals (DATACONV_T1_ACTUAL).
    void SetRoundedFlowShown(bool rounded);

    // The flow column's header (flow grids): the caption, and one or two header rows.
    void SetFlowCaption(const QString& caption);
    QString FlowCaption() const;
    int HeaderRowCount() const { return FHeaderRows; }

    // Sizes the columns to their content now (they follow by themselves on the next turn of the
    // event loop).
    void FitColumns();
    TColumnFitter* ColumnFitter() const { return FColumnFitter; }

    // The grid as an Excel sheet, the way the log export shows it: white, 8-point text for the
    // flow logs, the time stamp, date, time, run time in seconds and new flag shown, the run
    // time text hidden; the grid's look is restored afterwards whatever happens.
    void ExportToExcel(const QString& fileName, const QStringList& headerLines);

  private:
    void applyColumnVisibility();

    TLogKind FKind;
    QPointer<const TLogTable> FTable;
    int FNewRecordField; // looked up once: the grids ask for every row on each repaint
    TGridTableModel* FModel;
    TColumnFitter* FColumnFitter; // a child of the grid
    bool FDetached = false;
    int FHeaderRows = 1;
    bool FRoundedFlow = true;
};
