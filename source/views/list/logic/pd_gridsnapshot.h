#pragma once
// What a grid shows, taken apart from its widgets: the exported columns in screen order and
// every row in the grid's order, group rows included. The grid adapter (pd_gridadapter.h) takes
// it from a table or grouped tree view; the text export, the Excel export and the report links
// all work from it, so they agree on columns, order and texts.
#include "pd_csvwriter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct TGridSnapshotColumn
{
    QString FieldName; // the model's field (its header's field-name role, else its caption)
    QString Caption;
    int Width = 64;         // pixels on screen
    int Alignment = 0x0001; // Qt::Alignment of the cells (left by default)
    int ModelColumn = -1;   // the column in the view's model
};

struct TGridSnapshotRow
{
    bool IsGroup = false;         // a group row: Text only
    QString Text;                 // a group row's caption, "03: Setup (12 Items)"
    std::vector<QVariant> Values; // per exported column: the field's value (null: empty)
    QStringList Texts;            // per exported column: the text the grid shows
    bool Bold = false;            // the grid draws the row in bold (a new record)
};

struct TGridSnapshot
{
    std::vector<TGridSnapshotColumn> Columns;
    std::vector<TGridSnapshotRow> Rows;
    bool Grouped = false;

    int RecordCount() const;
};

// The list views' text export of a grid: the captions line, then one record per data row;
// group rows are left out.
TCsvWriter GridSnapshotToCsv(const TGridSnapshot& grid, const TCsvLayout& layout);
