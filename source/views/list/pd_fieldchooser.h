#pragma once
// The grid kit's field chooser: a small tool window listing every column of a grid by caption
// with a tick for the columns shown; ticking shows a column, unticking hides it (the header's
// section). The list follows the header while the window is open.
#include <QDialog>
#include <QPointer>

class QHeaderView;
class QListWidget;

class TFieldChooser : public QDialog
{
    Q_OBJECT
  public:
    TFieldChooser(QHeaderView* header, QWidget* parent = nullptr);
    QListWidget* List() const { return FList; }
    void Refresh();

  private:
    QPointer<QHeaderView> FHeader;
    QListWidget* FList;
    bool FRefreshing = false;
};
