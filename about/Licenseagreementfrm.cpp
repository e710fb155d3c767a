#include "Licenseagreementfrm.h"

#include "AboutFormUtils.h"
#include "Ostraskins.h"

#include <QColor>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <stdexcept>

TLicenseAgreementForm::TLicenseAgreementForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LicenseAgreementForm"));
    SetDialogBorder(*this, QStringLiteral("License Agreement"));

    QFile text(QStringLiteral(":/colophon/License.txt"));
    if (!text.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing licence text");
    memoLicense = new QPlainTextEdit(QString::fromUtf8(text.readAll()), this);
    memoLicense->setObjectName(QStringLiteral("memoLicense"));
    memoLicense->setReadOnly(true);
    memoLicense->setFrameShape(QFrame::NoFrame);
    memoLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLicense->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoLicense->setGeometry(0, 0, kAboutClientWidth, 224);
    memoLicense->document()->setDocumentMargin(14);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    footer->setGeometry(0, 224, kAboutClientWidth, kAboutClientHeight - 224);
    btnBack = new QPushButton(QStringLiteral("Back"), footer);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setGeometry(kAboutClientWidth - 16 - 84, 9, 84, 26);
    btnBack->setDefault(true);
    connect(btnBack, &QPushButton::clicked, this, &QDialog::accept);

    ApplySkin(*this, kSkinQuillanProSub);
}

// The memo's own sheet takes precedence over the skin's rule for it.
void TLicenseAgreementForm::SetLicenseColor(const QColor& color)
{
    memoLicense->setStyleSheet(
        QStringLiteral("QPlainTextEdit#memoLicense { background: %1; }").arg(color.name()));
}

void TLicenseAgreementForm::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        CentreOnScreen(*this);
    QDialog::showEvent(e);
}
