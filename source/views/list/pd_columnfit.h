#pragma once
// Keeps a table view's shown columns sized to their content within the view's width (see
// pd_columnwidths.h): the captions and the widest cells show whole, bold rows included, and the
// columns fill the view when there is room. The widths follow the rows, the captions, the font,
// the shown columns and the view's width. The header stays interactive: a border the user
// drags keeps that column at the user's width from then on, the others share what is left.
#include <QObject>
#include <QPointer>
#include <QTableView>
#include <map>

class QTimer;

class TColumnFitter : public QObject
{
    Q_OBJECT
  public:
    // Lives as long as the view (its child).
    explicit TColumnFitter(QTableView* view);

    // Sizes the columns now; FitLater once on the next turn of the event loop, however often it
    // is asked meanwhile (a download changes every row).
    void Fit();
    void FitLater();
    // The lines a caption may wrap into (a long caption of the log grids takes two).
    void SetHeaderLines(int lines);
    bool HasUserWidth(int column) const { return FUserWidths.count(column) > 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchModel();
    void contentChanged();
    int captionWidth(int column) const;
    // What a column's caption and widest cell need, in pixels.
    int contentWidth(int column) const;

    QPointer<QTableView> FView;
    // The watched objects by identity: the filter also sees events while the view is being
    // destroyed, when it is no longer a table view and must not be used as one.
    QPointer<QObject> FViewObject;
    QPointer<QObject> FViewport;
    QPointer<QObject> FHeaderViewport;
    QPointer<QAbstractItemModel> FModel;
    QTimer* FLater;
    std::map<int, int> FUserWidths;
    std::map<int, int> FNeeds; // by column, while the content stays as it was
    int FHeaderLines = 1;
    bool FFitting = false;
    bool FUserDragging = false;
};
