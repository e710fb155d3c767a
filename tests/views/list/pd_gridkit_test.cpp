/*
 * Exercises a grid kit that shows one source model either as a flat table or as a grouped tree,
 * together with its filter row, field chooser, snapshot, export and report helpers. The fixture
 * builds a four-column TGridTableModel whose getters read the shared rows vector by index. A test
 * can therefore edit rows and then call RowChanged or Reload to make the views follow. Each test
 * drives the kit through its public calls and reads the result back from the views, the proxy
 * models, or files written to the temporary folder and decoded by outside readers. The last test
 * checks a model that follows a log table instead of the vector.
 */
#include "ModalScript.h"
#include "ReaderTools.h"
#include "TempDir.h"
#include "pd_fieldchooser.h"
#include "pd_gridadapter.h"
#include "pd_gridkit.h"
#include "pd_gridmodel.h"
#include "pd_gridreport.h"
#include "pd_logtables.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One source row. Value is empty for a register that was never read, and the export test expects
// that to come out as an empty cell, not 0.
struct TRow
{
    QString Map;
    int Address;
    QString Name;
    std::optional<double> Value;
};

class GridKit : public TTempDirTest
{
  protected:
    // Rows 0 and 2 share the group "01: Setup", so grouping by column 0 gives two groups of 2 and
    // 1 items. Row 1's name holds a comma and quotes, to check quoting in the text export.
    std::vector<TRow> rows{{"01: Setup", 100, "Alpha", 1.5},
                           {"02: Live", 200, "Beta, \"B\"", std::nullopt},
                           {"01: Setup", 102, "Gamma", 3}};
    QWidget window;
    // Both views are children of window, so window deletes them; the kit only switches which of
    // the two is visible.
    QTableView* table = new QTableView(&window);
    QTreeView* tree = new QTreeView(&window);
    TGridKit kit{table, tree};
    // Set in SetUp; the model is parented to window, so the fixture never deletes it itself.
    TGridTableModel* model = nullptr;

    void SetUp() override
    {
        // Each column is a field name, a caption and a getter that reads rows at call time, so
        // later edits to rows show once the model is told of them.
        std::vector<TGridColumnDef> cols(4);
        cols[0] = {"Map", "Map", [this](int r) { return QVariant(rows[r].Map); }};
        cols[1] = {"Address", "Address", [this](int r) { return QVariant(rows[r].Address); }};
        cols[1].Alignment = Qt::AlignRight | Qt::AlignVCenter;
        cols[2] = {"VarName", "Register Name", [this](int r) { return QVariant(rows[r].Name); }};
        // A value that was never read gives an invalid QVariant, not 0.
        cols[3] = {"DataValue", "Data Value",
                   [this](int r) { return rows[r].Value ? QVariant(*rows[r].Value) : QVariant(); }};
        // Only row 0 answers the font role, with a bold font. Every other row or role returns an
        // empty QVariant so the default look applies. The field chooser test relies on this for
        // its bold snapshot row.
        cols[2].Style = [](int r, int role) -> QVariant {
            if (role != Qt::FontRole || r != 0)
                return {};
            QFont f;
            f.setBold(true);
            return f;
        };
        // The row count is a callback too, so pushing rows and calling Reload is enough for the
        // model to grow.
        model = new TGridTableModel([this] { return int(rows.size()); }, cols, &window);
        kit.SetSourceModel(model);
        window.resize(600, 300);
        // The panel is shown so that the isVisibleTo checks on the two views can tell which one
        // the kit shows.
        kit.Panel()->show();
    }
};

} // namespace

