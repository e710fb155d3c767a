#include "dlg_editorbase.h"

#include "Guarded.h"
#include "WaitBoxes.h"
#include "pd_formutils.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TdlgEditorBase::TdlgEditorBase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint)
{
    setWindowTitle(QStringLiteral("<Dialog Base Class Form>"));
    setObjectName(QStringLiteral("dlgEditorBase"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Box | QFrame::Sunken); // a grooved frame
    layout->addWidget(pnlMain, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* strip = new QHBoxLayout(pnlBottom);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), pnlBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setMinimumWidth(80);
        strip->addWidget(b);
    }
    layout->addWidget(pnlBottom);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    dlgWaitBox = new TWaitBox2aDialog(this);
}

TdlgEditorBase::~TdlgEditorBase()
{
    if (FFilterInstalled)
        qApp->removeEventFilter(this);
}

bool TdlgEditorBase::Execute()
{
    return exec() == QDialog::Accepted;
}

void TdlgEditorBase::HighlightField(QWidget* Control)
{
    if (!Control)
        return;
    QPalette p = Control->palette();
    p.setColor(QPalette::Base, QColor(Qt::cyan)); // aqua
    Control->setPalette(p);
}

void TdlgEditorBase::UnhighlightField(QWidget* Control)
{
    if (!Control)
        return;
    QPalette p = Control->palette();
    p.setColor(QPalette::Base, QApplication::palette(Control).color(QPalette::Base));
    Control->setPalette(p);
}

bool TdlgEditorBase::IsField(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window() == this &&
           (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w));
}

void TdlgEditorBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        CentreOnMainWindow(this);
        // The form sees the keys before its fields do.
        if (!FFilterInstalled) {
            qApp->installEventFilter(this);
            FFilterInstalled = true;
        }
        guarded([&] { FormShow(); });
    }
}

void TdlgEditorBase::hideEvent(QHideEvent* e)
{
    if (FFilterInstalled && !e->spontaneous()) {
        qApp->removeEventFilter(this);
        FFilterInstalled = false;
    }
    QDialog::hideEvent(e);
}

void TdlgEditorBase::closeEvent(QCloseEvent* e)
{
    // The close box and Alt+F4 are the Cancel button.
    if (isVisible())
        btnCancel->click();
    if (isVisible())
        e->ignore();
    else
        e->accept();
}

bool TdlgEditorBase::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return FormKeyPress(watched, static_cast<QKeyEvent*>(e)->key());
    case QEvent::FocusIn:
        if (IsField(watched))
            HighlightField(static_cast<QWidget*>(watched));
        break;
    case QEvent::FocusOut:
        if (IsField(watched))
            UnhighlightField(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

bool TdlgEditorBase::FormKeyPress(QObject* receiver, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || w->window() != this || !EnterMovesFocus)
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == btnOk || focused == btnCancel)
        return false;
    focusNextChild();
    return true;
}
