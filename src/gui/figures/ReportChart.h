#pragma once
#include "core/figures/ReportData.h"

#include <QObject>
#include <QStringList>
#include <vector>

class QChart;
class QChartView;
class QCategoryAxis;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

// The invoice chart of the reports tab on a QChartView: three line series (paid, paid and open,
// the three-month trend of the paid sums) over one x step per month. The months are marked along
// the bottom (turned upright when they do not fit side by side, every n-th one when even that does
// not fit); the paid and the invoiced sums are marked at their points in the series' colours (the
// invoiced sums above, the paid sums below their points), turned upright when they do not fit and
// left out when the points stand too close even for that. Amounts are German ("1.234,50").
class ReportChart : public QObject {
    Q_OBJECT
public:
    explicit ReportChart(QChartView* view);
    ~ReportChart() override;

    // Shows the points of a built chart (an empty chart for no points).
    void show(const figures::InvoiceChart& data);
    void clear();

    QChart* chart() const { return m_chart; }
    // Series 1 to 3 (index 0 to 2): `chtTopReportsClientInvoiceClientLineSeries1` ...
    QLineSeries* series(int index) const { return m_series[size_t(index)]; }
    // The month marks as shown along the bottom, in x order (every n-th month when crowded).
    QStringList monthMarks() const;
    // The value marks of series 1 or 2 (index 0 or 1) that are shown, in x order.
    QStringList valueMarks(int index) const;

private:
    void layoutMarks();
    void seriesCleared();
    void showTip(int seriesIndex, const QPointF& point, bool state);

    QChartView* m_view;
    QChart* m_chart;
    std::vector<QLineSeries*> m_series;
    QValueAxis* m_axisY;
    QCategoryAxis* m_axisX;
    QStringList m_months;  // per point
    int m_firstMonth = 0;  // of the first point: year * 12 + month - 1
    // A value mark: its text on a light box, so that it stays readable over the lines.
    struct Mark {
        QGraphicsRectItem* box;
        QGraphicsSimpleTextItem* text;
    };
    std::vector<std::vector<Mark>> m_marks;  // series 1 and 2, per point
    bool m_layingOut = false;
};
