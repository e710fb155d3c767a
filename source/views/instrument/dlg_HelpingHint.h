#pragma once
// The zoom/pan quick reference of the trend charts: a small fixed-size modal box, one for the
// whole program, made on first use and freed at the end.
#include <QDialog>

class QLabel;
class QPushButton;

class TdlgHelpingHint : public QDialog
{
    Q_OBJECT
  public:
    TdlgHelpingHint();
    // Shows the box modally, centred on the main window; true when it was closed with OK.
    bool Execute();

    QLabel* imgInfo;
    QLabel* lblTitle;
    QLabel* lblHint;
    QPushButton* btnOK;

    static constexpr QSize ClientSize{356, 253};
};

TdlgHelpingHint* dlgHelpingHint();
void FreeHelpingHintDialog();
