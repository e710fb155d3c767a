#include "MainAboutFrm.h"

#include "AboutFormUtils.h"
#include "Licenseagreementfrm.h"
#include "Ostraskins.h"
#include "Techsupportfrm.h"
#include "VersionBlock.h"

#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

#include <memory>

namespace {

// Geometry of the window: the brand panel on the left, the information column on the right and
// the footer with the logos and the OK button across the bottom.
constexpr int kBrandWidth = 300;
constexpr int kFooterTop = 224;
constexpr int kNameLeft = 12;
constexpr int kNameTop = 54;
constexpr int kColumnLeft = kBrandWidth + 16;
constexpr int kColumnWidth = kAboutClientWidth - kColumnLeft - 16;

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& designText, QRect geometry)
{
    auto* label = new QLabel(designText, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QPushButton* NewPageButton(QWidget* parent, const QString& name, const QString& caption,
                           const QString& iconName, int top)
{
    auto* button =
        new QPushButton(QIcon(QStringLiteral(":/colophon/%1.png").arg(iconName)), caption, parent);
    button->setObjectName(name);
    button->setGeometry(kColumnLeft, top, kColumnWidth, 30);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TMainAboutForm::TMainAboutForm()
{
    setObjectName(QStringLiteral("MainAboutForm"));
    SetDialogBorder(*this, QStringLiteral("About Product Type"));

    pnlBrand = new QFrame(this);
    pnlBrand->setObjectName(QStringLiteral("pnlBrand"));
    pnlBrand->setGeometry(0, 0, kBrandWidth, kFooterTop);
    ImageOstra = NewPicture(pnlBrand, QStringLiteral("ImageOstra"), QStringLiteral("ImageOstra"));
    ImageOstra->move(kNameLeft, 14);
    ImageOstra->hide();
    lbProductName = NewLabel(pnlBrand, QStringLiteral("lbProductName"),
                             QStringLiteral("Product Name"), {kNameLeft, kNameTop, 200, 42});
    lbTM = NewLabel(pnlBrand, QStringLiteral("lbTM"), QStringLiteral("\u2122"),
                    {200, kNameTop, 20, 20});
    lbR = NewLabel(pnlBrand, QStringLiteral("lbR"), QStringLiteral("\u00AE"),
                   {200, kNameTop, 20, 20});
    lbR->hide();
    lbProductType =
        NewLabel(pnlBrand, QStringLiteral("lbProductType"), QString(), {220, kNameTop, 80, 42});
    lbSecondTitle = NewLabel(pnlBrand, QStringLiteral("lbSecondTitle"), QString(),
                             {kNameLeft, 100, kBrandWidth - 2 * kNameLeft, 26});
    lbVersion = NewLabel(pnlBrand, QStringLiteral("lbVersion"),
                         QStringLiteral("Version information not available"),
                         {kNameLeft, 128, kBrandWidth - 2 * kNameLeft, 18});
    lbTradeMarkText = NewLabel(pnlBrand, QStringLiteral("lbTradeMarkText"), QString(),
                               {kNameLeft, 178, kBrandWidth - 2 * kNameLeft, 16});
    lbTradeMarkText->hide();
    lbRegisteredText = NewLabel(pnlBrand, QStringLiteral("lbRegisteredText"), QString(),
                                {kNameLeft, 196, kBrandWidth - 2 * kNameLeft, 16});
    lbRegisteredText->hide();

    lbCopyright =
        NewLabel(this, QStringLiteral("lbCopyright"), QStringLiteral("All rights reserved."),
                 {kColumnLeft, 16, kColumnWidth, 50});
    lbCopyright->setWordWrap(true);
    lbCopyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbDevelopedBy = NewLabel(this, QStringLiteral("lbDevelopedBy"), QString(),
                             {kColumnLeft, 70, kColumnWidth, 50});
    lbDevelopedBy->setWordWrap(true);
    lbDevelopedBy->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnTechnicalSupport =
        NewPageButton(this, QStringLiteral("btnTechnicalSupport"),
                      QStringLiteral("    Technical Support"), QStringLiteral("IconSupport"), 136);
    btnLicenseAgreement =
        NewPageButton(this, QStringLiteral("btnLicenseAgreement"),
                      QStringLiteral("    License Agreement"), QStringLiteral("IconLicense"), 174);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    footer->setGeometry(0, kFooterTop, kAboutClientWidth, kAboutClientHeight - kFooterTop);
    NewPicture(footer, QStringLiteral("imgLogoTolmark"), QStringLiteral("LogoTolmark"))
        ->move(14, 11);
    NewPicture(footer, QStringLiteral("imgLogoQuillan"), QStringLiteral("LogoQuillan"))
        ->move(126, 11);
    btnOk = new QPushButton(QStringLiteral("OK"), footer);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(kAboutClientWidth - 16 - 84, 9, 84, 26);
    btnOk->setDefault(true);

    connect(btnTechnicalSupport, &QPushButton::clicked, this,
            [this] { Safely("btnTechnicalSupportClick", [this] { btnTechnicalSupportClick(); }); });
    connect(btnLicenseAgreement, &QPushButton::clicked, this,
            [this] { Safely("btnLicenseAgreementClick", [this] { btnLicenseAgreementClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    ApplySkin(*this, kSkinQuillanPro);
}

void TMainAboutForm::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        Safely("FormShow", [this] { FormShow(); });
    QDialog::showEvent(e);
}

void TMainAboutForm::FormShow()
{
    if (const auto block = ReadVersionBlock(RzVersionInfo.FilePath)) {
        const QString productVersion = block->contains(QStringLiteral("ProductVersion"))
                                           ? block->at(QStringLiteral("ProductVersion"))
                                           : QString();
        if (!lbSecondTitle->text().isEmpty()) {
            lbVersion->setText(productVersion);
        } else {
            lbSecondTitle->setText(productVersion);
            lbVersion->clear();
        }
        lbCopyright->setText(block->contains(QStringLiteral("LegalCopyright"))
                                 ? block->at(QStringLiteral("LegalCopyright"))
                                 : QString());
    }
    setWindowTitle(QStringLiteral("About ") + lbProductName->text() + u' ' + lbProductType->text());
    LayOutTitleLine();
    CentreOnScreen(*this);
}

// The sign sits just after the name, raised like a superscript; the product type follows on the
// name's base line.
void TMainAboutForm::LayOutTitleLine()
{
    for (QLabel* label : {lbProductName, lbTM, lbR, lbProductType}) {
        label->ensurePolished();
        label->adjustSize();
    }
    const int nameWidth = lbProductName->width();
    lbTM->move(nameWidth + 15, lbProductName->y() + 4);
    lbR->move(nameWidth + 17, lbProductName->y() + 4);
    const int baseLine = lbProductName->y() + lbProductName->fontMetrics().ascent();
    lbProductType->move(lbTM->x() + 20, baseLine - lbProductType->fontMetrics().ascent());
}

void TMainAboutForm::btnTechnicalSupportClick()
{
    TSupportDetails details;
    // With an empty version label the second title line holds the version.
    const bool versionInTitle = lbVersion->text().isEmpty();
    details.Product = QStringList{lbProductName->text(), lbProductType->text(),
                                  versionInTitle ? QString() : lbSecondTitle->text()}
                          .join(u' ')
                          .simplified();
    details.Version = versionInTitle ? lbSecondTitle->text() : lbVersion->text();
    details.File = QFileInfo(RzVersionInfo.FilePath).absoluteFilePath();
    const auto page = std::make_unique<TTechSupportForm>(details, this);
    page->exec();
}

void TMainAboutForm::btnLicenseAgreementClick()
{
    const auto page = std::make_unique<TLicenseAgreementForm>(this);
    if (lbProductName->text() == QLatin1String("Quillan"))
        page->SetLicenseColor(QColor(0xEE, 0xEE, 0xEE));
    page->exec();
}
