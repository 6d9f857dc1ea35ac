/*
 * Draws a report's monthly invoice sums as three line series on a chart that it installs into the
 * given view, and keeps the month and value marks readable as the plot area changes size. show()
 * clears everything, then fills the series with one x step per month (x = 1 to n), sets the y
 * range with headroom and creates one boxed text mark per point for the first two series.
 * layoutMarks() then chooses label orientation, month thinning and mark placement from the pixel
 * width of one step. It runs again through a queued connection whenever the plot area changes, and
 * m_layingOut keeps layouts from nesting. When the first series is emptied from outside, the marks
 * and month labels go with it, so no mark outlives its point.
 */
#include "gui/figures/ReportChart.h"

#include "core/common/Formats.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The legend names of the three series, in series order: entry i names series i.
const char* const kSeriesTitles[] = {
    "Bezahlte Rechnungen",
    "Bezahlte und offene Rechnungen",
    "Trend der bezahlten Rechnungen über drei Monate",
};

const QColor kMaroon(128, 0, 0);
const QColor kOlive(128, 128, 0);

} // namespace

// The object is a child of the view and is destroyed with it; the chart built here is handed to
// the view at the end.
ReportChart::ReportChart(QChartView* view) : QObject(view), m_view(view), m_chart(new QChart)
{
    m_chart->setMargins(QMargins(8, 8, 8, 4));
    m_chart->setBackgroundRoundness(0);
    m_chart->setTitle(QStringLiteral("Rechnungen pro Monat"));
    QFont titleFont = m_chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_chart->setTitleFont(titleFont);
    // Axis numbers in German ("12.000").
    m_chart->setLocalizeNumbers(true);
    m_chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    QFont legendFont = m_chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.92);
    m_chart->legend()->setFont(legendFont);
    // The chart uses the whole view: the legend's three entries need the width.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);

    m_axisY = new QValueAxis;
    m_axisY->setMinorTickCount(0);
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    m_axisY->setTitleText(QStringLiteral("Betrag in Euro"));
    // The range before any data is shown; show() replaces it.
    m_axisY->setRange(0, 1000);
    m_axisX = new QCategoryAxis;
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisX->setRange(0, 1);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);

    // Series 0 (paid) is a thick solid line and series 1 (paid and open) a thick dotted line, both
    // with points and value marks; series 2 (trend) is a thin dotted line without points.
    for (int i = 0; i < 3; ++i) {
        auto* s = new QLineSeries;
        s->setObjectName(QStringLiteral("chtTopReportsClientInvoiceClientLineSeries%1").arg(i + 1));
        s->setName(QString::fromUtf8(kSeriesTitles[i]));
        m_chart->addSeries(s);
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
        QPen pen = s->pen();  // the third keeps the theme's colour
        pen.setWidth(i < 2 ? 4 : 2);
        pen.setStyle(i == 0 ? Qt::SolidLine : Qt::DotLine);
        if (i == 0)
            pen.setColor(kMaroon);
        else if (i == 1)
            pen.setColor(kOlive);
        s->setPen(pen);
        s->setPointsVisible(i < 2);
        // The hover passes the series index, so the tip can name its series; the hovered position
        // lies on the line and is rounded to a month in showTip.
        connect(s, &QXYSeries::hovered, this, [this, i](const QPointF& p, bool state) { showTip(i, p, state); });
        m_series.push_back(s);
    }
    // One mark list for each series that carries marks, series 0 and 1.
    m_marks.resize(2);
    // Cleared from outside (a company switch): the marks go with the points.
    connect(m_series[0], &QXYSeries::pointsRemoved, this, [this] {
        if (m_series[0]->count() == 0)
            seriesCleared();
    });
    // The marks follow the plot area; laid out after the chart's own layout has settled.
    connect(m_chart, &QChart::plotAreaChanged, this, &ReportChart::layoutMarks, Qt::QueuedConnection);

    // setChart leaves the previous chart undeleted, so it is deleted here; the view now owns
    // m_chart.
    QChart* old = view->chart();
    view->setChart(m_chart);
    delete old;
    view->setRenderHint(QPainter::Antialiasing);
}

ReportChart::~ReportChart() = default;

// Used by show() before each new chart; the marks and month labels are removed here directly, not
// left to the series' removal signal.
void ReportChart::clear()
{
    for (QLineSeries* s : m_series)
        s->clear();
    seriesCleared();
}

