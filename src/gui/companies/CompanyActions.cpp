/*
 * Binds the main window's company list and its new and archive buttons to the company files, and
 * carries out the company switch. Adding and archiving change the list with its signals blocked
 * and then call companyChanged() themselves, so each switch runs once. A user choice arrives
 * through the list's activated signal. companyChanged() first runs the three hooks the window
 * sets, then empties fields, chart series and the customer report grid before storing the new
 * company. Leaving the list by focus stores the position for the next start and relabels two
 * customer-kind radio groups.
 */
#include "gui/companies/CompanyActions.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "gui/widgets/GridView.h"
#include "core/companies/Companies.h"
#include "core/store/CompanyFolder.h"
#include "core/users/UserRights.h"
#include "core/users/UsersStore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

// Any control not found leaves its action unconnected; activated fires only on a user choice, so
// setCurrentIndex here never starts a switch.
CompanyActions::CompanyActions(QWidget* window) : QObject(window), m_window(window)
{
    m_list = window->findChild<QComboBox*>(QStringLiteral("cbxTopOverviewClientCompany"));
    if (m_list) {
        connect(m_list, &QComboBox::activated, this, &CompanyActions::userChoseCompany);
        m_list->installEventFilter(this);
    }
    if (auto* b = window->findChild<QAbstractButton*>(QStringLiteral("btnTopOverviewClientCompany")))
        connect(b, &QAbstractButton::clicked, this, &CompanyActions::addCompanyClicked);
    if (auto* b = window->findChild<QAbstractButton*>(QStringLiteral("btnTopOverviewClientCompanyDel")))
        connect(b, &QAbstractButton::clicked, this, &CompanyActions::archiveCompanyClicked);
}

void CompanyActions::fillList(const QStringList& names, int position)
{
    if (!m_list)
        return;
    // Position 5 with three names selects the first entry; an empty list selects nothing.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_list->addItems(names);
    m_list->setCurrentIndex(position >= 0 && position < names.size() ? position : 0);
}

void CompanyActions::addCompanyClicked()
{
    if (!m_list || !hasRight(Right::CompanyCreate))
        return;
    try {
        // An empty result from addCompany leaves the list and the company in use unchanged.
        QStringList current;
        for (int i = 0; i < m_list->count(); ++i)
            current << m_list->itemText(i);
        const auto added = addCompany(UserFiles::current().sharedIni, current);
        if (!added)
            return;
        {
            const QSignalBlocker block(m_list);
            m_list->addItem(*added);
            // The new entry is found by exact text and selected before the single switch below.
            m_list->setCurrentIndex(m_list->findText(*added, Qt::MatchExactly));
        }
        companyChanged();
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void CompanyActions::archiveCompanyClicked()
{
    if (!m_list || !hasRight(Right::CompanyDelete))
        return;
    try {
        const UserFiles files = UserFiles::current();
        // The returned names are the refilled list, whose first entry becomes the company in use.
        const auto list = archiveCompany(files.sharedIni, files.localIni, m_list->currentText());
        if (!list)
            return;
        fillList(*list, 0);
        companyChanged();
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void CompanyActions::userChoseCompany()
{
    // The list is reset with signals blocked so going back does not start another switch.
    if (!hasRight(Right::CompanyView)) {
        // The list should not have been usable: go back to the company in use.
        const QSignalBlocker block(m_list);
        m_list->setCurrentIndex(m_list->findText(appState().currentCompany, Qt::MatchExactly));
        return;
    }
    companyChanged();
}

void CompanyActions::companyChanged()
{
    if (resetRecordLists)
        resetRecordLists();
    if (clearArticlePicker)
        clearArticlePicker();
    if (resetOverview)
        resetOverview();

    // Each named field is cleared by its widget kind; names with no widget or another kind are
    // skipped.
    for (const QString& name : companySwitchClearedFields()) {
        QWidget* w = m_window->findChild<QWidget*>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->clear();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->clear();
    }

    for (QChartView* view : m_window->findChildren<QChartView*>()) {
        if (!view->chart())
            continue;
        // In the invoice chart every line series is cleared; in other charts only series whose
        // names start with the invoice chart's series prefix.
        const bool invoiceChart = view->objectName() == QLatin1String("chtTopReportsClientInvoiceClient");
        for (QAbstractSeries* s : view->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(s);
            if (line && (invoiceChart || line->objectName().startsWith(
                                             QLatin1String("chtTopReportsClientInvoiceClientLineSeries"))))
                line->clear();
        }
    }

    if (auto* view = m_window->findChild<GridView*>(QStringLiteral("stgTopReportsClientCustomerClient"))) {
        if (StringGrid* g = view->grid()) {
            // Rows from 1 are emptied, then the grid shrinks to 2 by 2, the header row plus one
            // empty row.
            GridUpdate update(*g);
            for (int r = 1; r < g->rowCount(); ++r)
                g->clearRow(r);
            g->setColCount(2);
            g->setRowCount(2);
        }
    }

    appState().currentCustomerLine.clear();
    // Without a list the company in use becomes an empty string.
    const QString company = m_list ? m_list->currentText() : QString();
    appState().currentCompany = company;
    // The company is taken up: its folder is made here (when missing), as no lock or write makes it.
    makeCompanyFolder(appState().dataPath, company);
    if (auto* label = m_window->findChild<QLabel*>(QStringLiteral("lblTop")))
        label->setText(companytext::currentCompanyLabel(company));
}

void CompanyActions::companyListLeft()
{
    if (!m_list)
        return;
    const UserFiles files = UserFiles::current();
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->itemText(i);
    // The position the company will have at the next start, so that a restart selects it.
    storeCompanyPosition(files.localIni, companyPositionAtNextStart(names, m_list->currentIndex()));
    // When reading the settings throws, the error is shown and the defaults are still applied.
    QStringList kinds = defaultCustomerKinds();
    try {
        kinds = readCustomerKinds(commonSettingsFile(appState().dataPath, m_list->currentText()));
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
    setCustomerKinds("rbxTopCustomerClientKind", kinds);
    setCustomerKinds("rbxTopSendMailClientKind", kinds);
}

void CompanyActions::setCustomerKinds(const char* radioGroupName, const QStringList& kinds)
{
    QList<QAbstractButton*> buttons;
    // In a button group, buttons are taken by id 0 to n-1, or all its buttons when none has such
    // an id; otherwise the radio buttons below a widget of that name. With 4 kinds and 3 buttons,
    // only 3 are labelled.
    if (auto* group = m_window->findChild<QButtonGroup*>(QLatin1String(radioGroupName))) {
        for (int i = 0; i < kinds.size(); ++i)
            if (QAbstractButton* b = group->button(i))
                buttons << b;
        if (buttons.isEmpty())
            buttons = group->buttons();
    } else if (QWidget* w = m_window->findChild<QWidget*>(QLatin1String(radioGroupName))) {
        for (QRadioButton* b : w->findChildren<QRadioButton*>())
            buttons << b;
    }
    for (int i = 0; i < kinds.size() && i < buttons.size(); ++i)
        buttons[i]->setText(kinds[i]);
}

bool CompanyActions::eventFilter(QObject* watched, QEvent* event)
{
    // m_leaving blocks reentry, as companyListLeft() can show a message that takes focus and sends
    // another FocusOut. Focus lost to another window or a popup, such as the list's own dropdown,
    // does not count as leaving.
    if (watched == m_list && event->type() == QEvent::FocusOut && !m_leaving) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_leaving = true;
            companyListLeft();
            m_leaving = false;
        }
    }
    // The event is never consumed, so the list still handles its focus change.
    return QObject::eventFilter(watched, event);
}
