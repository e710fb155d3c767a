/*
 * Builds a read-only table view over one log table. columnSpecs fixes each column's field,
 * caption, visibility and centring, and the constructor turns the specs into column definitions
 * whose value, text and font callbacks read the table row by row. The table's reset, append and
 * change signals drive the model unless the grid is detached; Detach and Bind switch the row count
 * to zero and back. Column visibility is always re-derived from the specs plus the rounded-flow
 * choice, which lets ExportToExcel change the look and put it back afterwards.
 */
#include "pd_loggrid.h"

#include "pd_columnfit.h"
#include "pd_dxGridExport.h"
#include "pd_gridadapter.h"
#include "pd_gridmodel.h"
#include "pd_logtables.h"

#include <QFont>
#include <QHeaderView>
#include <QStyle>

namespace {

struct TColumnSpec
{
    const char* Field;
    QString Caption;
    bool Shown;
    bool Centred;
};

// The grid colour of the log grids (the Excel export paints them white meanwhile).
const QColor kGridColor = QColor::fromRgb(0xEC, 0xE9, 0xD8); // 14215660 in BGR

// The list order is the column order, because applyColumnVisibility hides column i by spec i. Both
// flow columns start with the same caption, which SetFlowCaption later replaces.
std::vector<TColumnSpec> columnSpecs(TLogKind kind)
{
    if (kind == TLogKind::Events)
        return {{"LISTORDER", {}, false, false},
                {"RECORD_NO", "Rec", true, true},
                {"LOG_TIMESTAMP", "Timestamp", true, false},
                {"DATECODE", "Date", false, false},
                {"TIMECODE", "Time", false, false},
                {"CHANGE_TYPE", "Status", true, false},
                {"DATA_ADDRESS", "Address", true, false},
                {"REGISTER_NAME", "Register Name", true, false},
                {"DATA_OLDVALUE", "Old Value", true, false},
                {"DATA_NEWVALUE", "New Value", true, false},
                {"NEW_RECORD", "New", false, false}};
    const QString flow = QStringLiteral("Flow Total (M³)");
    return {{"LISTORDER", {}, false, false},
            {"RECORD_NO", "Rec", true, true},
            {"LOG_TIMESTAMP", "Timestamp", true, false},
            {"DATECODE", "Date", false, false},
            {"TIMECODE", "Time", false, false},
            {"DATACONV_T1", flow, true, false},
            {"DATACONV_T1_ACTUAL", flow, false, false},
            {"DATA_T1", {}, false, false},
            {"DATACONV_T1_RUNTIME",
             kind == TLogKind::Daily ? "Run Time (hh:mm:ss)" : "Run Time (mm:ss)", true, false},
            {"DATA_T1_RUNTIME", "Run Time (s)", false, false},
            {"SUPPLY_VOLTAGE", "Supply Voltage (V)", true, false},
            {"NEW_RECORD", "New", false, true}};
}

// The columns an Excel export shows (and the one it hides) besides the grid's own.
QStringList excelShown(TLogKind kind)
{
    if (kind == TLogKind::Events)
        return {"LOG_TIMESTAMP", "DATECODE", "TIMECODE", "NEW_RECORD"};
    return {"LOG_TIMESTAMP", "DATECODE", "TIMECODE", "DATA_T1_RUNTIME", "NEW_RECORD"};
}

} // namespace

TLogGrid::TLogGrid(TLogKind kind, const TLogTable& table, QWidget* parent)
    : QTableView(parent), FKind(kind), FTable(&table),
      FNewRecordField(table.FieldIndex(QStringLiteral("NEW_RECORD")))
{
    std::vector<TGridColumnDef> columns;
    for (const TColumnSpec& spec : columnSpecs(kind)) {
        // f is -1 when the table lacks the field, and that column then shows empty values and
        // text.
        const int f = table.FieldIndex(QLatin1String(spec.Field));
        TGridColumnDef c;
        c.FieldName = QLatin1String(spec.Field);
        c.Caption = spec.Caption;
        // The callbacks hold a guarded pointer, so cells read empty once the table is deleted.
        const QPointer<const TLogTable> t(&table);
        c.Value = [t, f](int row) { return t && f >= 0 ? t->Value(row, f) : QVariant(); };
        c.Text = [t, f](int row) { return t && f >= 0 ? t->DisplayText(row, f) : QString(); };
        // Answers only the font role, making every cell of a new record bold; other roles get no
        // value from here.
        c.Style = [this](int row, int role) -> QVariant {
            if (role != Qt::FontRole)
                return {};
            QFont font = this->font();
            font.setBold(IsNewRow(row));
            return font;
        };
        // Centred specs win; otherwise float and integer fields align right and text fields keep
        // the default alignment.
        if (spec.Centred)
            c.Alignment = Qt::AlignCenter;
        else if (f >= 0 && (table.Fields()[std::size_t(f)].Type == TLogFieldType::Float ||
                            table.Fields()[std::size_t(f)].Type == TLogFieldType::Integer))
            c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns.push_back(std::move(c));
    }
    // A detached grid reports zero rows, which is how Detach empties the view without touching the
    // table.
    FModel =
        new TGridTableModel([this] { return FDetached || !FTable ? 0 : FTable->RecordCount(); },
                            std::move(columns), this);
    setModel(FModel);
    // While detached the table's signals are ignored, and Bind's full reload then catches up with
    // whatever changed.
    connect(&table, &TLogTable::ContentReset, this, [this] {
        if (!FDetached)
            FModel->Reload();
    });
    connect(&table, &TLogTable::RowsAppended, this, [this](int first, int last) {
        if (!FDetached)
            FModel->RowsAppended(first, last);
    });
    connect(&table, &TLogTable::ValueChanged, this, [this](int row, int) {
        if (!FDetached)
            FModel->RowChanged(row);
    });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    // Columns as wide as their content within the grid's width: whole time stamps and names.
    FColumnFitter = new TColumnFitter(this);
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | Qt::TextWordWrap));
    QPalette p = palette();
    p.setColor(QPalette::Base, kGridColor);
    setPalette(p);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    applyColumnVisibility();
}

