#pragma once
// Report links of the grid kit. A grid link prints the grid as it stands when the report is
// drawn (portrait), a chart link a chart widget (landscape); both on Letter paper with half-inch
// margins, the report title on the first page only (left and top), an optional page footer
// ("Page n of m" and the date) and, for grids, an optional shrink to the page width; a row the
// grid shows in bold (its font role) prints in bold. Every link
// previews through the registered preview window (Preview), saves PDF (SaveToFile) and prints
// through the printer dialog (Print).
#include "ReportLink.h"
#include "pd_gridsnapshot.h"

#include <QPointer>
#include <QString>
#include <functional>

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

class TGridReportLink : public TCustomReportLink
{
  public:
    // The grid's content, taken when the report is drawn.
    std::function<TGridSnapshot()> Source;
    // Takes the content from a grid of the kit (table or grouped tree).
    void SetGrid(QAbstractItemView* grid);

    void RenderReport(QPagedPaintDevice& device) override;
};

class TChartReportLink : public TCustomReportLink
{
  public:
    TChartReportLink();
    QPointer<QWidget> Chart;
    void RenderReport(QPagedPaintDevice& device) override;
};