// Deletes each mark's box, whose text item is its child, then empties the month names and the x
// axis categories.
void ReportChart::seriesCleared()
{
    for (auto& marks : m_marks) {
        for (const Mark& m : marks)
            delete m.box;
        marks.clear();
    }
    m_months.clear();
    // The label list is taken once before the loop, so removing categories does not disturb the
    // iteration.
    for (const QString& label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
}

// Point i of the data goes to x = i + 1, so the axis range 0.5 to n + 0.5 leaves half a step on
// each side. Because lo and hi start at 0, the y range always includes zero.
void ReportChart::show(const figures::InvoiceChart& data)
{
    clear();
    QList<QPointF> points[3];
    double lo = 0, hi = 0;
    for (size_t i = 0; i < data.points.size(); ++i) {
        const figures::ChartPoint& p = data.points[i];
        const double x = double(i + 1);
        points[0] << QPointF(x, p.paid);
        points[1] << QPointF(x, p.invoiced);
        points[2] << QPointF(x, p.trend);
        for (double v : {p.paid, p.invoiced, p.trend}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        QString month = p.label;
        // Line breaks are dropped, so each month mark is a single line.
        month.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        m_months << month;
    }
    m_firstMonth = data.firstMonth;
    // Room above the highest point (and below a negative one) for the marks.
    const double room = std::max(hi - lo, 1.0) * 0.25;
    m_axisY->setRange(lo < 0 ? lo - room : 0, hi + room);
    m_axisY->applyNiceNumbers();
    const int n = int(data.points.size());
    m_axisX->setStartValue(0.5);
    // With no points n counts as 1, so the range stays 0.5 to 1.5 and never collapses.
    m_axisX->setRange(0.5, std::max(n, 1) + 0.5);
    for (int k = 0; k < 3; ++k)
        m_series[size_t(k)]->replace(points[k]);

    // Marks for the paid (k = 0) and invoiced (k = 1) values: each box is a chart item with a
    // translucent white brush above the lines, sized to its text plus 2 pixels on each side.
    // layoutMarks sets their positions.
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < n; ++i) {
            auto* box = new QGraphicsRectItem(m_chart);
            box->setPen(Qt::NoPen);
            box->setBrush(QColor(255, 255, 255, 190));
            box->setZValue(10);
            auto* text = new QGraphicsSimpleTextItem(formatAmount(points[k][i].y()), box);
            text->setBrush(k == 0 ? kMaroon : kOlive.darker(130));
            const QRectF r = text->boundingRect();
            text->setPos(2, 0);
            box->setRect(0, 0, r.width() + 4, r.height());
            m_marks[size_t(k)].push_back({box, text});
        }
    }
    layoutMarks();
}

