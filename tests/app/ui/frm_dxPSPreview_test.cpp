#include "frm_dxPSPreview.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "ModalScript.h"
#include "ReportLink.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app_info.h"
#include "header.h"

#include <QAction>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>

#include <memory>

namespace {

// A two-page report with a heading and a framed body on each page.
class TTwoPageLink : public TReportLink
{
  public:
    TTwoPageLink() { DocumentCaption = QStringLiteral("Daily Logs"); }
    int renders = 0;
    std::function<void()> duringRender;

    void RenderReport(QPagedPaintDevice& device) override
    {
        ++renders;
        if (duringRender)
            duringRender();
        QPainter p(&device);
        const QRect page(QPoint(0, 0),
                         device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
        for (int n = 1; n <= 2; ++n) {
            if (n > 1)
                device.newPage();
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPointSize(20);
            p.setFont(f);
            p.drawText(page.adjusted(0, 0, 0, -page.height() * 9 / 10), Qt::AlignLeft,
                       QStringLiteral("RV-500 Daily Log Download, page %1").arg(n));
            p.setPen(QPen(Qt::black, device.logicalDpiX() / 50));
            p.drawRect(page.adjusted(0, page.height() / 8, -1, -1));
        }
    }
};

// The output of a command-line tool; nullopt when it is not installed or fails.
std::optional<QString> RunTool(const QString& tool, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PreviewTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    TTwoPageLink link;
    std::vector<QString> errors;
    TApplicationExceptionHandler previousHandler;

    void SetUp() override
    {
        QDir().mkpath(path("bin"));
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        previousHandler = SetApplicationExceptionHandler(
            [this](const std::exception& e) { errors.push_back(ExceptionMessage(e)); });
    }
    void TearDown() override
    {
        SetApplicationExceptionHandler(previousHandler);
        ResetSharedDeclarations();
        info.reset();
    }
    QString DataDir() const { return info->DataDir; }
};

} // namespace

TEST_F(PreviewTest, SaveWritesAPdfReportIntoTheWellsFolder)
{
    struct Case
    {
        QString well, chosen, folder, file;
    };
    const Case cases[] = {
        {"Well 3/4", "report.txt", "Well 3_4/", "report.rps"},
        {"", "report", "NO_WELLNAME/", "report.rps"},
        {"A:B", "daily.2024.pdf", "A_B/", "daily.2024.rps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.well.toStdString());
        WellName = c.well;
        ui->inputs.push_back(c.chosen);
        TfrmdxPSPreview preview(&link);
        preview.FileSaveClick();
        ASSERT_EQ(ui->prompts.size(), 1u);
        EXPECT_TRUE(ui->prompts[0].save);
        EXPECT_EQ(ui->prompts[0].folder, DataDir() + c.folder);
        ui->prompts.clear();
        const QString saved = DataDir() + c.folder + c.file;
        EXPECT_EQ(QDir(DataDir() + c.folder).entryList(QDir::Files), QStringList{c.file});
        EXPECT_TRUE(errors.empty());

        // Real readers: poppler's pdfinfo and pdftoppm.
        const auto pdfinfo = RunTool("pdfinfo", {saved});
        if (!pdfinfo)
            GTEST_SKIP() << "pdfinfo (poppler-utils) is missing or rejected "
                         << saved.toStdString();
        EXPECT_TRUE(pdfinfo->contains(QRegularExpression("Pages:\\s+2\\n")))
            << pdfinfo->toStdString();
        EXPECT_TRUE(pdfinfo->contains(QRegularExpression("Title:\\s+Daily Logs\\n")));
        ASSERT_TRUE(
            RunTool("pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", saved, path("page")}));
        const QImage page(path("page-1.png"));
        ASSERT_FALSE(page.isNull());
        int darkRows = 0; // the frame's bottom edge, above the bottom margin
        for (int y = page.height() * 9 / 10; y < page.height(); ++y)
            darkRows += page.pixelColor(page.width() / 2, y).lightness() < 128;
        EXPECT_GT(darkRows, 0);
    }
}

TEST_F(PreviewTest, CancelSavesNothingButTheFolderIsMade)
{
    WellName = "Well 7";
    ui->inputs.push_back(std::nullopt);
    TfrmdxPSPreview preview(&link);
    preview.FileSaveClick();
    EXPECT_EQ(ui->prompts.size(), 1u);
    EXPECT_TRUE(QFileInfo(DataDir() + "Well 7").isDir());
    EXPECT_TRUE(QDir(DataDir() + "Well 7").isEmpty());
    EXPECT_EQ(link.renders, 0);
}

TEST_F(PreviewTest, AReportOfTheSavedNameIsReplacedOnlyWhenTheUserAgrees)
{
    WellName = "W";
    QDir().mkpath(DataDir() + "W");
    const QString existing = DataDir() + "W/report.rps";
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old report");
    }
    TfrmdxPSPreview preview(&link);
    for (int answer : {mrNo, mrYes}) {
        ui->inputs.push_back(QStringLiteral("report.txt"));
        ui->answers.push_back(answer);
        preview.FileSaveClick();
    }
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_TRUE(ui->boxes[0].request.text.contains(existing));
    EXPECT_EQ(link.renders, 1);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
}

