#pragma once
// "Communication Problem": the modal dialog with which the access queue answers a failed
// exchange of a request that asked for it. Retry, Abort and Quit, a collapsible box with the
// failed request and the error, and a link to the troubleshooting hints. One instance serves the
// whole program; it keeps its details until they are cleared for the next failure.
#include "UiService.h"
#include "dm_AccessQueue.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TdlgCommError : public QDialog
{
    Q_OBJECT
  public:
    TdlgCommError();

    void ClearDetails();
    // An empty text adds one empty line; otherwise every piece between line breaks is a line.
    void AddDetails(const QString& Text);
    // Details hidden, centred over the main window, shown modally: mrRetry, mrAbort, mrNo (Quit)
    // or mrCancel (the close box, Escape).
    int ShowCentered();

    bool DetailsShown() const;
    QStringList DetailLines() const;
    QString DetailsCaption() const { return FDetailsCaption; }

    static constexpr int kClientHeight = 250;
    static constexpr int kClientHeightWithDetails = 380;

    // How the hints page is shown (the read-me viewer over this dialog); tests replace it.
    std::function<void(const QString& page, int width, int height, const QString& title)>
        OnShowReadMePage;

    QLabel* lblQuestion;
    QLabel* imgIcon;
    QLabel* amlTroubleshooting;
    QLabel* amlDetails;
    QWidget* pnlDetails;
    QPlainTextEdit* mmoDetails;
    QPushButton* btnRetry;
    QPushButton* btnAbort;
    QPushButton* btnQuit;

  public slots:
    void amlDetailsClick();
    void amlTroubleshootingClick();
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void SetDetailsShown(bool shown);
    void Centre();
    QString FDetailsCaption;
    QStringList FLines;
};

// The one dialog: created without owner on first use.
TdlgCommError* CommErrorDialog();
// Frees it (at the end of the program).
void FreeCommErrorDialog();

// The access queue's prompt in the program: this dialog, and the main window it reports to.
class TCommErrorPrompt : public IAccessQueueUi
{
  public:
    explicit TCommErrorPrompt(QObject* mainWindow) : FMainWindow(mainWindow) {}
    int ShowCommProblem(const QStringList& Details) override;
    QObject* MainWindow() override { return FMainWindow; }

  private:
    QPointer<QObject> FMainWindow;
};
