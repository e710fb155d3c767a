#pragma once
// A flow trend chart of the log pages: draws a TTrendModel with Qt Charts. A line with gaps is
// one line series per run of points; the oldest record carries a triangle and the newest a
// circle (one-point scatter series); the bottom axis shows the model's record-number labels
// that fall inside the shown range, each whole.
// The nearest-point tool follows the mouse and the annotation at the top left reads out the
// point under it. Mouse: drag with the left button from top left to bottom right to zoom in,
// from bottom right to top left to reset, hold the right button to pan.
#include "pd_trendmodel.h"

#include <QChartView>
#include <QPointer>
#include <functional>

class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QRubberBand;
class QScatterSeries;
class QValueAxis;

class TLogTrendChart : public QChartView
{
    Q_OBJECT
  public:
    // model: drawn by Redraw; it outlives the chart.
    TLogTrendChart(const TTrendModel& model, QWidget* parent = nullptr);

    // Takes the model's points, axes and titles again.
    void Redraw();
    // The readout of a position (the page answers with the record's text, or none).
    std::function<std::optional<QString>(int position)> ReadoutOf;

    // The nearest-point tool and the annotation; switched off for printing.
    void SetTools(bool on);
    // White background without the gradient for printing, else the screen's gradient.
    void SetPrintLook(bool on);
    // Picks the point nearest to a place in the widget (the mouse's), as the tool does.
    void PickAt(const QPointF& widgetPos);
    // The annotation's text ("()" before any pick).
    QString AnnotationText() const;
    std::optional<int> PickedPosition() const { return FPicked; }

    int RunCount() const { return int(FRuns.size()); }
    QScatterSeries* OldestMarker() const { return FOldest; }
    QScatterSeries* NewestMarker() const { return FNewest; }
    QCategoryAxis* AxisX() const { return FAxisX; }
    QValueAxis* AxisY() const { return FAxisY; }
    // Resets the zoom and pan to the model's ranges.
    void ResetView();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyValueFormat();
    void applyAxisLabels();
    void placeAnnotation();
    void setAnnotation(const QString& text);

    const TTrendModel& FModel;
    std::vector<QLineSeries*> FRuns;
    QScatterSeries* FOldest;
    QScatterSeries* FNewest;
    QScatterSeries* FNearest;
    QCategoryAxis* FAxisX;
    QValueAxis* FAxisY;
    QGraphicsSimpleTextItem* FAnnotation;
    QString FAnnotationText = QStringLiteral("()");
    std::optional<int> FPicked;
    bool FTools = true;
    bool FRelabelling = false;
    QPointer<QRubberBand> FRubber;
    QPoint FDragStart;
    bool FZooming = false;
    bool FPanning = false;
    QPoint FPanLast;
};