void ReportChart::layoutMarks()
{
    // The flag stops a second layout from starting while one is in progress.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int n = int(m_months.size());
    const QRectF area = m_chart->plotArea();
    // The pixel width of one month: 600 pixels over the range 0.5 to 12.5 gives 50 pixels a step.
    const double step = area.width() / std::max(1.0, m_axisX->max() - m_axisX->min());

    // Month marks: side by side when they fit, else upright, and when even upright ones would
    // overlap only every second, third, ... month, keeping to the calendar (quarters, half years,
    // years).
    const QFontMetrics fm(m_axisX->labelsFont());
    int widest = 0;
    for (const QString& m : m_months)
        widest = std::max(widest, fm.horizontalAdvance(m));
    // Labels turn upright when the widest one plus 12 pixels exceeds a step. The first interval
    // whose width leaves room for a line height plus 8 is then used, or 600 when none does: with a
    // 5-pixel step and a 15-pixel line, 6 is the first that fits (30 ≥ 23).
    const bool upright = widest + 12 > step;
    int every = 1;
    if (upright) {
        for (int e : {1, 2, 3, 4, 6, 12, 24, 60, 120, 240, 600}) {
            every = e;
            if (e * step >= fm.height() + 8)
                break;
        }
    }
    QList<int> marked;
    // The test uses the absolute month number, year * 12 + month - 1, so with every = 3 the marks
    // fall on January, April, July and October whatever month the chart starts with.
    for (int i = 0; i < n; ++i)
        if ((m_firstMonth + i) % every == 0)
            marked << i;
    QStringList wanted;
    for (int i : marked)
        wanted << m_months[i];
    // The axis is rebuilt only when the wanted labels differ, so a layout that changes nothing
    // leaves the axis alone. Each label sits at x = i + 1, on its point.
    if (wanted != m_axisX->categoriesLabels()) {
        for (const QString& label : m_axisX->categoriesLabels())
            m_axisX->remove(label);
        for (int i : marked)
            m_axisX->append(m_months[i], i + 1);
        // Start value and range are set again after the categories change, matching the values
        // from show().
        m_axisX->setStartValue(0.5);
        m_axisX->setRange(0.5, std::max(n, 1) + 0.5);
    }
    m_axisX->setLabelsAngle(upright ? -90 : 0);
    // Points too close for their dots: the lines alone.
    for (int k = 0; k < 2; ++k)
        m_series[size_t(k)]->setPointsVisible(step >= 12);

    // Value marks: the invoiced sums above their points, the paid sums below theirs (above when
    // there is no room below), each moved clear of the other.
    double widestValue = 0, height = 0;
    for (const auto& marks : m_marks)
        for (const Mark& m : marks) {
            widestValue = std::max(widestValue, m.box->rect().width());
            height = std::max(height, m.box->rect().height());
        }
    // Across when the widest mark plus 4 fits in a step, Up when its height plus 1 does, else
    // Hidden: a 30-pixel step with a mark 50 wide and 16 high gives Up.
    enum { Across, Up, Hidden } mode = widestValue + 4 <= step ? Across : (height + 1 <= step ? Up : Hidden);
    // The shortest of the four lists bounds the loop, so marks and points of different lengths
    // never index past an end.
    const int count = std::min({int(m_marks[0].size()), int(m_marks[1].size()), m_series[0]->count(), m_series[1]->count()});
    for (int i = 0; i < count; ++i) {
        const QPointF paid = m_chart->mapToPosition(m_series[0]->at(i), m_series[0]);
        const QPointF invoiced = m_chart->mapToPosition(m_series[1]->at(i), m_series[1]);
        const Mark& p = m_marks[0][size_t(i)];
        const Mark& v = m_marks[1][size_t(i)];
        for (const Mark* m : {&p, &v})
            m->box->setVisible(mode != Hidden);
        if (mode == Hidden)
            continue;
        // The extent of a mark along the y axis, and its width across.
        const double along = mode == Across ? height : p.box->rect().width();
        const double alongV = mode == Across ? height : v.box->rect().width();
        const double gap = 6;
        // Paid: below its point, or above it when it would reach into the month marks.
        double paidTop = paid.y() + gap;
        // With the paid point at y 380, a gap of 6, a mark 16 long and the plot bottom at 390, 386
        // + 16 passes 390, so the mark moves above, to 380 - 6 - 16 = 358.
        bool paidAbove = paidTop + along > area.bottom();
        if (paidAbove)
            paidTop = paid.y() - gap - along;
        // Invoiced: above its point, and above the paid mark when the two would meet.
        double invoicedTop = invoiced.y() - gap - alongV;
        // Only when the paid mark sits above its point can the two meet; the invoiced mark is then
        // pushed up until its bottom is 2 pixels above the paid mark's top.
        if (paidAbove && invoicedTop + alongV > paidTop - 2)
            invoicedTop = paidTop - 2 - alongV;
        // Across centres the box on x with its top at `top`. Up rotates by -90 degrees about the
        // box's origin, so it spans from pos.y - width to pos.y; placing it at top + width puts
        // its upper end at `top`, centred on x by half its height.
        auto place = [&](const Mark& m, double x, double top) {
            const QRectF r = m.box->rect();
            if (mode == Across) {
                m.box->setRotation(0);
                m.box->setPos(x - r.width() / 2, top);
            } else {
                m.box->setRotation(-90);  // reads upwards; the box's left edge becomes its bottom
                m.box->setPos(x - r.height() / 2, top + r.width());
            }
        };
        place(p, paid.x(), paidTop);
        place(v, invoiced.x(), invoicedTop);
    }
    m_layingOut = false;
}

void ReportChart::showTip(int seriesIndex, const QPointF& point, bool state)
{
    // The x position is rounded to the nearest step and lowered by one to index the months; a
    // hover that ends or falls outside the points hides the tip.
    const int i = int(std::lround(point.x())) - 1;
    if (!state || i < 0 || i >= m_months.size()) {
        QToolTip::hideText();
        return;
    }
    // The tip shows the series' stored value for that month, not the hovered line position, so it
    // agrees with the value mark.
    const double y = m_series[size_t(seriesIndex)]->at(i).y();
    QToolTip::showText(QCursor::pos(), m_months[i] + QLatin1Char('\n') + m_series[size_t(seriesIndex)]->name()
                                           + QStringLiteral(": ") + formatAmount(y),
                       m_view);
}

QStringList ReportChart::monthMarks() const
{
    // Read from the axis, so only the thinned labels are returned.
    return m_axisX->categoriesLabels();
}

QStringList ReportChart::valueMarks(int index) const
{
    // Only marks whose box is visible are listed, so in the Hidden mode the list is empty; index
    // must be 0 or 1.
    QStringList r;
    for (const Mark& m : m_marks[size_t(index)])
        if (m.box->isVisible())
            r << m.text->text();
    return r;
}