int TLogGrid::ColumnOf(const QString& fieldName) const
{
    return FModel->ColumnOf(fieldName);
}

void TLogGrid::applyColumnVisibility()
{
    const auto specs = columnSpecs(FKind);
    for (int i = 0; i < int(specs.size()); ++i)
        setColumnHidden(i, !specs[std::size_t(i)].Shown);
    if (FKind != TLogKind::Events) {
        // Overrides the specs for the flow columns: exactly one of the rounded and the six-decimal
        // column shows, chosen by FRoundedFlow.
        setColumnHidden(ColumnOf(QStringLiteral("DATACONV_T1")), !FRoundedFlow);
        setColumnHidden(ColumnOf(QStringLiteral("DATACONV_T1_ACTUAL")), FRoundedFlow);
    }
}

void TLogGrid::SetRoundedFlowShown(bool rounded)
{
    FRoundedFlow = rounded;
    applyColumnVisibility();
}

void TLogGrid::Detach()
{
    FDetached = true;
    FModel->Reload();
}

void TLogGrid::Bind()
{
    // Updates stay off during the reload so that the grid repaints once with the new rows.
    setUpdatesEnabled(false);
    FDetached = false;
    FModel->Reload();
    setUpdatesEnabled(true);
}

bool TLogGrid::IsNewRow(int row) const
{
    // The row bound guards against a model row the table no longer has, and the detached check
    // keeps rows from turning bold while the table is being changed.
    return FTable && !FDetached && FNewRecordField >= 0 && row < FTable->RecordCount() &&
           FTable->Value(row, FNewRecordField).toBool();
}

int TLogGrid::NewRowCount() const
{
    int n = 0;
    // Counts over the model's rows, so a detached grid reports zero new rows.
    for (int row = 0; row < FModel->rowCount(); ++row)
        n += IsNewRow(row) ? 1 : 0;
    return n;
}

void TLogGrid::SetFlowCaption(const QString& caption)
{
    if (FKind == TLogKind::Events)
        return;
    for (const char* field : {"DATACONV_T1", "DATACONV_T1_ACTUAL"})
        FModel->SetCaption(ColumnOf(QLatin1String(field)), caption);
    // A caption of 23 or more characters takes two header rows, e.g. "Flow Volume (x1000 Std m³)",
    // which has 26.
    FHeaderRows = caption.size() > 22 ? 2 : 1;
    // Room for the rows of a caption in bold, as the header paints a caption over selected cells.
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // The rows times the bold line spacing plus the style's margin above and below; the fitter
    // gets the same row count so that the widths allow for the wrapped caption.
    horizontalHeader()->setMinimumHeight(FHeaderRows * QFontMetrics(bold).lineSpacing() +
                                         2 * margin);
    FColumnFitter->SetHeaderLines(FHeaderRows);
}

void TLogGrid::FitColumns()
{
    FColumnFitter->Fit();
}

QString TLogGrid::FlowCaption() const
{
    const int c = ColumnOf(QStringLiteral("DATACONV_T1"));
    // Reads the rounded column's caption, which SetFlowCaption keeps equal to the six-decimal one;
    // event grids return an empty text.
    return c < 0 ? QString() : FModel->Column(c).Caption;
}

void TLogGrid::ExportToExcel(const QString& fileName, const QStringList& headerLines)
{
    const QPalette palette0 = palette();
    const QFont font0 = font();
    // The destructor runs both on return and when the export throws, re-deriving the column
    // visibility from the specs and restoring the saved palette and font.
    struct TRestore
    {
        TLogGrid& g;
        QPalette palette;
        QFont font;
        ~TRestore()
        {
            g.applyColumnVisibility();
            g.setPalette(palette);
            g.setFont(font);
        }
    } restore{*this, palette0, font0};
    QPalette white = palette0;
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    if (FKind != TLogKind::Events) {
        QFont small = font0;
        small.setPointSize(8);
        setFont(small);
        // The run time as text is hidden only for the export, and the loop below shows the run
        // time in seconds, the date, the time and the new flag.
        setColumnHidden(ColumnOf(QStringLiteral("DATACONV_T1_RUNTIME")), true);
    }
    for (const QString& field : excelShown(FKind))
        setColumnHidden(ColumnOf(field), false);
    // The sheet's columns take the widths of the columns as the export shows them.
    FitColumns();
    // The snapshot is taken after the column changes and the fit, so the sheet carries the
    // export's layout rather than the one on screen.
    TGridExportGrid grid = GridToExportGrid(this);
    grid.Colors.Grid = Qt::white;
    TGridExportColumnColors colors;
    colors.fill(QColor()); // clNone
    ExportGridToExcel(grid, fileName, true, headerLines, colors);
}
