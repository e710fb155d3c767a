#include "QtWaitBoxes.h"

#include "Guarded.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

class TQtWaitBoxForm : public IWaitBoxForm
{
  public:
    explicit TQtWaitBoxForm(TWaitBoxKind kind) : FKind(kind)
    {
        FDialog = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        FDialog->setObjectName(kind == TWaitBoxKind::PleaseWait     ? QStringLiteral("PleaseWait")
                               : kind == TWaitBoxKind::WaitProgress ? QStringLiteral("WaitProgress")
                                                                    : QStringLiteral("WaitBox"));
        FDialog->setModal(false);
        auto* layout = new QVBoxLayout(FDialog);
        layout->setContentsMargins(12, 10, 12, 8);
        if (kind == TWaitBoxKind::PleaseWait) {
            FTitle = new QLabel(FDialog);
            QFont f = FTitle->font();
            f.setPointSizeF(f.pointSizeF() * 1.8);
            f.setBold(true);
            FTitle->setFont(f);
            FTitle->setAlignment(Qt::AlignCenter);
            layout->addWidget(FTitle);
        }
        FLine1 = new QLabel(FDialog);
        FLine1->setAlignment(Qt::AlignCenter);
        FLine1->setObjectName(QStringLiteral("lblMessage"));
        FLine2 = new QLabel(FDialog);
        FLine2->setAlignment(Qt::AlignCenter);
        FLine2->setObjectName(QStringLiteral("lblMessage2"));
        layout->addWidget(FLine1);
        layout->addWidget(FLine2);
        if (kind != TWaitBoxKind::PleaseWait) {
            FBar = new QProgressBar(FDialog);
            FBar->setRange(0, 100);
            FBar->setTextVisible(false);
            FBar->setFixedHeight(14);
            layout->addWidget(FBar);
        }
        if (kind != TWaitBoxKind::WaitBox) {
            FStrip = new QFrame(FDialog);
            auto* strip = new QHBoxLayout(FStrip);
            strip->setContentsMargins(0, 4, 0, 0);
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), FStrip);
            cancel->setObjectName(QStringLiteral("btnCancel"));
            strip->addStretch();
            strip->addWidget(cancel);
            strip->addStretch();
            layout->addWidget(FStrip);
            connectGuarded(cancel, &QPushButton::clicked, FDialog, [this] {
                if (OnCancel)
                    OnCancel();
            });
            FStrip->setVisible(false);
        }
        FDialog->setFixedSize(360, kind == TWaitBoxKind::PleaseWait ? 127 : 77);
    }
    ~TQtWaitBoxForm() override { delete FDialog.data(); }

    void SetCaption(const QString& caption) override { FDialog->setWindowTitle(caption); }
    void SetTitle(const QString& title) override
    {
        if (FTitle)
            setText(FTitle, title);
    }
    void SetLines(const QString& line1, const QString& line2) override
    {
        setText(FLine1, QString(line1).replace(u'\r', u'\n'));
        setText(FLine2, line2);
        FLine2->setVisible(!line2.isEmpty() || FKind != TWaitBoxKind::PleaseWait);
    }
    void SetProgress(int progress) override
    {
        if (FBar && FBar->value() != progress) {
            FBar->setValue(progress);
            FChanged.push_back(FBar);
        }
    }
    void SetCancelStrip(bool visible, int clientHeight) override
    {
        if (FStrip)
            FStrip->setVisible(visible);
        FDialog->setFixedSize(FDialog->width(), clientHeight);
        FChanged.push_back(FDialog.data()); // the whole box changed shape
    }
    void ShowAndPaint() override
    {
        if (!FDialog->isVisible()) {
            if (QWidget* main = QApplication::activeWindow(); main && main != FDialog)
                FDialog->move(main->geometry().center() - FDialog->rect().center());
            FDialog->show();
            FChanged.clear();
            FDialog->repaint();
            return;
        }
        // Only what changed is painted at once: a whole box after each page of a long transfer
        // costs the transfer milliseconds a page.
        for (const QPointer<QWidget>& w : FChanged)
            if (w && w->isVisible())
                w->repaint();
        FChanged.clear();
    }
    void Hide() override { FDialog->hide(); }
    bool IsShown() const override { return FDialog->isVisible(); }
    QDialog* Dialog() const { return FDialog; }

  private:
    void setText(QLabel* label, const QString& text)
    {
        if (label->text() == text)
            return;
        label->setText(text);
        FChanged.push_back(label);
    }

    TWaitBoxKind FKind;
    QPointer<QDialog> FDialog;
    // Shown parts whose content changed since the box was last painted.
    std::vector<QPointer<QWidget>> FChanged;
    QLabel* FTitle = nullptr;
    QLabel* FLine1 = nullptr;
    QLabel* FLine2 = nullptr;
    QProgressBar* FBar = nullptr;
    QFrame* FStrip = nullptr;
};

class TDisabledWindows : public IWaitBoxPlatform::IDisabledWindows
{
  public:
    explicit TDisabledWindows(QWidget* keep)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != keep && w->isEnabled() && w->isVisible()) {
                w->setEnabled(false);
                FWindows.emplace_back(w);
            }
    }
    ~TDisabledWindows() override
    {
        for (const QPointer<QWidget>& w : FWindows)
            if (w)
                w->setEnabled(true);
    }

  private:
    std::vector<QPointer<QWidget>> FWindows;
};

} // namespace

std::unique_ptr<IWaitBoxForm> TQtWaitBoxPlatform::CreateForm(TWaitBoxKind kind)
{
    return std::make_unique<TQtWaitBoxForm>(kind);
}

std::unique_ptr<IWaitBoxPlatform::IDisabledWindows>
TQtWaitBoxPlatform::DisableOtherWindows(IWaitBoxForm& box)
{
    return std::make_unique<TDisabledWindows>(static_cast<TQtWaitBoxForm&>(box).Dialog());
}

void TQtWaitBoxPlatform::BringApplicationToFront()
{
    if (QWidget* w = QApplication::activeWindow())
        w->raise();
}

void TQtWaitBoxPlatform::ProcessMessages()
{
    QApplication::processEvents();
}
