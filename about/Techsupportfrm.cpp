#include "Techsupportfrm.h"

#include "AboutFormUtils.h"
#include "Ostraskins.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSysInfo>

QString SupportDetailsText(const TSupportDetails& details)
{
    return QStringLiteral("Product: %1\nVersion: %2\nProgram file: %3\nSystem: %4, Qt %5")
        .arg(details.Product, details.Version, details.File, QSysInfo::prettyProductName(),
             QString::fromLatin1(qVersion()));
}

TTechSupportForm::TTechSupportForm(const TSupportDetails& details, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TechSupportForm"));
    SetDialogBorder(*this, QStringLiteral("Technical Support"));

    lbTitle = new QLabel(QStringLiteral("Technical Support"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setGeometry(20, 14, 479, 26);
    lbSupportText = new QLabel(
        QStringLiteral("Help with the RV-500 and this program is given by the supplier of your "
                       "unit. Please include the details below in your request, with the unit's "
                       "serial number and firmware version and, where a problem occurred, the "
                       "day's diagnostic log from the program's logs folder."),
        this);
    lbSupportText->setObjectName(QStringLiteral("lbSupportText"));
    lbSupportText->setWordWrap(true);
    lbSupportText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbSupportText->setGeometry(20, 44, 479, 62);
    memoDetails = new QPlainTextEdit(SupportDetailsText(details), this);
    memoDetails->setObjectName(QStringLiteral("memoDetails"));
    memoDetails->setReadOnly(true);
    memoDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoDetails->setGeometry(20, 110, 479, 98);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    footer->setGeometry(0, 224, kAboutClientWidth, kAboutClientHeight - 224);
    btnCopyDetails = new QPushButton(QStringLiteral("Copy Details"), footer);
    btnCopyDetails->setObjectName(QStringLiteral("btnCopyDetails"));
    btnCopyDetails->setGeometry(kAboutClientWidth - 16 - 84 - 10 - 116, 9, 116, 26);
    btnCopyDetails->setAutoDefault(false);
    btnBack = new QPushButton(QStringLiteral("Back"), footer);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setGeometry(kAboutClientWidth - 16 - 84, 9, 84, 26);
    btnBack->setDefault(true);

    connect(btnCopyDetails, &QPushButton::clicked, this, [this] {
        Safely("btnCopyDetailsClick", [this] {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(memoDetails->toPlainText());
        });
    });
    connect(btnBack, &QPushButton::clicked, this, &QDialog::accept);

    ApplySkin(*this, kSkinQuillanProSub);
}

void TTechSupportForm::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        CentreOnScreen(*this);
    QDialog::showEvent(e);
}
