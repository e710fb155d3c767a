#include "pd_columnfit.h"

#include "Guarded.h"
#include "pd_columnwidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

TColumnFitter::TColumnFitter(QTableView* view)
    : QObject(view), FView(view), FLater(new QTimer(this))
{
    FLater->setSingleShot(true);
    FLater->setInterval(0);
    connect(FLater, &QTimer::timeout, this, [this] { guarded([this] { Fit(); }); });
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (FFitting)
            return;
        if (FUserDragging && size > 0)
            FUserWidths[column] = size;
        else
            contentChanged(); // a column shown or hidden
    });
    FViewObject = view;
    FViewport = view->viewport();
    FHeaderViewport = header->viewport();
    header->viewport()->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    watchModel();
}

void TColumnFitter::watchModel()
{
    if (FModel)
        FModel->disconnect(this);
    FModel = FView ? FView->model() : nullptr;
    if (!FModel)
        return;
    const auto later = [this] { contentChanged(); };
    connect(FModel, &QAbstractItemModel::modelReset, this, later);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, later);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, later);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, later);
    connect(FModel, &QAbstractItemModel::columnsInserted, this, later);
    connect(FModel, &QAbstractItemModel::columnsRemoved, this, later);
    connect(FModel, &QAbstractItemModel::headerDataChanged, this, later);
    // A changed row may need more room, or less (a record marked as read is no longer bold).
    connect(FModel, &QAbstractItemModel::dataChanged, this, later);
}

void TColumnFitter::FitLater()
{
    FLater->start();
}

void TColumnFitter::contentChanged()
{
    FNeeds.clear();
    FitLater();
}

void TColumnFitter::SetHeaderLines(int lines)
{
    FHeaderLines = std::max(1, lines);
    contentChanged();
}

int TColumnFitter::captionWidth(int column) const
{
    const QHeaderView* header = FView->horizontalHeader();
    const QString caption = FView->model()->headerData(column, Qt::Horizontal).toString();
    // The header paints the caption of a column that holds selected cells in bold: measure it
    // so, as the header itself does. The model's size hint is the width a column starts with,
    // not what its caption needs.
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = caption;
    option.fontMetrics = fm;
    if (header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    const int oneLineSection =
        header->style()
            ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
            .width();
    if (FHeaderLines <= 1 || caption.isEmpty())
        return oneLineSection;
    const int oneLine = fm.horizontalAdvance(caption);
    // The narrowest width in which the caption breaks into no more lines than the header has.
    const int allowed = FHeaderLines * fm.lineSpacing();
    auto fits = [&](int width) {
        return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, caption).height() <=
               allowed;
    };
    int low = 1, high = std::max(1, oneLine);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (fits(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return oneLineSection - oneLine + high;
}

int TColumnFitter::contentWidth(int column) const
{
    if (!FView || !FView->model())
        return 0;
    // The table view keeps its override protected; the item view's is public and the same call.
    const QAbstractItemView* view = FView.data();
    return std::max(captionWidth(column), view->sizeHintForColumn(column));
}

void TColumnFitter::Fit()
{
    FLater->stop();
    if (!FView)
        return;
    if (FView->model() != FModel)
        watchModel();
    if (!FModel)
        return;
    QHeaderView* header = FView->horizontalHeader();
    std::vector<int> shown;
    std::vector<TColumnNeed> needs;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        shown.push_back(column);
        // The needs are measured again only when the content changed, not when the view's width
        // did: measuring reads every row.
        auto known = FNeeds.find(column);
        if (known == FNeeds.end())
            known = FNeeds.emplace(column, contentWidth(column)).first;
        TColumnNeed need{known->second, std::nullopt};
        if (const auto user = FUserWidths.find(column); user != FUserWidths.end())
            need.UserWidth = user->second;
        needs.push_back(need);
    }
    const std::vector<int> widths = FitColumnWidths(needs, FView->viewport()->width());
    FFitting = true;
    for (std::size_t i = 0; i < shown.size(); ++i)
        header->resizeSection(shown[i], widths[i]);
    FFitting = false;
}

bool TColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FHeaderViewport) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            FUserDragging = true;
        else if (event->type() == QEvent::MouseButtonRelease) {
            FUserDragging = false;
            if (!FUserWidths.empty())
                FitLater();
        }
    } else if (watched == FViewport) {
        if (event->type() == QEvent::Resize)
            FitLater();
    } else if (watched == FViewObject) {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            contentChanged();
    }
    return QObject::eventFilter(watched, event);
}
