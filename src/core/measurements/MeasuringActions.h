#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class StringGrid;
namespace lists {
class ListTab;
}

// The measurements tab's own work on top of the shared list behaviour: a new measurement for the
// customer selected on the customers tab (with its "M" number), re-opening a measurement in the
// measuring program, and deleting one together with its data folder, each under the record lock.
namespace measurements {

// What removing a measurement's data folder (measurement folder + id) came to.
enum class DataFolderRemoval {
    NoFolder,  // nothing of that name: nothing to do
    Removed,
    Failed,    // something stayed
    Refused    // an id that is not digits only, or no real folder of the measurement folder
};
// Removes the data folder of a measurement: only for an id of digits, only the direct child of the
// measurement folder, and never through a symbolic link (a link in its place or inside it is removed
// as a link; what it points to stays).
DataFolderRemoval RemoveMeasurementDataFolder(const QString& measurementFolder, const QString& id);

class MeasuringActions {
public:
    struct Hooks {
        std::function<StringGrid*()> customerGrid;   // the customer list; its current row is the customer
        std::function<QString()> currentCustomerLine;
        std::function<void()> showCustomers;         // customers tab shown (and loaded when still empty)
        std::function<bool()> canCreate, canDelete;  // unset: allowed
        // The measuring hand-over: "DOMEASURING", measurement folder, local company folder, id.
        // Unset: siblings::RunMeasuringProgram with the program beside this one.
        std::function<bool(const QStringList&)> runMeasuring;
        std::function<QString()> company;            // unset: appState().currentCompany
    };

    MeasuringActions(lists::ListTab& tab, Hooks hooks);
    Hooks& hooks() { return m_hooks; }

    // "Neues Aufmaß erstellen"; `ask` when the tab's own Insert button is the sender.
    void newMeasurement(bool ask);
    // "Aufmaß bearbeiten" and the grid's double click; an empty row starts a new measurement.
    void reopen();
    // "Aufmaß löschen".
    void deleteMeasurement();

private:
    bool run(const QString& id);
    bool allowed(const std::function<bool()>& right) const { return !right || right(); }

    lists::ListTab& m_tab;
    Hooks m_hooks;
};

} // namespace measurements
