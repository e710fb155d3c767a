/*
 * Builds a one-level tree over a flat source model. Rebuild groups the source rows by the display
 * text of the group column and fills three vectors, and index, parent, rowCount and the two
 * mapping methods read only those vectors. Group rows carry internal id 0 and data rows carry
 * their group number plus 1, so parent() can find the group from the child index alone. Structural
 * signals from the source each force a full reset through Rebuild. Data changes pass through
 * SourceDataChanged, which resets only when a row's group value actually changed. With no group
 * column, every call falls back to the source's flat rows.
 */
#include "pd_groupproxy.h"

#include <unordered_map>

namespace {
// A group row's internal id; data rows carry their group + 1.
constexpr quintptr kTopLevel = 0;
} // namespace

TGroupingProxy::TGroupingProxy(QObject* parent) : QAbstractItemModel(parent) {}

void TGroupingProxy::setSourceModel(QAbstractItemModel* model)
{
    // Drops the previous source's connections first, so a replaced model can no longer trigger a
    // rebuild.
    for (const auto& c : FConnections)
        disconnect(c);
    FConnections.clear();
    FSource = model;
    if (model) {
        auto rebuild = [this] { Rebuild(); };
        // Any structural change can invalidate every group and position, so each of these signals
        // rebuilds the whole tree; header changes are forwarded unchanged.
        FConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, rebuild),
            connect(model, &QAbstractItemModel::layoutChanged, this, rebuild),
            connect(model, &QAbstractItemModel::rowsInserted, this, rebuild),
            connect(model, &QAbstractItemModel::rowsRemoved, this, rebuild),
            connect(model, &QAbstractItemModel::rowsMoved, this, rebuild),
            connect(model, &QAbstractItemModel::columnsInserted, this, rebuild),
            connect(model, &QAbstractItemModel::columnsRemoved, this, rebuild),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    &TGroupingProxy::SourceDataChanged),
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    &QAbstractItemModel::headerDataChanged),
        };
    }
    // Runs for a null model too, which empties the groups and resets attached views.
    Rebuild();
}

void TGroupingProxy::SetGroupColumn(int column)
{
    if (FGroupColumn == column)
        return;
    FGroupColumn = column;
    Rebuild();
}

void TGroupingProxy::SetGroupTextColumn(int column)
{
    if (FGroupTextColumn == column)
        return;
    FGroupTextColumn = column;
    // Only the group rows' text depends on this column, so a repaint of all top-level rows across
    // every column is enough and no rebuild is needed.
    if (!FGroups.empty())
        emit dataChanged(index(0, 0), index(int(FGroups.size()) - 1, columnCount() - 1));
}

void TGroupingProxy::Rebuild()
{
    // Reset brackets the whole rebuild, so views drop every index they hold into the old groups.
    beginResetModel();
    FGroups.clear();
    FGroupOfRow.clear();
    FPosOfRow.clear();
    // A negative group column or a missing source leaves all three vectors empty, and the other
    // methods treat that as flat mode.
    if (FSource && FGroupColumn >= 0) {
        const int rows = FSource->rowCount();
        FGroupOfRow.resize(std::size_t(rows));
        FPosOfRow.resize(std::size_t(rows));
        std::unordered_map<QString, int> byValue;
        for (int r = 0; r < rows; ++r) {
            const QString value = FSource->index(r, FGroupColumn).data(Qt::DisplayRole).toString();
            // try_emplace hands each new value the next group number, so groups keep
            // first-appearance order. For example, source values A, B, A give group A with rows 0
            // and 2 and group B with row 1, and FPosOfRow becomes 0, 0, 1.
            auto [it, added] = byValue.try_emplace(value, int(FGroups.size()));
            if (added)
                FGroups.push_back({value, {}});
            TGroup& g = FGroups[std::size_t(it->second)];
            FGroupOfRow[std::size_t(r)] = it->second;
            FPosOfRow[std::size_t(r)] = int(g.Rows.size());
            g.Rows.push_back(r);
        }
    }
    endResetModel();
}

