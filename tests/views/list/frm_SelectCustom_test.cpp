/*
 * Exercises the base list form through a small subclass whose two text columns read from a vector
 * of rows. The fixture gives each test a fixture-owned app info under a temporary directory,
 * collects application exceptions as error texts instead of showing them, and scripts dialog
 * answers through the scripted UI scope. Calls follow a fixed order: construction, FormCreate, the
 * test, then FormDestroy before the view is released, and finally the old exception handler and a
 * null global AppInfo are restored. Tests change rows, Reload the model so the grid sees them,
 * trigger actions, then check boxes, prompts, written files and grid state.
 */
#include "Guarded.h"
#include "ReaderTools.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "frm_SelectCustom.h"
#include "pd_gridmodel.h"

#include <QAction>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The caption set here becomes the prefix of the grid layout section, "Test List_Grid".
class TTestList : public TfrmSelectCustom
{
  public:
    std::vector<QStringList> rows;
    TGridTableModel* model;
    TTestList()
    {
        std::vector<TGridColumnDef> cols(2);
        // Cells index rows only when the grid asks for data, so every row needs at least two
        // entries.
        cols[0] = {"Name", "Name", [this](int r) { return QVariant(rows[r][0]); }};
        cols[1] = {"Note", "Note", [this](int r) { return QVariant(rows[r][1]); }};
        // The row count is read live from rows, but the grid only notices a change after
        // model->Reload().
        model = new TGridTableModel([this] { return int(rows.size()); }, cols, this);
        setWindowTitle("Test List");
        auto* l = new QVBoxLayout(this);
        l->addWidget(GridPanel());
        GridPanel()->show();
        // The grid panel is laid out and shown before the model is bound.
        BindList(model);
    }
};

class SelectCustom : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> appInfo;
    std::vector<QString> errors;
    TApplicationExceptionHandler previous;
    std::unique_ptr<TTestList> view;

    void SetUp() override
    {
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        // The global points at the fixture-owned object and is cleared in TearDown, before appInfo
        // itself is destroyed.
        AppInfo = appInfo.get();
        // The old handler is kept so TearDown can reinstate it; errors are recorded here instead
        // of being shown.
        previous = SetApplicationExceptionHandler(
            [this](const std::exception& e) { errors.push_back(ApplicationErrorText(e)); });
        view = std::make_unique<TTestList>();
        view->FormCreate();
    }
    void TearDown() override
    {
        view->FormDestroy();
        view.reset();
        SetApplicationExceptionHandler(previous);
        AppInfo = nullptr;
    }
};

} // namespace

TEST_F(SelectCustom, CaptionLayoutSectionAndEmptyListActions)
{
    TfrmSelectCustom plain;
    EXPECT_EQ(plain.windowTitle(), "<Select Custom Base Class>");
    EXPECT_EQ(view->GridLayoutSection(), "Test List_Grid");
    EXPECT_EQ(view->GridLayoutFile(), appInfo->ConfigFileName());
    // Empty list: the item actions are off, the list actions on; Enter does nothing.
    EXPECT_FALSE(view->actPrintItem->isEnabled());
    EXPECT_FALSE(view->actPreviewItem->isEnabled());
    EXPECT_TRUE(view->actPrintList->isEnabled());
    EXPECT_TRUE(view->actPreviewList->isEnabled());
    // With no rows there is nothing selected, so Enter opens no box.
    view->OpenSelectedItem();
    EXPECT_TRUE(ui->boxes.empty());

    view->rows = {{"a", "b"}};
    view->model->Reload();
    // Reloading alone does not re-enable the item actions; UpdateActions must run afterwards.
    view->UpdateActions();
    ASSERT_TRUE(view->actPrintItem->isEnabled());
    view->actPrintItem->trigger();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "[Print Item]\rThis feature is temporarily "
                                         "unavailable.\rPlease check in a newer program build.");
    EXPECT_TRUE(errors.empty()); // ended silently
    view->actFileLogin->trigger();
    EXPECT_EQ(ui->boxes.back().request.text, "Login");
}

