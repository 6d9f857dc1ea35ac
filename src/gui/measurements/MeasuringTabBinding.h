#pragma once
#include "core/measurements/MeasuringActions.h"

#include <QObject>
#include <memory>

class TfrmMainForm;

// Binds the measurements tab to the main window: the detail panel follows the list's current row,
// Insert ("Neues Aufmaß erstellen"), Select and the grid's double click ("Aufmaß bearbeiten") and
// Delete ("Aufmaß löschen") run the measurement actions for the customer selected on the customers
// tab, and the customers tab's road to a new measurement ends here.
class MeasuringTabBinding : public QObject {
    Q_OBJECT
public:
    explicit MeasuringTabBinding(TfrmMainForm& form);
    ~MeasuringTabBinding() override;

    measurements::MeasuringActions& actions() { return *m_actions; }
    // Shows the list's current row in the detail panel.
    void stgTopMeasuringClientClientClientClientAfterSelection();

private:
    TfrmMainForm& m_form;
    std::unique_ptr<measurements::MeasuringActions> m_actions;
};

// Creates the binding as a child of the main window; find it again with measuringTabBinding().
MeasuringTabBinding* bindMeasuringTab(TfrmMainForm& form);
MeasuringTabBinding* measuringTabBinding(TfrmMainForm& form);
