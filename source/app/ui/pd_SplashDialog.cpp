#include "pd_SplashDialog.h"

#include "EMVersionInfo.h"
#include "UiService.h"
#include "pd_formutils.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QScreen>

TEMAppSplashDialog* Splash = nullptr;

namespace {

constexpr int kWidth = 475;
constexpr int kHeight = 171;
constexpr int kPictureWidth = 150;
constexpr int kTextLeft = kPictureWidth + 16;

const QColor kNavy(0x0d, 0x2b, 0x4e);
const QColor kGrey(0x56, 0x68, 0x7d);

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& r, qreal pointSize, bool bold,
                  const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* l = NewLabel(parent, name, pointSize, bold, colour);
    l->setGeometry(r);
    l->setAlignment(align);
    return l;
}

} // namespace

TfrmAppSplashScreen::TfrmAppSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAppSplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    const int w = kWidth - kTextLeft - 10;
    imgAppIcon = new QLabel(this);
    imgAppIcon->setObjectName(QStringLiteral("imgAppIcon"));
    imgAppIcon->setGeometry(0, 0, kPictureWidth, kHeight);
    imgAppIcon->setAlignment(Qt::AlignCenter);
    lbApplicationName =
        makeLabel(this, "lbApplicationName", {kTextLeft, 10, 200, 36}, 17, true, kNavy);
    lbReleaseType = makeLabel(this, "lbReleaseType", {kWidth - 120, 10, 110, 36}, 20, true, kNavy,
                              Qt::AlignRight | Qt::AlignVCenter);
    lbVersion = makeLabel(this, "lbVersion", {kTextLeft, 48, w, 20}, 10, true, kNavy);
    lbRelease = makeLabel(this, "lbRelease", {kTextLeft, 70, 56, 18}, 9, false, kGrey);
    lbRelease->setText(QStringLiteral("Release"));
    lbPreReleaseVersion =
        makeLabel(this, "lbPreReleaseVersion", {kTextLeft + 56, 70, w - 56, 18}, 9, false, kNavy);
    lblReleaseBuild = makeLabel(this, "lblReleaseBuild", {kTextLeft, 88, w, 18}, 9, false, kGrey);
    lbCreationDate = makeLabel(this, "lbCreationDate", {kTextLeft, 106, w, 18}, 9, false, kGrey);
    lbCopyRight = makeLabel(this, "lbCopyRight", {kTextLeft, 132, w, 16}, 8, false, kGrey);
    lbAction = makeLabel(this, "lbAction", {kTextLeft, 149, w, 18}, 9, true, kNavy);
    QFont italic = lbAction->font();
    italic.setItalic(true);
    lbAction->setFont(italic);
}

void TfrmAppSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient page(0, 0, 0, kHeight);
    page.setColorAt(0, QColor(0xff, 0xff, 0xff));
    page.setColorAt(1, QColor(0xe6, 0xed, 0xf5));
    p.fillRect(rect(), page);
    QLinearGradient band(0, 0, kPictureWidth, kHeight);
    band.setColorAt(0, QColor(0x0b, 0x24, 0x42));
    band.setColorAt(1, QColor(0x1f, 0x55, 0x8f));
    p.fillRect(QRect(0, 0, kPictureWidth, kHeight), band);
    p.fillRect(QRect(kPictureWidth, 0, 3, kHeight), QColor(0xe0, 0x7a, 0x1f));
    p.setPen(QColor(0xc5, 0xd0, 0xdc));
    p.drawLine(kTextLeft, 127, kWidth - 10, 127);
    p.setPen(QColor(0x3a, 0x4a, 0x5e));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TEMAppSplashDialog::TEMAppSplashDialog()
{
    Splash = this;
}

TEMAppSplashDialog::~TEMAppSplashDialog()
{
    CloseSplash();
    if (Splash == this)
        Splash = nullptr;
}

