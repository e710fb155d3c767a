#pragma once
// The splash component: the program's name, version, build and release type from the version
// block, the splash window while the program loads, and the version texts the rest of the
// program shows.
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// The splash window: no border, on top, centred on the screen, 475 x 171.
class TfrmAppSplashScreen : public QWidget
{
    Q_OBJECT
  public:
    TfrmAppSplashScreen();
    QLabel* lbApplicationName;
    QLabel* lbVersion;
    QLabel* lbReleaseType;
    QLabel* lbPreReleaseVersion;
    QLabel* lbCopyRight;
    QLabel* lbAction;
    QLabel* lblReleaseBuild;
    QLabel* lbCreationDate;
    QLabel* imgAppIcon;
    QLabel* lbRelease;

  protected:
    void paintEvent(QPaintEvent* e) override;
};

class TEMAppSplashDialog
{
  public:
    TEMAppSplashDialog();
    // Closes a window still shown.
    ~TEMAppSplashDialog();
    TEMAppSplashDialog(const TEMAppSplashDialog&) = delete;
    TEMAppSplashDialog& operator=(const TEMAppSplashDialog&) = delete;

    QString ApplicationName;
    QString Version;
    QString Build;
    QString CopyRight;
    QDateTime CreationDate;
    QString PreReleaseVersion;
    QString ReleaseType;
    QString ReleaseBuild;
    bool UseVersionResource = false;
    QString ActionDesc;
    QString CompanyName;
    QString FileVersion;
    QString ProductVersion;

    QString LongVersion() const { return QStringLiteral("Version ") + Version; }
    // "Version 2.1.0 - BETA 3" for a pre-release, "Version 2.1.0 build 70" otherwise.
    QString GetVersionText() const;
    // True for the release types "ALPHA" and "BETA" (without regard to case).
    bool IsPreRelease() const;

    // Takes the texts from the version block of file (file version 2.1.0.70 gives Version
    // 2.1.0 and Build 70).
    void ReadVersionResource(const QString& file);
    // Fills the window's texts (from the program file's block with UseVersionResource) and
    // shows it, painted at once.
    void ShowSplash();
    // Closes the splash and puts back the default cursor.
    void SplashApplicationReady();
    // Hides and frees the window.
    void CloseSplash();
    TfrmAppSplashScreen* Window() const { return FWindow; }

  private:
    QPointer<TfrmAppSplashScreen> FWindow;
};

// The one splash component (set while it exists).
extern TEMAppSplashDialog* Splash;

// The version text of the program: Version, and for any release type other than "production"
// a space, the release type, a space and the pre-release version.
QString ComposeAppVersionText(const TEMAppSplashDialog& splash);
// "File Date [2011/03/15  3:07:09 pm]".
QString SplashFileDateText(const QDateTime& when);