// Each filter field keeps rows whose column contains its text, ignoring case, and the fields
// combine. "ALP" matches only Alpha, "a" matches all three names, and adding "setup" on Map leaves
// rows 0 and 2.
TEST_F(GridKit, FilterKeepsRowsContainingTheTextWithoutRegardToCase)
{
    kit.SetFiltering(true);
    EXPECT_TRUE(kit.FilterRow()->isVisibleTo(&window));
    kit.FilterRow()->Field(2)->setText("ALP");
    EXPECT_EQ(table->model()->rowCount(), 1);
    kit.FilterRow()->Field(2)->setText("a");
    EXPECT_EQ(table->model()->rowCount(), 3);
    kit.FilterRow()->Field(0)->setText("setup");
    EXPECT_EQ(table->model()->rowCount(), 2);
    // Switched off, every row is back; the texts wait for the next time.
    kit.SetFiltering(false);
    EXPECT_EQ(table->model()->rowCount(), 3);
    // Switching filtering back on reapplies the kept texts, giving the two Setup rows again.
    kit.SetFiltering(true);
    EXPECT_EQ(table->model()->rowCount(), 2);
}

TEST_F(GridKit, GroupingShowsTreeWithItemCounts)
{
    // Grouping by column 0 swaps the flat table for the tree, and each group caption carries its
    // item count.
    kit.SetGroupColumn(0);
    EXPECT_TRUE(tree->isVisibleTo(&window));
    EXPECT_FALSE(table->isVisibleTo(&window));
    TGroupingProxy* g = kit.GroupingProxy();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->index(0, 0).data().toString(), "01: Setup (2 Items)");
    EXPECT_EQ(g->index(1, 0).data().toString(), "02: Live (1 Items)");
    // Gamma is the second child of the first group, read in column 2.
    EXPECT_EQ(g->index(1, 2, g->index(0, 0)).data().toString(), "Gamma");
    // A row that changes its group moves.
    rows[2].Map = "02: Live";
    // The proxy regroups only once RowChanged is called after the edit, which moves Gamma under
    // "02: Live".
    model->RowChanged(2);
    EXPECT_EQ(g->index(1, 0).data().toString(), "02: Live (2 Items)");
    // Source rows and grid rows map both ways.
    const QModelIndex beta = kit.FromSource(model->index(1, 2));
    EXPECT_EQ(beta.data().toString(), "Beta, \"B\"");
    EXPECT_EQ(kit.ToSource(beta).row(), 1);
    // A negative column turns grouping off and brings the flat table back.
    kit.SetGroupColumn(-1);
    EXPECT_TRUE(table->isVisibleTo(&window));
}

TEST_F(GridKit, FieldChooserHidesAndShowsColumns)
{
    // The chooser lists one entry per source column. Unchecking entry 1 hides column 1, Address,
    // in the table header.
    TFieldChooser* chooser = kit.ShowFieldChooser();
    ASSERT_EQ(chooser->List()->count(), 4);
    chooser->List()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(table->horizontalHeader()->isSectionHidden(1));
    // The snapshot holds visible columns only, so with Address hidden, Register Name moves to
    // index 1.
    TGridSnapshot s = SnapshotOfGrid(table);
    ASSERT_EQ(s.Columns.size(), 3u);
    EXPECT_TRUE(s.Rows[0].Bold); // a row the grid shows in bold prints in bold
    EXPECT_FALSE(s.Rows[1].Bold);
    EXPECT_EQ(s.Columns[1].Caption, "Register Name");
    chooser->List()->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(table->horizontalHeader()->isSectionHidden(1));
}

