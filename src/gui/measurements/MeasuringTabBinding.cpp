/*
 * Binds the measurements tab of the main window to a MeasuringActions object and keeps the tab's
 * detail panel in step with the measurement list. The constructor hands the actions callbacks into
 * the main form for the customer grid, the current customer line, the rights checks and the chosen
 * company. It wires the tab's buttons and the grid's double click to those actions. It hooks the
 * list's selection to fill the detail edits. It also puts itself in front of the customers tab's
 * startDocument handler.
 */
#include "gui/measurements/MeasuringTabBinding.h"

#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "gui/mainwindow/tabs/MeasuringTab.h"
#include "gui/widgets/GridView.h"

#include "ui_MeasuringTab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using List = TfrmMainForm::List;
using ui::guarded;

MeasuringTabBinding::MeasuringTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    // measuringTabBinding() finds this object by this exact name among the form's direct children,
    // so the name and that lookup must stay equal.
    setObjectName(QStringLiteral("MeasuringTabBinding"));
    ListTabBinding* list = listTabBinding(form, List::Measuring);
    // The assertion only checks in debug builds; a release build would go on with a null list.
    Q_ASSERT(list);

    measurements::MeasuringActions::Hooks h;
    // The actions read the form's state only through these callbacks, at the moment they run, so
    // the customer grid, line and company always reflect the current selection rather than the
    // state at construction.
    h.customerGrid = [&form] { return &form.grid(List::Customer); };
    h.currentCustomerLine = [] { return appState().currentCustomerLine; };
    h.showCustomers = [&form] {
        form.pctTop()->setCurrentWidget(form.listSheet(List::Customer));  // runs the tab change, which loads the list
    };
    h.canCreate = [] { return CanCreateMeasuring(); };
    h.canDelete = [] { return hasRight(Right::MeasuringDelete); };
    h.company = [&form] { return form.companyList()->currentText(); };
    m_actions = std::make_unique<measurements::MeasuringActions>(list->tab(), std::move(h));

    // Every change of the measurement list's selection refills the detail panel; the row argument
    // is ignored because the method reads the grid's current row itself.
    list->tab().hooks().afterSelection = [this](int) { stgTopMeasuringClientClientClientClientAfterSelection(); };

    auto* u = form.measuringTab()->ui();
    // Insert passes true to newMeasurement, unlike the customers-tab path below, which passes
    // false.
    connect(u->btnTopMeasuringClientClientTopInsert, &QPushButton::clicked, this,
            [this] { guarded([this] { m_actions->newMeasurement(true); }); });
    connect(u->btnTopMeasuringClientClientTopSelect, &QPushButton::clicked, this,
            [this] { guarded([this] { m_actions->reopen(); }); });
    connect(u->stgTopMeasuringClientClientClientClient, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { m_actions->reopen(); }); });
    connect(u->btnTopMeasuringClientClientTopDelete, &QPushButton::clicked, this,
            [this] { guarded([this] { m_actions->deleteMeasurement(); }); });

    // The customers tab's road to a new measurement: the list read again, then no question.
    CustomerTab::Hooks& ch = form.customerTab()->hooks();
    // The previous handler is captured by value and kept, so handlers installed earlier still get
    // every code this one does not take.
    ch.startDocument = [this, next = ch.startDocument](int code) {
        // Only code 2 is handled here; any other code goes on unchanged to the handler that was
        // there before, or is dropped if there was none.
        if (code != 2) {
            if (next)
                next(code);
            return;
        }
        // The measurement list is refreshed before newMeasurement runs, so the actions work on the
        // current list.
        m_form.refresh(List::Measuring);
        m_actions->newMeasurement(false);
    };
}

MeasuringTabBinding::~MeasuringTabBinding() = default;

void MeasuringTabBinding::stgTopMeasuringClientClientClientClientAfterSelection()
{
    auto* u = m_form.measuringTab()->ui();
    const StringGrid& g = m_form.grid(List::Measuring);
    const int row = g.currentRow();
    // Row 0 is never read as data. A current row outside 1 to rowCount-1 gives an empty text for
    // every column, so the panel is cleared rather than left showing an earlier row.
    auto c = [&](int col) { return row >= 1 && row < g.rowCount() ? g.cell(col, row) : QString(); };
    const std::pair<QLineEdit*, int> fields[] = {
        {u->edtTopMeasuringClientCNumber, ColMeasuringOrderNumber}, {u->edtTopMeasuringClientCompany, ColMeasuringFirma},
        {u->edtTopMeasuringClientName, ColMeasuringName},           {u->edtTopMeasuringClientPartner, ColMeasuringPartner},
        {u->edtTopMeasuringClientAdress0, ColMeasuringAdressOne},   {u->edtTopMeasuringClientAdress1, ColMeasuringAdressTwo},
        {u->edtTopMeasuringClientCity, ColMeasuringCity},           {u->edtTopMeasuringClientCountry, ColMeasuringCountry},
        {u->edtTopMeasuringClientEMail, ColMeasuringEMail},         {u->edtTopMeasuringClientCreated, ColMeasuringCreateDate},
        {u->edtTopMeasuringClientLastChange, ColMeasuringLastChanged},
    };
    for (const auto& [edit, col] : fields) {
        edit->setText(c(col));
        // Resetting the cursor makes each edit show the start of a text longer than its width.
        edit->setCursorPosition(0);
    }
    // The remark cell passes through UnescapeLineBreaks before it reaches the multi-line box; the
    // other fields go in as stored.
    u->memTopMeasuringClientRemark->setPlainText(UnescapeLineBreaks(c(ColMeasuringRemark)));
}

MeasuringTabBinding* bindMeasuringTab(TfrmMainForm& form)
{
    return new MeasuringTabBinding(form);
}

MeasuringTabBinding* measuringTabBinding(TfrmMainForm& form)
{
    // Searching only direct children finds the object that bindMeasuringTab parented to the form;
    // a binding parented elsewhere is not found, and the result is null before binding.
    return form.findChild<MeasuringTabBinding*>(QStringLiteral("MeasuringTabBinding"), Qt::FindDirectChildrenOnly);
}