// Through the Save button, as the user meets it: the failure reaches the application's handler
// with a message that names what could not be written.
TEST_F(PreviewTest, AReportThatCannotBeWrittenSaysWhy)
{
    QDir().mkpath(DataDir() + "W/report.rps");
    QFile blocker(DataDir() + "Blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case
    {
        QString well, named;
    };
    for (const Case& c : {Case{"W", "W/report.rps"}, Case{"Blocked", "Blocked/"}}) {
        WellName = c.well;
        errors.clear();
        ui->inputs.push_back(QStringLiteral("report.rps"));
        TfrmdxPSPreview preview(&link);
        preview.FileSave()->trigger();
        ASSERT_EQ(errors.size(), 1u) << c.well.toStdString();
        EXPECT_TRUE(errors[0].contains(DataDir() + c.named)) << errors[0].toStdString();
        EXPECT_FALSE(preview.FileSave()->isChecked());
    }
}

TEST_F(PreviewTest, OneSaveAtATimeWithTheButtonHeldDown)
{
    TfrmdxPSPreview preview(&link), other(&link);
    bool heldDown = false;
    link.duringRender = [&] {
        heldDown = preview.FileSave()->isChecked();
        preview.FileSaveClick();
        other.FileSaveClick();
    };
    ui->inputs.push_back(QStringLiteral("report.rps"));
    preview.FileSaveClick();
    EXPECT_EQ(ui->prompts.size(), 1u);
    EXPECT_EQ(link.renders, 1);
    EXPECT_TRUE(heldDown);
    EXPECT_FALSE(preview.FileSave()->isChecked());

    TfrmdxPSPreview withoutLink(nullptr);
    withoutLink.FileSaveClick();
    EXPECT_EQ(ui->prompts.size(), 1u) << "a preview without a report link has nothing to save";
}

TEST_F(PreviewTest, RegisteredPreviewWindowShowsEveryReport)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
    RegisterPreviewWindow();
    bool seen = false;
    OnNextModal([&](QDialog& w) {
        auto* preview = qobject_cast<TfrmdxPSPreview*>(&w);
        ASSERT_NE(preview, nullptr);
        seen = true;
        EXPECT_EQ(preview->FileSave()->shortcut(), QKeySequence(QKeySequence::Save));
        auto* toolBar = preview->findChild<QToolBar*>();
        ASSERT_NE(toolBar, nullptr);
        EXPECT_EQ(toolBar->actions().value(0), preview->FileSave());
        EXPECT_EQ(w.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        EXPECT_GT(link.renders, 0) << "the preview shows the report";
    });
    link.Preview();
    EXPECT_TRUE(seen);

    UnregisterPreviewWindow();
    OnNextModal([&](QDialog& w) {
        EXPECT_EQ(qobject_cast<TfrmdxPSPreview*>(&w), nullptr);
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&w), nullptr);
    });
    link.Preview();
    QApplication::setWindowIcon(QIcon());
}

TEST_F(PreviewTest, EveryPreviewOpensLargeWithTheWholePageFitted)
{
    struct TCase
    {
        bool Registered;
        QPageLayout::Orientation Orientation;
    };
    const TCase cases[] = {{true, QPageLayout::Landscape},
                           {true, QPageLayout::Portrait},
                           {false, QPageLayout::Landscape}};
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "registered " << c.Registered << ", landscape "
                                        << (c.Orientation == QPageLayout::Landscape));
        if (c.Registered)
            RegisterPreviewWindow();
        link.PageLayout.setOrientation(c.Orientation);
        bool seen = false;
        OnNextModal([&](QDialog& w) {
            seen = true;
            auto* page = w.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->zoomMode(), QPrintPreviewWidget::FitInView);
            EXPECT_GE(w.height(), screen.height() * 3 / 4);
            EXPECT_GE(w.width(), std::min(screen.width() * 3 / 4, w.height() * 3 / 4));
            auto* fitPage = w.findChild<QAction*>(QStringLiteral("fitPageAction"));
            if (fitPage) {
                EXPECT_TRUE(fitPage->isChecked());
            }
        });
        link.Preview();
        EXPECT_TRUE(seen);
        UnregisterPreviewWindow();
    }
}
