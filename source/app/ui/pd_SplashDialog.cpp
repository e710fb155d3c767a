#include "pd_SplashDialog.h"

#include "UiService.h"
#include "VersionBlock.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TEMAppSplashDialog* Splash = nullptr;

TEMAppSplashDialog::TEMAppSplashDialog()
{
    Splash = this;
}

TEMAppSplashDialog::~TEMAppSplashDialog()
{
    SplashApplicationReady();
    if (Splash == this)
        Splash = nullptr;
}

void TEMAppSplashDialog::ReadVersionBlock(const QString& file)
{
    const auto block = ::ReadVersionBlock(file).value_or(TVersionBlock{});
    auto key = [&](const char* k, const QString& missing = QString()) {
        auto it = block.find(QString::fromLatin1(k));
        return it == block.end() ? missing : it->second;
    };
    ApplicationName = key("ProductName");
    ProductVersion = key("ProductVersion");
    FileVersion = key("FileVersion");
    CompanyName = key("CompanyName");
    CopyRight = key("LegalCopyright");
    ReleaseType = key("ReleaseType", QStringLiteral("N/A"));
    ReleaseBuild = key("ReleaseBuild", QStringLiteral("N/A"));
    PreReleaseVersion = key("PreReleaseVersion", QStringLiteral("N/A"));
    const qsizetype dot = FileVersion.lastIndexOf(u'.');
    Version = dot < 0 ? FileVersion : FileVersion.left(dot);
    Build = dot < 0 ? QString() : FileVersion.mid(dot + 1);
}

void TEMAppSplashDialog::ShowSplash()
{
    if (UseVersionResource)
        ReadVersionBlock(QCoreApplication::applicationFilePath());
    if (!FWindow) {
        FWindow = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint |
                                           Qt::WindowStaysOnTopHint);
        FWindow->setAttribute(Qt::WA_DeleteOnClose);
        FWindow->setFixedSize(475, 171);
        FWindow->setStyleSheet(QStringLiteral("background:#10243e; color:#e8eef6;"));
        auto* layout = new QVBoxLayout(FWindow);
        auto* name = new QLabel(ApplicationName, FWindow);
        name->setStyleSheet(QStringLiteral("font-size:22pt; font-weight:bold;"));
        auto* version = new QLabel(LongVersion(), FWindow);
        version->setObjectName(QStringLiteral("lbVersion"));
        auto* copyright = new QLabel(CopyRight, FWindow);
        auto* action = new QLabel(ActionDesc, FWindow);
        action->setObjectName(QStringLiteral("lbAction"));
        layout->addWidget(name);
        layout->addWidget(version);
        layout->addStretch();
        layout->addWidget(copyright);
        layout->addWidget(action);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            FWindow->move(screen->geometry().center() - FWindow->rect().center());
    }
    FWindow->show();
    FWindow->repaint();
}

void TEMAppSplashDialog::SplashApplicationReady()
{
    if (FWindow)
        FWindow->close();
    UI().SetCursor(TCursorKind::Default);
}
