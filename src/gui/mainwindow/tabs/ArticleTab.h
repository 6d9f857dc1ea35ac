#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class ArticleTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class ArticleTab : public QWidget {
    Q_OBJECT
public:
    explicit ArticleTab(QWidget* parent = nullptr);
    ~ArticleTab() override;

    // The controls as the .ui file creates them.
    Ui::ArticleTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::ArticleTab> m_ui;
};