TEST_F(SelectCustom, ExportsAskInTheDataFolderAndAddTheExtension)
{
    view->rows = {{"Well \"7\"", "x,y"}, {"b", ""}};
    view->model->Reload();
    // Answers are consumed in order: the first cancels, then the bare names are given without
    // extensions.
    ui->inputs = {std::nullopt, QString("list"), QString("sheet")};
    view->actExportGrdToText->trigger(); // cancelled: nothing
    view->actExportGrdToText->trigger();
    view->actExportGrdToExcel->trigger();
    ASSERT_EQ(ui->prompts.size(), 3u);
    EXPECT_EQ(ui->prompts[1].caption, "Export to Text");
    EXPECT_EQ(ui->prompts[1].folder, appInfo->DataDir);
    EXPECT_EQ(ui->prompts[2].caption, "Export to Excel");
    EXPECT_EQ(ui->prompts[2].filter, "Excel Files (*.xls)");
    EXPECT_TRUE(errors.empty());
    QFile text(appInfo->DataDir + "list.txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Header from the column captions, every field quoted, embedded quotes doubled, CRLF line
    // ends.
    EXPECT_EQ(text.readAll(),
              QByteArray("\"Name\",\"Note\"\r\n\"Well \"\"7\"\"\",\"x,y\"\r\n\"b\",\"\"\r\n"));
    EXPECT_TRUE(QFile::exists(appInfo->DataDir + "sheet.xls"));
    EXPECT_FALSE(view->dlgWaitBox->IsShown());
}

TEST_F(SelectCustom, FailedExportIsReportedAfterTheWaitBoxIsGone)
{
    view->rows = {{"a", "b"}};
    view->model->Reload();
    // The folder does not exist, so the write fails and its error must name the path.
    ui->inputs = {path("no/such/folder/list.txt")};
    view->actExportGrdToText->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("no/such/folder/list.txt")) << errors[0].toStdString();
    EXPECT_FALSE(view->dlgWaitBox->IsShown());
    EXPECT_FALSE(QFile::exists(path("no/such/folder/list.txt")));
}

TEST_F(SelectCustom, PreviewListTitlesTheReportWithTheCaption)
{
    view->rows = {{"first", "1"}, {"second", "2"}};
    view->model->Reload();
    QString pdf = path("preview.pdf");
    // The preview window is replaced by one that saves the report as PDF, then unregistered right
    // after use.
    RegisterPreviewWindowClass([&](TReportLink& link, QWidget*) { link.SaveToFile(pdf); });
    view->actPreviewList->trigger();
    UnregisterPreviewWindowClass();
    EXPECT_TRUE(view->dxcpSelectlnkSelectList.PageFooter);
    EXPECT_TRUE(view->dxcpSelectlnkSelectList.ShrinkToPageWidth);
    const auto text = PdfText(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains("Test List"));
    EXPECT_TRUE(text->contains("second"));
    EXPECT_TRUE(text->contains("Page 1 of 1"));
}

TEST_F(SelectCustom, FilteringGroupingAndFieldChooserActions)
{
    view->rows = {{"a", "1"}, {"b", "2"}};
    view->model->Reload();
    view->actFiltering->trigger();
    EXPECT_TRUE(view->GridKit().Filtering());
    // An uppercase "B" still keeps row "b", so the filter ignores case.
    view->GridKit().FilterRow()->Field(0)->setText("B");
    EXPECT_EQ(view->dbgSelectMain->model()->rowCount(), 1);
    view->actGrouping->trigger();
    EXPECT_TRUE(view->GridKit().GroupPanelVisible());
    // Grouping by a column switches the view to the tree grid.
    view->GridKit().SetGroupColumn(1);
    EXPECT_TRUE(view->TreeFormShown());
    EXPECT_EQ(view->ActiveGrid(), view->dbgSelectMainTree);
    view->actFieldChooser->trigger();
    EXPECT_NE(view->GridKit().FieldChooser(), nullptr);
}
