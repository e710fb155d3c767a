/*
 * Paints grid and chart reports onto a paged device. The grid report takes a snapshot through
 * Source and sizes each column from its caption and widest cell. It then splits the rows into
 * pages, each repeating the bold captions, and draws group rows as shaded bands over the full
 * width. Sizes are device pixels, with points turned into pixels by the device's vertical DPI; a
 * grid wider than the page can be scaled down as a whole. The chart report scales one widget to
 * fit under the title, and both reports share the title and the footer.
 */
#include "pd_gridreport.h"

#include "pd_columnwidths.h"
#include "pd_gridadapter.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {

// Device pixels per point of the page.
qreal Scale(const QPagedPaintDevice& d)
{
    // A point is 1/72 inch, so a device at 600 dpi gives about 8.33 pixels per point.
    return d.logicalDpiY() / 72.0;
}

} // namespace

qreal TCustomReportLink::TitleHeight(QPainter& p, const QRectF& area) const
{
    if (ReportTitle.isEmpty())
        return 0;
    // The wrapped title text plus half a line of space below it; measuring and drawing use the
    // same flags, so the page split and the drawn title agree.
    return p.boundingRect(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ReportTitle)
               .height() +
           p.fontMetrics().height() * 0.5;
}

qreal TCustomReportLink::DrawTitle(QPainter& p, const QRectF& area) const
{
    if (ReportTitle.isEmpty())
        return 0;
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ReportTitle);
    return TitleHeight(p, area);
}

qreal TCustomReportLink::FooterHeight(QPainter& p)
{
    return p.fontMetrics().height() * 1.5;
}

