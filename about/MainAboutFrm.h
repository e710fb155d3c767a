#pragma once
// The about window: product name with its trademark or registered sign, product type, second
// title and version on the brand panel; copyright and developed-by lines in the right column;
// the technical-support and licence-agreement pages behind two buttons; the maker's logos below.
// The version and copyright come from the version block of the file the version component names.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

// The version component: the file whose version block the window shows.
struct TVersionInfoComponent
{
    QString FilePath;
};

class TMainAboutForm : public QDialog
{
    Q_OBJECT
  public:
    TMainAboutForm();

    // Components; the form owns them.
    QFrame* pnlBrand;
    QLabel* ImageOstra;
    QLabel* lbProductName;
    QLabel* lbTM;
    QLabel* lbR;
    QLabel* lbProductType;
    QLabel* lbSecondTitle;
    QLabel* lbVersion;
    QLabel* lbTradeMarkText;
    QLabel* lbRegisteredText;
    QLabel* lbCopyright;
    QLabel* lbDevelopedBy;
    QPushButton* btnTechnicalSupport;
    QPushButton* btnLicenseAgreement;
    QPushButton* btnOk;
    TVersionInfoComponent RzVersionInfo;

    void btnTechnicalSupportClick();
    void btnLicenseAgreementClick();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormShow();
    void LayOutTitleLine();
};
