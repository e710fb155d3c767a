#include "dlg_CommError.h"

#include "Format.h"
#include "Guarded.h"
#include "app_info.h"
#include "frm_ReadMe.h"
#include "pd_formutils.h"
#include "pd_helpdocuments.h"
#include "pd_suimsg.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPointer<TdlgCommError>& instance()
{
    static QPointer<TdlgCommError> dialog;
    return dialog;
}

// A link label's caption with its "&" mnemonic shown underlined.
QString linkHtml(const QString& caption)
{
    QString text = caption.toHtmlEscaped();
    const qsizetype m = caption.indexOf(u'&');
    if (m >= 0 && m + 1 < caption.size())
        text = caption.left(m).toHtmlEscaped() + QStringLiteral("<u>") +
               caption.mid(m + 1, 1).toHtmlEscaped() + QStringLiteral("</u>") +
               caption.mid(m + 2).toHtmlEscaped();
    return QStringLiteral("<a href=\"#\" style=\"color:#1c4f9c;\">%1</a>").arg(text);
}

QLabel* linkLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(linkHtml(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QString appDir()
{
    return AppInfo ? AppInfo->AppDir : QCoreApplication::applicationDirPath() + u'/';
}

} // namespace

TdlgCommError::TdlgCommError()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgCommError"));
    setWindowTitle(QStringLiteral("Communication Problem"));
    setModal(true);
    const TMessageDialogParts parts = LayOutMessageDialog(this, 20, 18);
    QWidget* body = parts.Face;
    QHBoxLayout* row = parts.Row;
    imgIcon = new QLabel(body);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    row->addWidget(imgIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    lblQuestion =
        new QLabel(QStringLiteral("There was a problem in communicating with the device."), body);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    QFont bold = lblQuestion->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.05);
    lblQuestion->setFont(bold);
    lblQuestion->setWordWrap(true);
    texts->addWidget(lblQuestion);
    auto* choices = new QLabel(QStringLiteral("Click Retry to try the current operation again.\n"
                                              "Click Abort to cancel the current operation.\n"
                                              "Click Quit to exit the program."),
                               body);
    choices->setObjectName(QStringLiteral("lblChoices"));
    texts->addWidget(choices);
    texts->addStretch();
    auto* links = new QHBoxLayout;
    amlTroubleshooting =
        linkLabel(body, "amlTroubleshooting", QStringLiteral("&Troubleshooting Hints"));
    FDetailsCaption = QStringLiteral("Show &Details >>");
    amlDetails = linkLabel(body, "amlDetails", FDetailsCaption);
    amlDetails->setProperty("tag", 0);
    links->addWidget(amlTroubleshooting);
    links->addStretch();
    links->addWidget(amlDetails);
    texts->addLayout(links);
    row->addLayout(texts, 1);

    pnlDetails = new QWidget(this);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto* details = new QVBoxLayout(pnlDetails);
    details->setContentsMargins(12, 8, 12, 4);
    mmoDetails = new QPlainTextEdit(pnlDetails);
    mmoDetails->setObjectName(QStringLiteral("mmoDetails"));
    mmoDetails->setReadOnly(true);
    mmoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mmoDetails->setFont(fixed);
    details->addWidget(mmoDetails);
    pnlDetails->setFixedHeight(kClientHeightWithDetails - kClientHeight);
    parts.Layout->insertWidget(1, pnlDetails);

    QWidget* strip = parts.Buttons->parentWidget();
    btnRetry = new QPushButton(QStringLiteral("&Retry"), strip);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setDefault(true);
    btnAbort = new QPushButton(QStringLiteral("&Abort"), strip);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnQuit = new QPushButton(QStringLiteral("&Quit"), strip);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    for (QPushButton* b : {btnRetry, btnAbort, btnQuit}) {
        b->setMinimumWidth(86);
        parts.Buttons->addWidget(b);
    }

    connect(btnRetry, &QPushButton::clicked, this, [this] { done(mrRetry); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { done(mrAbort); });
    connect(btnQuit, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(amlDetails, &QLabel::linkActivated, this,
            [this] { guarded([this] { amlDetailsClick(); }); });
    connect(amlTroubleshooting, &QLabel::linkActivated, this,
            [this] { guarded([this] { amlTroubleshootingClick(); }); });
    // The form previews these keys, wherever the focus is.
    auto* altD = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
    connect(altD, &QShortcut::activated, this, [this] { guarded([this] { amlDetailsClick(); }); });
    auto* altT = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this);
    connect(altT, &QShortcut::activated, this,
            [this] { guarded([this] { amlTroubleshootingClick(); }); });

    OnShowReadMePage = [this](const QString& page, int width, int height, const QString& title) {
        TfrmReadMe::ShowPage(page, width, height, title, this);
    };
    setFixedWidth(470);
    SetDetailsShown(false);
}

void TdlgCommError::reject()
{
    done(mrCancel);
}

bool TdlgCommError::DetailsShown() const
{
    return amlDetails->property("tag").toInt() == 1;
}

void TdlgCommError::SetDetailsShown(bool shown)
{
    pnlDetails->setVisible(shown);
    amlDetails->setProperty("tag", shown ? 1 : 0);
    FDetailsCaption =
        shown ? QStringLiteral("Hide &Details <<") : QStringLiteral("Show &Details >>");
    amlDetails->setText(linkHtml(FDetailsCaption));
    setFixedHeight(shown ? kClientHeightWithDetails : kClientHeight);
}

void TdlgCommError::ClearDetails()
{
    FLines.clear();
    mmoDetails->clear();
}

void TdlgCommError::AddDetails(const QString& Text)
{
    // Messages break their lines with a carriage return; a break at the very end adds nothing.
    QStringList pieces = Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    FLines += pieces;
    mmoDetails->setPlainText(FLines.join(u'\n'));
}

QStringList TdlgCommError::DetailLines() const
{
    return FLines;
}

void TdlgCommError::Centre()
{
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->objectName() == QStringLiteral("OSTRA.RVDESK") && w->isVisible())
            main = w;
    if (!main) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
        return;
    }
    // Over the main window even where that lies partly off the screen.
    const QRect m = main->frameGeometry();
    const QSize d = frameGeometry().size();
    move(m.left() + (m.width() - d.width()) / 2, m.top() + (m.height() - d.height()) / 2);
}