TEST_F(GridKit, GroupedGridExportsToExcelAndText)
{
    // Map is hidden before grouping, so the export columns start at Address.
    table->horizontalHeader()->setSectionHidden(0, true);
    kit.SetGroupColumn(0);
    tree->collapse(kit.GroupingProxy()->index(1, 0)); // collapsed groups are exported too
    const TGridExportGrid g = GridToExportGrid(tree);
    EXPECT_EQ(g.GroupLevelCount, 1);
    // The test expects five nodes, which the two group rows and three data rows account for; the
    // first is a group with children.
    ASSERT_EQ(g.Nodes.size(), 5u);
    EXPECT_TRUE(g.Nodes[0].HasChildren);
    // With Map left out, column 0 is Address (integer) and column 2 is Data Value (float).
    EXPECT_EQ(g.Columns[0].FieldType, gftInteger);
    EXPECT_EQ(g.Columns[2].FieldType, gftFloat);

    ExportGridToExcelFile(tree, path("grid.xls"));
    const auto sheet = ReadXlsRows(path("grid.xls"));
    // Reading the .xls file needs python3-xlrd; without it the test is skipped rather than failed.
    if (!sheet)
        GTEST_SKIP() << "python3-xlrd is not installed";
    const QString dump = QString::fromUtf8(QJsonDocument(*sheet).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(dump.contains("01: Setup (2 Items)")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("\"Register Name\"")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("1.5")) << dump.toStdString();
    // The value never read stays an empty cell, not 0.
    EXPECT_TRUE(dump.contains("[null,200,\"Beta, \\\"B\\\"\",\"\"]")) << dump.toStdString();

    ExportGridToTextFile(tree, path("grid.txt"));
    const auto csv = ReadCsvRows(path("grid.txt"));
    ASSERT_TRUE(csv);
    // The text export holds a header line and the three data rows, with no group captions, and it
    // quotes every field.
    ASSERT_EQ(csv->size(), 4);
    EXPECT_EQ((*csv)[0].toArray().at(1).toString(), "Register Name");
    EXPECT_EQ((*csv)[3].toArray().at(1).toString(), "Beta, \"B\"");
    EXPECT_TRUE(
        readFile("grid.txt").startsWith("\"Address\",\"Register Name\",\"Data Value\"\r\n"));
}

TEST_F(GridKit, ReportLinksSavePdfWithTitle)
{
    // 150 extra rows make the report run over several pages; the test accepts either 3 or 4,
    // depending on the layout.
    for (int i = 0; i < 150; ++i)
        rows.push_back({"03: Many", 1000 + i, QString("Reg %1").arg(i), i * 1.0});
    // Reload makes the model take the new size from its row-count callback.
    model->Reload();
    TGridReportLink link;
    link.SetGrid(table);
    link.ReportTitle = "Modbus Registers - All Register Maps";
    link.PageFooter = true;
    link.ShrinkToPageWidth = true;
    link.SaveToFile(path("grid.pdf"));
    const auto text = PdfText(path("grid.pdf"));
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains("Modbus Registers - All Register Maps"));
    EXPECT_TRUE(text->contains("Reg 149"));
    EXPECT_TRUE(text->contains("Page 1 of 3") || text->contains("Page 1 of 4"))
        << text->toStdString();
    // The report title appears once in the whole text, so it prints on the first page only.
    EXPECT_EQ(text->count("Modbus Registers - All Register Maps"), 1); // first page only

    TChartReportLink chart;
    // A chart report is landscape by default.
    EXPECT_EQ(chart.PageLayout.orientation(), QPageLayout::Landscape);
    // Any widget can serve as the chart; here the whole window is printed.
    chart.Chart = &window;
    chart.ReportTitle = "Daily Trend";
    chart.SaveToFile(path("chart.pdf"));
    EXPECT_TRUE(PdfText(path("chart.pdf"))->contains("Daily Trend"));
}

// The log-table model stays bound to its table: an appended row shows up without a reload.
// ColumnOf finds a column by its lower-case field name, while FieldNameRole gives the stored
// upper-case name.
TEST(GridModel, FollowsALogTable)
{
    TLogTable table("Events", UserEventFields());
    TGridTableModel* model = NewLogTableModel(table);
    // The unique_ptr takes ownership, so the model is deleted at the end of the test.
    std::unique_ptr<QObject> owner(model);
    EXPECT_EQ(model->rowCount(), 0);
    TLogRow row = table.NewRow();
    table.Put(row, "REGISTER_NAME", "Well Name");
    table.Append(row);
    ASSERT_EQ(model->rowCount(), 1);
    const int col = model->ColumnOf("register_name");
    ASSERT_GE(col, 0);
    EXPECT_EQ(model->index(0, col).data().toString(), "Well Name");
    EXPECT_EQ(model->headerData(col, Qt::Horizontal, TGridTableModel::FieldNameRole).toString(),
              "REGISTER_NAME");
}
