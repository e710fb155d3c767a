/*
 * Draws a trend model as a Qt chart: one line series per run of points, triangle and circle
 * markers on the oldest and newest records, and a dotted ring on the point picked under the mouse.
 * Redraw rebuilds the series from the model and then resets the view, and the axes' rangeChanged
 * signals keep the Y label format and the X record labels in step with every zoom or pan. Mouse
 * presses, moves and releases drive a rubber-band zoom, a right-button pan and the picking, which
 * reads its text out through the ReadoutOf callback.
 */
#include "pd_logtrendchart.h"

#include "Guarded.h"

#include <QCategoryAxis>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

QScatterSeries* markerSeries(QChart* chart, QScatterSeries::MarkerShape shape, const QColor& color,
                             qreal size)
{
    auto* s = new QScatterSeries(chart);
    s->setMarkerShape(shape);
    s->setMarkerSize(size);
    s->setColor(color);
    s->setBorderColor(Qt::black);
    return s;
}

} // namespace

TLogTrendChart::TLogTrendChart(const TTrendModel& model, QWidget* parent)
    : QChartView(new QChart, parent), FModel(model)
{
    // Built with its chart: a view made without one makes a chart of its own, which setChart()
    // would let go of without freeing.
    QChart* chart = this->chart();
    setRenderHint(QPainter::Antialiasing);
    // Move events must arrive without a button held, or the nearest-point tool would follow the
    // mouse only while dragging.
    setMouseTracking(true);
    chart->legend()->hide();
    chart->setTitle(model.ChartTitle());
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(11);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(QColor(0x80, 0, 0)); // maroon
    SetPrintLook(false);

    FAxisX = new QCategoryAxis(chart);
    // Each record label sits on its own X value rather than between two category bounds.
    FAxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The axis would cut a label to the width of an equal share of the axis, and the first
    // label (at 1) to nothing; record numbers are short and stand apart.
    FAxisX->setTruncateLabels(false);
    FAxisY = new QValueAxis(chart);
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);
    // Any Y range change, from a zoom, a pan or ResetView, picks the decimal count anew for the
    // new span.
    connect(FAxisY, &QValueAxis::rangeChanged, this,
            [this] { guarded([this] { applyValueFormat(); }); });
    connect(FAxisX, &QValueAxis::rangeChanged, this,
            [this] { guarded([this] { applyAxisLabels(); }); });

    FOldest = markerSeries(chart, QScatterSeries::MarkerShapeTriangle, QColor(Qt::yellow), 12);
    FNewest = markerSeries(chart, QScatterSeries::MarkerShapeCircle, QColor(Qt::yellow), 11);
    // A ring with a transparent fill and a dotted grey outline, drawn over the picked point rather
    // than hiding it.
    FNearest = new QScatterSeries(chart);
    FNearest->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    FNearest->setMarkerSize(16);
    FNearest->setColor(Qt::transparent);
    FNearest->setPen(QPen(Qt::gray, 1.5, Qt::DotLine));
    // attachAxis needs the series already in the chart, so each is added first.
    for (QScatterSeries* s : {FOldest, FNewest, FNearest}) {
        chart->addSeries(s);
        s->attachAxis(FAxisX);
        s->attachAxis(FAxisY);
    }
    // A child of the chart item; Z value 20 lifts it above the plotted series, and it starts with
    // the "()" text.
    FAnnotation = new QGraphicsSimpleTextItem(chart);
    FAnnotation->setZValue(20);
    setAnnotation(FAnnotationText);
    Redraw();
}