void TGroupingProxy::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles)
{
    // Regrouping matters only when the changed rectangle spans the group column; any other change
    // is forwarded as it is.
    if (FGroupColumn >= 0 && topLeft.column() <= FGroupColumn &&
        bottomRight.column() >= FGroupColumn) {
        // A changed group value may move rows between groups.
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
            // Compares against the group the row was filed under at the last rebuild.
            const int g = FGroupOfRow.at(std::size_t(r));
            if (FSource->index(r, FGroupColumn).data().toString() !=
                FGroups[std::size_t(g)].Value) {
                Rebuild();
                return;
            }
        }
    }
    // Rows of one source range can land in different groups, so dataChanged is emitted one row at
    // a time rather than as a single rectangle.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex left = mapFromSource(FSource->index(r, topLeft.column()));
        const QModelIndex right = mapFromSource(FSource->index(r, bottomRight.column()));
        emit dataChanged(left, right, roles);
    }
}

bool TGroupingProxy::IsGroup(const QModelIndex& index) const
{
    // In flat mode top-level rows also carry id 0, so the group-column check keeps them from
    // counting as groups.
    return index.isValid() && FGroupColumn >= 0 && index.internalId() == kTopLevel;
}

QModelIndex TGroupingProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !FSource)
        return {};
    if (FGroupColumn < 0)
        return FSource->index(proxyIndex.row(), proxyIndex.column());
    if (proxyIndex.internalId() == kTopLevel)
        return {};
    // The id is the group number plus 1, and the proxy row is the position within that group.
    const TGroup& g = FGroups.at(std::size_t(proxyIndex.internalId() - 1));
    return FSource->index(g.Rows.at(std::size_t(proxyIndex.row())), proxyIndex.column());
}

QModelIndex TGroupingProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    if (FGroupColumn < 0)
        return index(sourceIndex.row(), sourceIndex.column());
    const auto r = std::size_t(sourceIndex.row());
    if (r >= FGroupOfRow.size())
        return {};
    // With the A, B, A example above, source row 2 maps to row 1 under group 0 with id 1.
    return createIndex(FPosOfRow[r], sourceIndex.column(), quintptr(FGroupOfRow[r] + 1));
}

QModelIndex TGroupingProxy::index(int row, int column, const QModelIndex& parent) const
{
    // The rowCount check also rejects children of data rows, since those report no rows.
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kTopLevel);
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TGroupingProxy::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // The parent is always addressed at column 0, matching the only column rowCount gives children
    // to.
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int TGroupingProxy::rowCount(const QModelIndex& parent) const
{
    if (!FSource)
        return 0;
    if (FGroupColumn < 0)
        return parent.isValid() ? 0 : FSource->rowCount();
    if (!parent.isValid())
        return int(FGroups.size());
    // Only column 0 of a group row has children; other columns of a group row report none.
    if (parent.internalId() == kTopLevel && parent.column() == 0)
        return int(FGroups.at(std::size_t(parent.row())).Rows.size());
    return 0;
}

int TGroupingProxy::columnCount(const QModelIndex&) const
{
    return FSource ? FSource->columnCount() : 0;
}

QVariant TGroupingProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsGroup(index)) {
        if (role == IsGroupRole)
            return true;
        if (role == Qt::DisplayRole && index.column() == FGroupTextColumn) {
            const TGroup& g = FGroups.at(std::size_t(index.row()));
            // For example, a group "Open" holding three rows reads "Open (3 Items)".
            return QStringLiteral("%1 (%2 Items)").arg(g.Value).arg(g.Rows.size());
        }
        return {};
    }
    if (role == IsGroupRole)
        return false;
    return mapToSource(index).data(role);
}

bool TGroupingProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex source = mapToSource(index);
    // A group row maps to an invalid index, so edits on it return false.
    return source.isValid() && FSource->setData(source, value, role);
}

Qt::ItemFlags TGroupingProxy::flags(const QModelIndex& index) const
{
    if (IsGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? FSource->flags(source) : Qt::NoItemFlags;
}

QVariant TGroupingProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    return FSource ? FSource->headerData(section, orientation, role) : QVariant();
}
