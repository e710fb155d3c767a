#pragma once
// The grid kit's adapter from a grid on screen (a QTableView, or a QTreeView over the grouping
// proxy) to the descriptions the exports and reports work from: the columns the user sees, in
// the order they stand, with their captions, widths and alignment; every row of the grid's model
// (rows scrolled away and rows of collapsed groups included; rows the filter hides left out).
#include "pd_dxGridExport.h"
#include "pd_gridsnapshot.h"

class QAbstractItemView;

TGridSnapshot SnapshotOfGrid(const QAbstractItemView* grid);
// The Excel writer's description of the grid, with the grid's fonts and cell colours.
TGridExportGrid GridToExportGrid(const QAbstractItemView* grid);

// The list views' exports of a whole grid; errors (naming the file and the reason) reach the
// caller as exceptions, and no half-written file is left.
void ExportGridToExcelFile(const QAbstractItemView* grid, const QString& fileName);
void ExportGridToTextFile(const QAbstractItemView* grid, const QString& fileName,
                          const TCsvLayout& layout = TCsvLayout::ListExport());
