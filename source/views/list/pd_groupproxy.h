#pragma once
// The grid kit's grouping: a proxy that turns a flat list into a tree of one level, a group row
// per distinct value of the group column (in the order the values first appear) with the rows
// of that value beneath it, for a QTreeView. A group row shows "<value> (<n> Items)" in its first
// column and nothing else; its data rows keep every column of the list. Without a group column
// the rows stay flat at the top level.
#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <vector>

class TGroupingProxy : public QAbstractItemModel
{
    Q_OBJECT
  public:
    // Whether a row is a group row (Qt::UserRole + 110 of column 0 answers true).
    static constexpr int IsGroupRole = Qt::UserRole + 110;

    explicit TGroupingProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const { return FSource; }
    // -1: not grouped.
    void SetGroupColumn(int column);
    int GroupColumn() const { return FGroupColumn; }
    // The column whose cell shows a group row's text (the first one on screen).
    void SetGroupTextColumn(int column);

    int GroupCount() const { return int(FGroups.size()); }
    QModelIndex GroupIndex(int group) const { return index(group, 0); }
    QString GroupValue(int group) const { return FGroups.at(std::size_t(group)).Value; }
    bool IsGroup(const QModelIndex& index) const;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct TGroup
    {
        QString Value;
        std::vector<int> Rows; // source rows
    };
    void Rebuild();
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    QPointer<QAbstractItemModel> FSource;
    int FGroupColumn = -1;
    int FGroupTextColumn = 0;
    std::vector<TGroup> FGroups;
    std::vector<int> FGroupOfRow; // per source row: its group
    std::vector<int> FPosOfRow;   // per source row: its place in its group
    std::vector<QMetaObject::Connection> FConnections;
};
