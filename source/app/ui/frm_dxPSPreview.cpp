#include "frm_dxPSPreview.h"

#include "Format.h"
#include "Guarded.h"
#include "ReportLink.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "header.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_wellfolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>

namespace {

// One save at a time across all previews: the save dialog runs a nested event loop in which a
// second click or Ctrl+S would otherwise start another.
bool SaveRunning = false;

const QString kReportExtension = QStringLiteral(".rps");

// Replaces what follows the last dot of the file's name (the whole name of ".txt").
QString ChangeFileExt(const QString& absoluteFileName, const QString& extension)
{
    const QFileInfo info(absoluteFileName);
    return info.path() + u'/' + info.completeBaseName() + extension;
}

} // namespace

TfrmdxPSPreview::TfrmdxPSPreview(TReportLink* link, QWidget* parent)
    : QPrintPreviewDialog(parent), FLink(link)
{
    setObjectName(QStringLiteral("frmdxPSPreview"));
    if (FLink) {
        FLink->PreparePreview(*this);
        if (!FLink->DocumentCaption.isEmpty())
            setWindowTitle(QStringLiteral("Print Preview - ") + FLink->DocumentCaption);
    }
    FFileSave = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("Save"), this);
    FFileSave->setObjectName(QStringLiteral("FileSave"));
    FFileSave->setShortcut(QKeySequence::Save);
    FFileSave->setToolTip(QStringLiteral("Save the report (Ctrl+S)"));
    FFileSave->setCheckable(true);
    addAction(FFileSave);
    if (auto* toolBar = findChild<QToolBar*>()) {
        QAction* first = toolBar->actions().value(0);
        toolBar->insertAction(first, FFileSave);
        toolBar->insertSeparator(first);
    }
    connectGuarded(FFileSave, &QAction::triggered, this, [this] { FileSaveClick(); });
    connectGuarded(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        if (FLink)
            FLink->RenderReport(*printer);
    });
}

TfrmdxPSPreview::~TfrmdxPSPreview() = default;

void TfrmdxPSPreview::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        guarded([this] { FormShow(); });
    QPrintPreviewDialog::showEvent(e);
}

void TfrmdxPSPreview::FormShow()
{
    setWindowIcon(QApplication::windowIcon());
}

void TfrmdxPSPreview::FileSaveClick()
{
    TRACE_METHOD("TfrmdxPSPreview.FileSaveClick");
    if (SaveRunning)
        return;
    SaveRunning = true;
    // The button stays down while the save runs; the window may be gone when the dialog returns.
    QPointer<QAction> button = FFileSave;
    button->setChecked(true);
    struct TRelease
    {
        QPointer<QAction>& button;
        ~TRelease()
        {
            SaveRunning = false;
            if (button)
                button->setChecked(false);
        }
    } release{button};

    if (!FLink)
        return;
    const QString folder = WellFolder();
    const std::optional<QString> chosen = UI().FileNamePrompt(
        true, QStringLiteral("Save Report"), folder, QStringLiteral("Reports (*.rps)"));
    if (!chosen || chosen->isEmpty())
        return;
    const QString given = QDir(folder).absoluteFilePath(*chosen);
    const QString fileName = ChangeFileExt(given, kReportExtension);
    // The save dialog asked about the name it returned, not about the one saved.
    if (fileName != given && QFileInfo::exists(fileName) &&
        !MsgConfirm(Format("The file %s already exists.\nDo you want to replace it?", fileName)))
        return;
    FLink->SaveToFile(fileName);
}

void RegisterPreviewWindow()
{
    RegisterPreviewWindowClass([](TReportLink& link, QWidget* parent) {
        TfrmdxPSPreview preview(&link, parent);
        preview.exec();
    });
}

void UnregisterPreviewWindow()
{
    UnregisterPreviewWindowClass();
}
