#pragma once
// The read-me viewer: a window of its own that shows an HTML page (the read-me file, the
// troubleshooting hints) with a title and a size, as a separate helper program would. Links to
// other pages of the folder open in the same window; web links go to the desktop's browser.
#include <QSize>
#include <QWidget>

class QTextBrowser;

class TfrmReadMe : public QWidget
{
    Q_OBJECT
  public:
    TfrmReadMe(const QString& page, const QString& title, QWidget* owner = nullptr);
    QTextBrowser* Browser() const { return FBrowser; }

    // Opens page in a new viewer of width x height (kept inside the screen), centred on the
    // screen. Returns the window; it frees itself when closed. Opened for a modal dialog (owner),
    // the viewer is a window of that dialog, so the dialog's modality leaves it usable.
    static TfrmReadMe* ShowPage(const QString& page, int width, int height, const QString& title,
                                QWidget* owner = nullptr);
    // Closes every viewer (the program is ending).
    static void CloseAll();
    // Room left on the screen for the window manager's title bar and borders.
    inline static const QSize FrameAllowance{16, 48};

  private:
    QTextBrowser* FBrowser;
};
