#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class InvoiceTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class InvoiceTab : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceTab(QWidget* parent = nullptr);
    ~InvoiceTab() override;

    // The controls as the .ui file creates them.
    Ui::InvoiceTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::InvoiceTab> m_ui;
};
