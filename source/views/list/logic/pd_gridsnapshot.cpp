/*
 * Counts the data rows of a snapshot and writes its text export: the column captions as the first
 * record, then the shown texts of each non-group row, in the grid's order.
 */
#include "pd_gridsnapshot.h"

#include <algorithm>

int TGridSnapshot::RecordCount() const
{
    return int(std::count_if(Rows.begin(), Rows.end(),
                             [](const TGridSnapshotRow& r) { return !r.IsGroup; }));
}

TCsvWriter GridSnapshotToCsv(const TGridSnapshot& grid, const TCsvLayout& layout)
{
    TCsvWriter writer(layout);
    QStringList captions;
    for (const TGridSnapshotColumn& c : grid.Columns)
        captions << c.Caption;
    writer.WriteRecord(captions);
    // Group rows are skipped, so a grouped grid exports the same records as an ungrouped one.
    for (const TGridSnapshotRow& row : grid.Rows)
        if (!row.IsGroup)
            writer.WriteRecord(row.Texts);
    return writer;
}
