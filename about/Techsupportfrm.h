#pragma once
// The technical-support page: how to get help, and the details a supporter asks for first,
// ready to be copied into a message.
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

struct TSupportDetails
{
    QString Product;
    QString Version;
    QString File;
};

class TTechSupportForm : public QDialog
{
    Q_OBJECT
  public:
    TTechSupportForm(const TSupportDetails& details, QWidget* parent);

    QLabel* lbTitle;
    QLabel* lbSupportText;
    QPlainTextEdit* memoDetails;
    QPushButton* btnCopyDetails;
    QPushButton* btnBack;

  protected:
    void showEvent(QShowEvent* e) override;
};

// The details block as the page shows and copies it.
QString SupportDetailsText(const TSupportDetails& details);
