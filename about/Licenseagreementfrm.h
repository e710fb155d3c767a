#pragma once
// The licence-agreement page: the end-user licence agreement in a borderless memo.
#include <QDialog>

class QColor;
class QPlainTextEdit;
class QPushButton;

class TLicenseAgreementForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TLicenseAgreementForm(QWidget* parent);

    QPlainTextEdit* memoLicense;
    QPushButton* btnBack;

    void SetLicenseColor(const QColor& color);

  protected:
    void showEvent(QShowEvent* e) override;
};
