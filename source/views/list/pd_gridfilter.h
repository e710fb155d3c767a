#pragma once
// The grid kit's filter: a proxy that keeps the rows whose cells contain, without regard to
// case, the text typed for their column, and the filter row above a grid where those texts are
// typed (one field per column, kept over its column as columns move and resize). An inactive
// filter keeps every row; its texts stay for when it is switched on again.
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QWidget>

class QHeaderView;

class TGridFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
  public:
    explicit TGridFilterProxy(QObject* parent = nullptr);

    bool Active() const { return FActive; }
    void SetActive(bool active);
    QString ColumnFilter(int column) const { return FFilters.value(column); }
    void SetColumnFilter(int column, const QString& text);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    bool FActive = false;
    QMap<int, QString> FFilters;
};

class TGridFilterRow : public QWidget
{
    Q_OBJECT
  public:
    // header: the grid's header, whose sections the fields follow.
    TGridFilterRow(QHeaderView* header, TGridFilterProxy* proxy, QWidget* parent = nullptr);
    // The field of a model column (null when there is none).
    QLineEdit* Field(int column) const;
    void Rebuild();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Place();
    QPointer<QHeaderView> FHeader;
    QPointer<TGridFilterProxy> FProxy;
    QList<QPointer<QLineEdit>> FFields;
};
