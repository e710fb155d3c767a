#include "frm_MainForm.h"

#include "Guarded.h"
#include "Trace.h"
#include "WinMessage.h"
#include "header.h"
#include "pd_dailylog.h"

#include <QCloseEvent>
#include <QLabel>

TfrmMainForm* frmMainForm = nullptr;

TfrmMainForm::TfrmMainForm(QWidget* parent) : QMainWindow(parent)
{
    TRACE_METHOD("TfrmMainForm.FormCreate");
    frmMainForm = this;
    setObjectName(QStringLiteral("OSTRA.RVDESK"));
    setWindowTitle(AppTitle.isEmpty() ? QStringLiteral("RV-500") : AppTitle);
    setFixedSize(800, 600);
    auto* client = new QLabel(this);
    client->setAlignment(Qt::AlignCenter);
    setCentralWidget(client);
    DiskLog(QStringLiteral("Application startup"));
}

TfrmMainForm::~TfrmMainForm()
{
    if (frmMainForm == this)
        frmMainForm = nullptr;
}

bool TfrmMainForm::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        guarded([&] {
            if (m->Msg == WM_BRINGTOFRONT) {
                ++FBringToFrontCount;
                Trace::Send(QStringLiteral("TfrmMainForm: brought to front by another instance"));
                if (isMinimized())
                    showNormal();
                raise();
                activateWindow();
            } else if (m->Msg == WM_CLOSE) {
                CloseWithoutAsking();
            }
        });
        return true;
    }
    return QMainWindow::event(e);
}

void TfrmMainForm::CloseWithoutAsking()
{
    CloseSequence();
    close();
}

void TfrmMainForm::closeEvent(QCloseEvent* e)
{
    CloseSequence();
    e->accept();
}

void TfrmMainForm::CloseSequence()
{
    if (FClosed)
        return;
    FClosed = true;
    TRACE_METHOD("TfrmMainForm.FormClose");
    DiskLog(QStringLiteral("Application shutdown"));
    DiskLogSeparator();
}