void TdlgCommError::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Centre(); // again, now that the frame around the dialog is known
}

int TdlgCommError::ShowCentered()
{
    SetDetailsShown(false);
    Centre();
    btnRetry->setFocus();
    const TCursorKind previous = UI().Cursor();
    UI().SetCursor(TCursorKind::Default);
    const int result = exec();
    UI().SetCursor(previous);
    return result;
}

void TdlgCommError::amlDetailsClick()
{
    SetDetailsShown(!DetailsShown());
    Centre();
    repaint();
}

void TdlgCommError::amlTroubleshootingClick()
{
    THourGlass hourGlass;
    const QString path = appDir() + QString::fromUtf8(HelpDocuments::CommHints);
    if (!QFileInfo(path).isFile()) {
        MsgWarning(Format("The %s file is missing. Please re-install the program or contact Ostra "
                          "customer support to obtain a replacement file.",
                          path));
        return;
    }
    if (OnShowReadMePage)
        OnShowReadMePage(path, 600, 600, QStringLiteral("Troubleshooting Hints"));
}

TdlgCommError* CommErrorDialog()
{
    auto& dialog = instance();
    if (!dialog)
        dialog = new TdlgCommError;
    return dialog;
}

void FreeCommErrorDialog()
{
    delete instance().data();
}

int TCommErrorPrompt::ShowCommProblem(const QStringList& Details)
{
    TdlgCommError* dialog = CommErrorDialog();
    dialog->ClearDetails();
    for (const QString& line : Details)
        dialog->AddDetails(line);
    return dialog->ShowCentered();
}
