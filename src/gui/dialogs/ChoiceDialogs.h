#pragma once
#include "core/dialogs/ChoiceItems.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace Ui {
class TfrmSelectCalculationInvoiceCreation;
class TfrmSelectCalculationCreation;
class TfrmSelectInvoiceCreation;
class TfrmGetAStringFromListForm;
} // namespace Ui

// The shared part of the three creation-choice windows: the radio group `rgrInvoice` on
// `pnlClient`, sized to its items, and the window as wide as the group plus 40.
class CreationChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Replaces the radio group's items, selects item 0 and fits the window to the group.
    void setChoiceItems(const ChoiceItems& items);
    const ChoiceItems& choiceItems() const { return m_items; }
    // Index of the selected item, -1 when none.
    int selectedIndex() const;
    // Without items: -1 at once, nothing shown. Otherwise modal; the code of the chosen item on
    // OK, -1 on Cancel, Escape or the close box.
    int runChoice(const ChoiceItems& items);

protected:
    explicit CreationChoiceDialog(QWidget* parent);
    // Called by the windows after setupUi.
    void bindControls();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rgrInvoiceResize();

    QGroupBox* m_group = nullptr;
    QWidget* m_client = nullptr;
    QWidget* m_bottom = nullptr;
    QButtonGroup* m_buttons = nullptr;
    ChoiceItems m_items;
};

// Offer, invoice or measurement for the selected customer.
class TfrmSelectCalculationInvoiceCreation : public CreationChoiceDialog {
    Q_OBJECT
public:
    explicit TfrmSelectCalculationInvoiceCreation(QWidget* parent = nullptr);
    ~TfrmSelectCalculationInvoiceCreation() override;
    // 0 offer, 1 invoice, 2 measurement, -1 cancelled or nothing allowed.
    int Execute(const QString& customerLine, bool canCalculation, bool canInvoice, bool canMeasuring);

private:
    std::unique_ptr<Ui::TfrmSelectCalculationInvoiceCreation> ui;
};

// What a new calculation or invoice is based on.
class TfrmSelectCalculationCreation : public CreationChoiceDialog {
    Q_OBJECT
public:
    explicit TfrmSelectCalculationCreation(QWidget* parent = nullptr);
    ~TfrmSelectCalculationCreation() override;
    // 0 customer, 1 offer, 2 invoice, 3 offer with customer, 4 invoice with customer, -1 cancelled.
    int Execute(const QString& customerLine, const QString& offerLine, const QString& invoiceLine, bool canOffer,
                bool canInvoice, bool canCustomer);

private:
    std::unique_ptr<Ui::TfrmSelectCalculationCreation> ui;
};

// A source choice for invoices with three fixed items; created with the others, never shown.
class TfrmSelectInvoiceCreation : public CreationChoiceDialog {
    Q_OBJECT
public:
    explicit TfrmSelectInvoiceCreation(QWidget* parent = nullptr);
    ~TfrmSelectInvoiceCreation() override;

private:
    std::unique_ptr<Ui::TfrmSelectInvoiceCreation> ui;
};

// Choice of up to four texts with check boxes (the mail addresses of a document).
class TfrmGetAStringFromListForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetAStringFromListForm(QWidget* parent = nullptr);
    ~TfrmGetAStringFromListForm() override;

    // Fills the window (the empty texts are left out, all unchecked) and runs it modally;
    // ui::mrOk or ui::mrCancel.
    int Execute(const QString& caption, const QString& groupCaption, const QString& item1, const QString& item2,
                const QString& item3, const QString& item4);
    // The same filling without showing the window.
    void prepare(const QString& caption, const QString& groupCaption, const QString& item1, const QString& item2,
                 const QString& item3, const QString& item4);
    // The text of item `index` when it exists and is checked, else an empty text.
    QString CheckedItem(int index) const;
    int itemCount() const { return int(m_checks.size()); }

protected:
    void showEvent(QShowEvent* event) override;  // FormActivate: the check group takes the focus

private:
    std::unique_ptr<Ui::TfrmGetAStringFromListForm> ui;
    QList<QCheckBox*> m_checks;
};

// The four windows live as long as the program: created once (at start, or at their first use)
// and reused, each call filling them anew.
void createChoiceDialogs(QWidget* parent);
void destroyChoiceDialogs();
TfrmSelectCalculationInvoiceCreation& frmSelectCalculationInvoiceCreation();
TfrmSelectCalculationCreation& frmSelectCalculationCreation();
TfrmSelectInvoiceCreation& frmSelectInvoiceCreation();
TfrmGetAStringFromListForm& frmGetAStringFromListForm();
