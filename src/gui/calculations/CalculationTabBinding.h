#pragma once
#include "core/calculations/CalculationActions.h"
#include "core/calculations/DocumentCreation.h"

#include <QObject>
#include <functional>
#include <memory>

class TfrmMainForm;

// Binds the calculations tab (detail panel, open, order confirmation, delete, new calculation, new
// invoice from the current offer) and the two creation roads to the main window: the invoices tab's
// insert and the customers tab's new-document button run them too.
class CalculationTabBinding : public QObject {
    Q_OBJECT
public:
    explicit CalculationTabBinding(TfrmMainForm& form);
    ~CalculationTabBinding() override;

    // The document editor of every list (the launcher; tests record the requests instead); true when
    // the document was saved there.
    std::function<bool(const DocumentEditorRequest&)>& openEditor() { return m_openEditor; }

    calculations::DocumentCreation& creation() { return *m_creation; }
    calculations::CalculationActions& actions() { return *m_actions; }
    // Fills the detail panel from the grid's current row.
    void showCurrentRow();

private:
    TfrmMainForm& m_form;
    std::function<bool(const DocumentEditorRequest&)> m_openEditor;
    std::unique_ptr<calculations::DocumentCreation> m_creation;
    std::unique_ptr<calculations::CalculationActions> m_actions;
};

CalculationTabBinding* bindCalculationTab(TfrmMainForm& form);
CalculationTabBinding* calculationTabBinding(TfrmMainForm& form);