void TCustomReportLink::DrawFooter(QPainter& p, const QRectF& page, int pageNo, int pageCount) const
{
    if (!PageFooter)
        return;
    // The footer takes the page's last text line, with the page number on the left and today's
    // date on the right.
    const QRectF line(page.left(), page.bottom() - p.fontMetrics().height(), page.width(),
                      p.fontMetrics().height());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Page %1 of %2").arg(pageNo).arg(pageCount));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
               QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

void TGridReportLink::SetGrid(QAbstractItemView* grid)
{
    QPointer<QAbstractItemView> view(grid);
    // The snapshot is taken when the report renders, not now; a view destroyed in the meantime
    // gives an empty snapshot.
    Source = [view] { return view ? SnapshotOfGrid(view) : TGridSnapshot(); };
}

namespace {

QFont ReportFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    return font;
}

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

TGridReportLayout TGridReportLink::Layout(const TGridSnapshot& grid,
                                          QPagedPaintDevice& device) const
{
    const qreal dots = Scale(device);
    const QFont font = ReportFont();
    const QFontMetricsF regular(font, &device);
    const QFontMetricsF bold(Bold(font), &device);
    // Padding on both sides of the cell text.
    const qreal padding = 2 * CellPadding(device);

    // What each column's caption (bold) and its widest cell need, bold rows in bold.
    std::vector<TColumnNeed> needs;
    for (int k = 0; k < int(grid.Columns.size()); ++k) {
        qreal need = bold.horizontalAdvance(grid.Columns[std::size_t(k)].Caption);
        // Group rows span the whole width, so they take no part in column sizing.
        for (const TGridSnapshotRow& row : grid.Rows)
            if (!row.IsGroup)
                need = std::max(need,
                                (row.Bold ? bold : regular).horizontalAdvance(row.Texts.value(k)));
        // Example: caption 40.2 px, widest cell 61.5 px, padding 2 × 3 points at 300 dpi = 25 px,
        // so need = ceil(61.5 + 25) = 87.
        needs.push_back({int(std::ceil(need + padding)), std::nullopt});
    }
    TGridReportLayout layout;
    // Grouped reports keep a 12-point strip on the left, which data rows leave empty and group
    // bands cover.
    layout.Indent = grid.Grouped ? 12 * dots : 0;
    const qreal pageWidth = device.width();
    qreal total = layout.Indent;
    // total is the full width the columns need; it decides the shrink below, while FitColumnWidths
    // gets only the width left after the indent.
    for (const TColumnNeed& n : needs)
        total += n.Content;
    // Columns fill the page when their content leaves room; a grid wider than the page shrinks
    // as a whole, text included, so that nothing is cut.
    const std::vector<int> widths =
        FitColumnWidths(needs, int(std::floor(pageWidth - layout.Indent)));
    layout.Widths.assign(widths.begin(), widths.end());
    // Example: needs totalling 3000 px on a 2400 px wide page give a scale of 0.8.
    if (ShrinkToPageWidth && total > pageWidth)
        layout.Scale = pageWidth / total;
    return layout;
}

qreal TGridReportLink::CellPadding(const QPagedPaintDevice& device)
{
    return 3 * Scale(device);
}

void TGridReportLink::RenderReport(QPagedPaintDevice& device)
{
    // Without a Source the snapshot is empty, and the report still renders one page.
    const TGridSnapshot grid = Source ? Source() : TGridSnapshot();
    const TGridReportLayout layout = Layout(grid, device);
    QPainter p;
    if (!p.begin(&device))
        return;
    const QFont font = ReportFont();
    p.setFont(font);
    // Everything after this is drawn in unscaled units, so the page rectangle is enlarged by the
    // same factor.
    p.scale(layout.Scale, layout.Scale);
    // The page in the painter's units: a shrunk report has more room.
    const QRectF page(QPointF(0, 0),
                      QSizeF(device.width() / layout.Scale, device.height() / layout.Scale));
    const qreal pad = CellPadding(device);
    qreal total = layout.Indent;
    for (qreal w : layout.Widths)
        total += w;
    // Each row is 1.4 text lines tall.
    const qreal rowHeight = p.fontMetrics().height() * 1.4;
    const qreal footer = PageFooter ? FooterHeight(p) : 0;

    // Pages: the first begins below the title; each repeats the column captions.
    const qreal title = TitleHeight(p, page);
    std::vector<std::pair<int, int>> pages; // first row, row count
    {
        int row = 0;
        qreal top = title;
        // do-while, so an empty grid still gets one page holding only the captions. Example: page
        // 1000, footer 30, title 100 and row height 20 give room 850 and fit 42. At least one row
        // goes on each page, even when the room is smaller than a row.
        do {
            const qreal room = page.height() - footer - top - rowHeight;
            const int fit = std::max(1, int(room / rowHeight));
            const int count = std::min(fit, int(grid.Rows.size()) - row);
            pages.emplace_back(row, std::max(0, count));
            row += std::max(0, count);
            // Only the first page carries the title.
            top = 0;
        } while (row < int(grid.Rows.size()));
    }

    for (int n = 0; n < int(pages.size()); ++n) {
        // The device is already on its first page, so only later pages are opened.
        if (n > 0)
            device.newPage();
        qreal y = n == 0 ? DrawTitle(p, page) : 0;
        // Captions.
        qreal x = layout.Indent;
        p.save();
        p.setFont(Bold(font));
        for (int k = 0; k < int(grid.Columns.size()); ++k) {
            const QRectF cell(x, y, layout.Widths[std::size_t(k)], rowHeight);
            p.fillRect(cell, QColor(0xe4, 0xe4, 0xe4));
            p.drawRect(cell);
            p.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       grid.Columns[std::size_t(k)].Caption);
            x += cell.width();
        }
        p.restore();
        y += rowHeight;
        for (int i = pages[std::size_t(n)].first;
             i < pages[std::size_t(n)].first + pages[std::size_t(n)].second; ++i) {
            const TGridSnapshotRow& row = grid.Rows[std::size_t(i)];
            if (row.IsGroup) {
                // Group rows start at x 0 and run across the indent and every column.
                const QRectF cell(0, y, total, rowHeight);
                p.fillRect(cell, QColor(0xf0, 0xf0, 0xf0));
                p.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           row.Text);
            } else {
                p.save();
                if (row.Bold)
                    p.setFont(Bold(font));
                x = layout.Indent;
                for (int k = 0; k < int(grid.Columns.size()); ++k) {
                    const TGridSnapshotColumn& c = grid.Columns[std::size_t(k)];
                    const QRectF cell(x, y, layout.Widths[std::size_t(k)], rowHeight);
                    p.drawRect(cell);
                    // Only the column's horizontal alignment is kept; every cell is centred
                    // vertically.
                    p.drawText(cell.adjusted(pad, 0, -pad, 0),
                               Qt::Alignment(c.Alignment & Qt::AlignHorizontal_Mask) |
                                   Qt::AlignVCenter,
                               row.Texts.value(k));
                    x += cell.width();
                }
                p.restore();
            }
            y += rowHeight;
        }
        // Page numbers shown are 1-based.
        DrawFooter(p, page, n + 1, int(pages.size()));
    }
    p.end();
}

TChartReportLink::TChartReportLink()
{
    // Chart reports start in landscape.
    PageLayout.setOrientation(QPageLayout::Landscape);
}

void TChartReportLink::RenderReport(QPagedPaintDevice& device)
{
    QPainter p;
    if (!p.begin(&device))
        return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    p.setFont(font);
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const qreal top = DrawTitle(p, page);
    const qreal footer = PageFooter ? FooterHeight(p) : 0;
    if (Chart) {
        const QRectF room(0, top, page.width(), page.height() - top - footer);
        const QSize size = Chart->size();
        if (!size.isEmpty()) {
            // The smaller ratio keeps the chart's aspect and fits both sides; room 1000×600 and
            // chart 500×400 give s = min(2, 1.5) = 1.5.
            const qreal s = std::min(room.width() / size.width(), room.height() / size.height());
            p.save();
            p.translate(room.left(), room.top());
            p.scale(s, s);
            // The widget paints itself and its children through the painter's transform, at the
            // room's top-left corner.
            Chart->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.restore();
        }
    }
    // A chart report has one page.
    DrawFooter(p, page, 1, 1);
    p.end();
}
