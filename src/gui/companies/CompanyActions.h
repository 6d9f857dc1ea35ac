#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

// The company actions of the main window, bound to its controls by object name:
// the company list `cbxTopOverviewClientCompany`, the buttons `btnTopOverviewClientCompany` (new)
// and `btnTopOverviewClientCompanyDel` (archive) and the label `lblTop`.
// Each action checks the user's right itself, also when its control is enabled.
class CompanyActions : public QObject {
    Q_OBJECT
public:
    explicit CompanyActions(QWidget* window);

    // Parts of the switch that belong to the window: bring the five record lists back to "not
    // loaded" (see resetGridForCompanySwitch()), empty the article picker, reset the overview.
    std::function<void()> resetRecordLists;
    std::function<void()> clearArticlePicker;
    std::function<void()> resetOverview;

    QComboBox* companyList() const { return m_list; }
    // Fills the company list and selects `position` (the first entry when outside).
    void fillList(const QStringList& names, int position);

public slots:
    void addCompanyClicked();      // btnTopOverviewClientCompanyClick
    void archiveCompanyClicked();  // btnTopOverviewClientCompanyDelClick
    void companyChanged();         // cbxTopOverviewClientCompanyChange
    void companyListLeft();        // cbxTopOverviewClientCompanyExit

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void userChoseCompany();
    void setCustomerKinds(const char* radioGroupName, const QStringList& kinds);

    QWidget* m_window;
    QComboBox* m_list = nullptr;
    bool m_leaving = false;
};
