#pragma once
#include "measuring/MeasuringData.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// The measuring program's window: the lines of one measurement in a table whose last column
// shows the computed quantity, buttons to add and remove lines, OK and Cancel.
class MeasuringWindow : public QDialog {
    Q_OBJECT
public:
    MeasuringWindow(const QString& orderNumber, const QString& customer, const std::vector<measuring::Line>& lines,
                    QWidget* parent = nullptr);

    std::vector<measuring::Line> lines() const;

private:
    void addLine(const measuring::Line& line);
    void updateQuantities();

    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    bool m_updating = false;
};
