#pragma once
// Report links of the grid kit. A grid link prints the grid as it stands when the report is
// drawn (portrait), a chart link a chart widget (landscape); both on Letter paper with half-inch
// margins, the report title on the first page only (left and top), an optional page footer
// ("Page n of m" and the date); a row the grid shows in bold (its font role) prints in bold. A
// grid's columns are as wide as their printed content (captions in bold) and fill the page
// width; a grid wider than the page shrinks as a whole when asked (ShrinkToPageWidth), else its
// right-hand columns run off the page. Every link
// previews through the registered preview window (Preview), saves PDF (SaveToFile) and prints
// through the printer dialog (Print).
#include "ReportLink.h"
#include "pd_gridsnapshot.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAbstractItemView;
class QPainter;
class QRectF;

class TCustomReportLink : public TReportLink
{
  public:
    QString ReportTitle;
    bool PageFooter = false;
    bool ShrinkToPageWidth = false;

  protected:
    // The title's height on the first page, drawn at the top of area.
    qreal DrawTitle(QPainter& p, const QRectF& area) const;
    qreal TitleHeight(QPainter& p, const QRectF& area) const;
    void DrawFooter(QPainter& p, const QRectF& page, int pageNo, int pageCount) const;
    static qreal FooterHeight(QPainter& p);
};

// Where a printed grid's columns go, in the page's device units before the shrink.
struct TGridReportLayout
{
    std::vector<qreal> Widths; // one per column of the snapshot
    qreal Indent = 0;          // before the first column of a grouped grid
    qreal Scale = 1;           // below 1 when the grid shrinks to the page width
};

class TGridReportLink : public TCustomReportLink
{
  public:
    // The grid's content, taken when the report is drawn.
    std::function<TGridSnapshot()> Source;
    // Takes the content from a grid of the kit (table or grouped tree).
    void SetGrid(QAbstractItemView* grid);

    void RenderReport(QPagedPaintDevice& device) override;
    // The columns' widths on a page of device for that content.
    TGridReportLayout Layout(const TGridSnapshot& grid, QPagedPaintDevice& device) const;
    // The room between a cell's border and its text.
    static qreal CellPadding(const QPagedPaintDevice& device);
};

class TChartReportLink : public TCustomReportLink
{
  public:
    TChartReportLink();
    QPointer<QWidget> Chart;
    void RenderReport(QPagedPaintDevice& device) override;
};
