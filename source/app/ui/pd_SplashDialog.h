#pragma once
// The splash component: the program's name, version and the action text while it loads.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

class TEMAppSplashDialog
{
  public:
    TEMAppSplashDialog();
    ~TEMAppSplashDialog();

    QString ApplicationName;
    QString Version;
    QString Build;
    QString CopyRight;
    QString ReleaseType;
    QString ReleaseBuild;
    QString PreReleaseVersion;
    QString CompanyName;
    QString FileVersion;
    QString ProductVersion;
    QString ActionDesc;
    bool UseVersionResource = false;

    void ReadVersionBlock(const QString& file);
    void ShowSplash();
    void SplashApplicationReady();
    QString LongVersion() const { return QStringLiteral("Version ") + Version; }

  private:
    QPointer<QWidget> FWindow;
};

extern TEMAppSplashDialog* Splash;