bool TEMAppSplashDialog::IsPreRelease() const
{
    return ReleaseType.compare(QStringLiteral("ALPHA"), Qt::CaseInsensitive) == 0 ||
           ReleaseType.compare(QStringLiteral("BETA"), Qt::CaseInsensitive) == 0;
}

QString TEMAppSplashDialog::GetVersionText() const
{
    if (IsPreRelease())
        return QStringLiteral("Version %1 - %2 %3").arg(Version, ReleaseType, PreReleaseVersion);
    return QStringLiteral("Version %1 build %2").arg(Version, ReleaseBuild);
}

void TEMAppSplashDialog::ReadVersionResource(const QString& file)
{
    const TEMVersionInfo info(file);
    ApplicationName = info.ProductName();
    ProductVersion = info.ProductVersion();
    FileVersion = info.FileVersion();
    CompanyName = info.CompanyName();
    CopyRight = info.LegalCopyright();
    CreationDate = info.FileDate();
    ReleaseType = info.ReleaseType();
    ReleaseBuild = info.ReleaseBuild();
    PreReleaseVersion = info.PreReleaseVersion();
    const qsizetype dot = FileVersion.lastIndexOf(u'.');
    Version = dot < 0 ? FileVersion : FileVersion.left(dot);
    Build = dot < 0 ? QString() : FileVersion.mid(dot + 1);
}

void TEMAppSplashDialog::ShowSplash()
{
    if (UseVersionResource)
        ReadVersionResource(QCoreApplication::applicationFilePath());
    if (!FWindow) {
        FWindow = new TfrmAppSplashScreen;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            FWindow->move(screen->availableGeometry().center() - FWindow->rect().center());
    }
    TfrmAppSplashScreen& w = *FWindow;
    w.lbApplicationName->setText(ApplicationName);
    if (!IsPreRelease()) {
        w.lbVersion->setText(LongVersion());
        w.lbReleaseType->clear();
        w.lbPreReleaseVersion->setText(QStringLiteral("Production"));
    } else {
        const bool beta = ReleaseType.compare(QStringLiteral("BETA"), Qt::CaseInsensitive) == 0;
        w.lbReleaseType->setText(beta ? QStringLiteral("BETA") : QStringLiteral("ALPHA"));
        SetLabelColour(w.lbReleaseType, beta ? QColor(Qt::blue) : QColor(Qt::red));
        w.lbVersion->setText(LongVersion() + QStringLiteral(" - ") + ReleaseType.toUpper() + u' ' +
                             PreReleaseVersion);
        w.lbPreReleaseVersion->setText(ReleaseType);
    }
    QPixmap picture(QStringLiteral(":/BITMAP/APP_SPLASHBITMAP"));
    if (picture.isNull())
        picture = QApplication::windowIcon().pixmap(96, 96);
    w.imgAppIcon->setPixmap(picture);
    w.lbCopyRight->setText(CopyRight);
    w.lbAction->setText(ActionDesc);
    w.lblReleaseBuild->setText(QStringLiteral("Build ID: ") + Build);
    w.lbCreationDate->setText(SplashFileDateText(CreationDate));
    w.show();
    w.repaint();
}

void TEMAppSplashDialog::SplashApplicationReady()
{
    CloseSplash();
    UI().SetCursor(TCursorKind::Default);
}

void TEMAppSplashDialog::CloseSplash()
{
    if (FWindow) {
        FWindow->hide();
        delete FWindow.data();
    }
}

QString ComposeAppVersionText(const TEMAppSplashDialog& splash)
{
    if (splash.ReleaseType.compare(QStringLiteral("production"), Qt::CaseInsensitive) == 0)
        return splash.Version;
    return splash.Version + u' ' + splash.ReleaseType + u' ' + splash.PreReleaseVersion;
}

QString SplashFileDateText(const QDateTime& when)
{
    return QStringLiteral("File Date [") +
           QLocale::c().toString(when, QStringLiteral("yyyy/MM/dd  h:mm:ss ap")) + u']';
}