void TLogTrendChart::Redraw()
{
    QChart* c = chart();
    // removeSeries hands the series back to the caller, so each old run is deleted here.
    for (QLineSeries* s : FRuns) {
        c->removeSeries(s);
        delete s;
    }
    FRuns.clear();
    for (const auto& run : FModel.Runs()) {
        auto* s = new QLineSeries(c);
        QList<QPointF> points;
        points.reserve(qsizetype(run.size()));
        for (const TTrendPoint& p : run)
            points.append({p.X(), p.Value});
        // Fills the series in one call from the prepared list.
        s->replace(points);
        s->setPen(QPen(QColor(0x1F, 0x4E, 0xA0), 2));
        // Points carry no marker but the two ends; a record between two gaps would draw
        // nothing at all without its dot.
        s->setPointsVisible(run.size() == 1);
        s->setMarkerSize(4);
        c->addSeries(s);
        s->attachAxis(FAxisX);
        s->attachAxis(FAxisY);
        FRuns.push_back(s);
    }
    FOldest->clear();
    FNewest->clear();
    FNearest->clear();
    const auto& values = FModel.Values();
    // Values are optional; a first record with no value gets no triangle.
    if (!values.empty() && values.front())
        FOldest->append(1, *values.front());
    const int newest = FModel.NewestPosition();
    // A newest position of -1 or one past the values means no circle; records are plotted at
    // position + 1, so position 0 sits at X 1.
    if (newest >= 0 && newest < int(values.size()) && values[std::size_t(newest)])
        FNewest->append(newest + 1, *values[std::size_t(newest)]);
    // The markers stay above the lines.
    for (QScatterSeries* s : {FOldest, FNewest, FNearest}) {
        // Series added later paint above earlier ones; removing a series detaches its axes, so
        // both are attached again.
        c->removeSeries(s);
        c->addSeries(s);
        s->attachAxis(FAxisX);
        s->attachAxis(FAxisY);
    }

    FAxisX->setTitleText(FModel.BottomTitle());
    FAxisY->setTitleText(FModel.LeftTitle());
    // Positions of the old pick may name other records now, so the pick and the annotation are
    // cleared.
    FPicked.reset();
    setAnnotation(QString());
    ResetView();
    applyAxisLabels(); // the labels name other records now, whether the range changed or not
}

void TLogTrendChart::applyAxisLabels()
{
    // Changing the categories can itself raise rangeChanged; the flag stops that from starting
    // another rebuild inside this one.
    if (FRelabelling)
        return;
    FRelabelling = true;
    // Only the labels inside the shown range: the axis puts one beyond it at the range's edge,
    // where a zoomed chart piles them up.
    const double min = FAxisX->min(), max = FAxisX->max();
    // Every old label goes, whatever its range.
    for (const QString& label : FAxisX->categoriesLabels())
        FAxisX->remove(label);
    // The first category's lower bound starts at the model's left edge.
    FAxisX->setStartValue(FModel.AxisXMin());
    for (const TTrendLabel& l : FModel.AxisLabels())
        if (l.X >= min && l.X <= max)
            FAxisX->append(l.Text, l.X);
    FRelabelling = false;
}

void TLogTrendChart::ResetView()
{
    // Drops the chart's own zoom before the model's ranges are set. applyValueFormat runs
    // explicitly because an unchanged range emits no rangeChanged.
    chart()->zoomReset();
    FAxisX->setRange(FModel.AxisXMin(), FModel.AxisXMax());
    FAxisY->setRange(FModel.AxisYMin(), FModel.AxisYMax());
    applyValueFormat();
}

void TLogTrendChart::applyValueFormat()
{
    // The format is a printf pattern, e.g. 2 decimals gives "%.2f".
    const int decimals = TTrendModel::ValueDecimals(FAxisY->max() - FAxisY->min());
    FAxisY->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + u'f');
}

void TLogTrendChart::SetTools(bool on)
{
    FTools = on;
    // PickAt returns at once while the tools are off, so the ring and the annotation freeze
    // hidden.
    FNearest->setVisible(on);
    FAnnotation->setVisible(on);
}

void TLogTrendChart::SetPrintLook(bool on)
{
    if (on) {
        chart()->setBackgroundBrush(Qt::white);
        return;
    }
    QLinearGradient gradient(0, 0, 0, 1);
    // Coordinates are fractions of the background's box, so the gradient runs from white at the
    // top to silver at the bottom at any size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0)); // silver
    chart()->setBackgroundBrush(gradient);
}

QString TLogTrendChart::AnnotationText() const
{
    return FAnnotationText;
}

void TLogTrendChart::setAnnotation(const QString& text)
{
    FAnnotationText = text;
    FAnnotation->setText(text);
    placeAnnotation();
}

