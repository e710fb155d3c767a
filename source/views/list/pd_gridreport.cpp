#include "pd_gridreport.h"

#include "pd_gridadapter.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QWidget>

namespace {

// Device pixels per point of the page.
qreal Scale(const QPagedPaintDevice& d)
{
    return d.logicalDpiY() / 72.0;
}

} // namespace

qreal TCustomReportLink::TitleHeight(QPainter& p, const QRectF& area) const
{
    if (ReportTitle.isEmpty())
        return 0;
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
    Source = [view] { return view ? SnapshotOfGrid(view) : TGridSnapshot(); };
}

void TGridReportLink::RenderReport(QPagedPaintDevice& device)
{
    const TGridSnapshot grid = Source ? Source() : TGridSnapshot();
    QPainter p;
    if (!p.begin(&device))
        return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    p.setFont(font);
    const qreal dots = Scale(device);
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));

    // Column widths from the screen's, in points, shrunk to the page when asked.
    qreal total = 0;
    for (const TGridSnapshotColumn& c : grid.Columns)
        total += c.Width * 0.75;
    const qreal indent = grid.Grouped ? 12 : 0;
    total += indent;
    qreal factor = dots;
    if (ShrinkToPageWidth && total * dots > page.width())
        factor = page.width() / total;
    const qreal rowHeight = p.fontMetrics().height() * 1.4;
    const qreal footer = PageFooter ? FooterHeight(p) : 0;

    // Pages: the first begins below the title; each repeats the column captions.
    const qreal title = TitleHeight(p, page);
    std::vector<std::pair<int, int>> pages; // first row, row count
    {
        int row = 0;
        qreal top = title;
        do {
            const qreal room = page.height() - footer - top - rowHeight;
            const int fit = std::max(1, int(room / rowHeight));
            const int count = std::min(fit, int(grid.Rows.size()) - row);
            pages.emplace_back(row, std::max(0, count));
            row += std::max(0, count);
            top = 0;
        } while (row < int(grid.Rows.size()));
    }

    for (int n = 0; n < int(pages.size()); ++n) {
        if (n > 0)
            device.newPage();
        qreal y = n == 0 ? DrawTitle(p, page) : 0;
        // Captions.
        qreal x = indent * factor;
        p.save();
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        for (const TGridSnapshotColumn& c : grid.Columns) {
            const QRectF cell(x, y, c.Width * 0.75 * factor, rowHeight);
            p.fillRect(cell, QColor(0xe4, 0xe4, 0xe4));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, c.Caption);
            x += cell.width();
        }
        p.restore();
        y += rowHeight;
        for (int i = pages[std::size_t(n)].first;
             i < pages[std::size_t(n)].first + pages[std::size_t(n)].second; ++i) {
            const TGridSnapshotRow& row = grid.Rows[std::size_t(i)];
            if (row.IsGroup) {
                const QRectF cell(0, y, indent * factor + (total - indent) * factor, rowHeight);
                p.fillRect(cell, QColor(0xf0, 0xf0, 0xf0));
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, row.Text);
            } else {
                p.save();
                if (row.Bold) {
                    QFont b = font;
                    b.setBold(true);
                    p.setFont(b);
                }
                x = indent * factor;
                for (int k = 0; k < int(grid.Columns.size()); ++k) {
                    const TGridSnapshotColumn& c = grid.Columns[std::size_t(k)];
                    const QRectF cell(x, y, c.Width * 0.75 * factor, rowHeight);
                    p.drawRect(cell);
                    p.drawText(cell.adjusted(3, 0, -3, 0),
                               Qt::Alignment(c.Alignment & Qt::AlignHorizontal_Mask) |
                                   Qt::AlignVCenter,
                               row.Texts.value(k));
                    x += cell.width();
                }
                p.restore();
            }
            y += rowHeight;
        }
        DrawFooter(p, page, n + 1, int(pages.size()));
    }
    p.end();
}

TChartReportLink::TChartReportLink()
{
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
            const qreal s = std::min(room.width() / size.width(), room.height() / size.height());
            p.save();
            p.translate(room.left(), room.top());
            p.scale(s, s);
            Chart->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.restore();
        }
    }
    DrawFooter(p, page, 1, 1);
    p.end();
}