void TLogTrendChart::placeAnnotation()
{
    const QRectF plot = chart()->plotArea();
    // Pinned 4 px right and 2 px below the plot area's top left corner; the plot area moves on
    // resize, hence the call from resizeEvent.
    FAnnotation->setPos(plot.left() + 4, plot.top() + 2);
}

void TLogTrendChart::PickAt(const QPointF& widgetPos)
{
    if (!FTools)
        return;
    // Widget pixels go to the scene, then to chart item coordinates, then to axis values.
    const QPointF scenePos = mapToScene(widgetPos.toPoint());
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(scenePos));
    const QRectF plot = chart()->plotArea();
    // Pixels per axis unit; the 1e-9 floor keeps a collapsed range from dividing by zero. E.g. a
    // 600 px plot over X 1 to 101 gives 6 px per unit.
    const double xScale = plot.width() / std::max(1e-9, FAxisX->max() - FAxisX->min());
    const double yScale = plot.height() / std::max(1e-9, FAxisY->max() - FAxisY->min());
    const auto position = FModel.NearestPosition(value.x(), value.y(), xScale, yScale);
    if (!position)
        return; // the annotation stays as it was
    // Without a callback, or when it gives no text, the pick and the annotation stay unchanged.
    const auto text = ReadoutOf ? ReadoutOf(*position) : std::nullopt;
    if (!text)
        return;
    FPicked = position;
    FNearest->clear();
    // Position p is drawn at X p + 1, matching the oldest and newest markers.
    FNearest->append(*position + 1, *FModel.Values()[std::size_t(*position)]);
    setAnnotation(*text);
}

void TLogTrendChart::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        if (event->button() == Qt::LeftButton) {
            FZooming = true;
            FDragStart = event->position().toPoint();
            // Made on the first left press and kept for later drags.
            if (!FRubber)
                FRubber = new QRubberBand(QRubberBand::Rectangle, this);
            FRubber->setGeometry(QRect(FDragStart, QSize()));
            FRubber->show();
        } else if (event->button() == Qt::RightButton) {
            FPanning = true;
            FPanLast = event->position().toPoint();
            setCursor(Qt::ClosedHandCursor);
        }
    });
    // The event is always accepted and never passed to QChartView, so the base class's own mouse
    // handling does not run.
    event->accept();
}

void TLogTrendChart::mouseMoveEvent(QMouseEvent* event)
{
    guarded([&] {
        const QPoint pos = event->position().toPoint();
        if (FZooming && FRubber)
            FRubber->setGeometry(QRect(FDragStart, pos).normalized());
        if (FPanning) {
            const QPoint d = pos - FPanLast;
            // The content follows the hand: dragging 10 px right and 5 px down scrolls by (-10,
            // 5), the Y sign flipped because widget Y grows downward.
            chart()->scroll(-d.x(), d.y());
            FPanLast = pos;
        }
        // Picks on every move, during a drag or pan too.
        PickAt(pos);
    });
    event->accept();
}

void TLogTrendChart::mouseReleaseEvent(QMouseEvent* event)
{
    guarded([&] {
        const QPoint pos = event->position().toPoint();
        if (FZooming && event->button() == Qt::LeftButton) {
            FZooming = false;
            if (FRubber)
                FRubber->hide();
            const QPoint d = pos - FDragStart;
            // A drag more than 4 px right and down zooms into the band; one more than 4 px left
            // and up resets. Any other drag does nothing.
            if (d.x() > 4 && d.y() > 4) {
                const QRectF area = QRectF(mapToScene(FDragStart), mapToScene(pos)).normalized();
                // zoomIn takes a rectangle in chart item coordinates, so the scene rectangle is
                // mapped into the chart.
                chart()->zoomIn(chart()->mapFromScene(area).boundingRect());
            } else if (d.x() < -4 && d.y() < -4) {
                ResetView();
            }
        } else if (FPanning && event->button() == Qt::RightButton) {
            FPanning = false;
            unsetCursor();
        }
    });
    event->accept();
}

void TLogTrendChart::resizeEvent(QResizeEvent* event)
{
    // The base class resizes the chart first, so the annotation is placed by the new plot area.
    QChartView::resizeEvent(event);
    placeAnnotation();
}
