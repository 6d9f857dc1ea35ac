/*
 * Creates one ListTabBinding per record list as a child of the form. Each owns a lists::ListTab
 * built from the list's shared spec and tied to the form's grid, grid view, filter edit and
 * navigation buttons. The refresh handler, filter text changes, row changes and button clicks all
 * reach the ListTab through guarded calls. applyButtonRow lays the panel's buttons out in rows
 * sharing the panel's width and runs again on every resize of the panel. Bindings are found again
 * by an object name built from the list's enum value.
 */
#include "gui/mainwindow/ListTabBinding.h"
#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

using List = TfrmMainForm::List;

using ui::guarded;

QString bindingName(List l)
{
    // An enum value of 3 gives "listTabBinding3"; listTabBinding() relies on one such name per
    // list.
    return QStringLiteral("listTabBinding%1").arg(int(l));
}

} // namespace

lists::ListId listIdOf(List list)
{
    switch (list) {
    case List::Customer: return lists::ListId::Customer;
    case List::Article: return lists::ListId::Article;
    case List::Calculation: return lists::ListId::Calculation;
    case List::Measuring: return lists::ListId::Measuring;
    // Every list not named above, the reminder lists included, maps to the invoice table.
    default: return lists::ListId::Invoice;
    }
}

ListTabBinding::ListTabBinding(TfrmMainForm& form, List list) : QObject(&form), m_form(form), m_list(list)
{
    setObjectName(bindingName(list));
    const lists::ListSpec& spec = lists::listSpec(listIdOf(list));
    GridView* view = form.gridView(list);
    QLineEdit* edit = form.filterEdit(list);
    // m_measurer is declared before m_tab, so it outlives the ListTab that holds its raw pointer.
    m_measurer = std::make_unique<FontTextMeasurer>(*view);

    lists::ListTab::Hooks h;
    h.filterText = [edit] { return edit->text(); };
    h.clearFilter = [edit] { edit->clear(); };  // runs the filter change when it held text
    h.setGridVisible = [view](bool on) { view->setVisible(on); };
    h.setCaption = [&form, list](const QString& c) { form.setListCaption(list, c); };
    h.measurer = m_measurer.get();
    m_tab = std::make_unique<lists::ListTab>(spec, form.grid(list), std::move(h));

    // Replaces any earlier refresh handler of this list in the form.
    form.setRefreshHandler(list, [this] { guarded([this] { m_tab->refresh(); }); });
    connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { m_tab->filterChanged(); }); });
    connect(view, &GridView::currentGridRowChanged, this, [this](int row) {
        guarded([this, row] {
            // The hook is read at each row change, so an afterSelection that the tab's own code
            // sets after construction is still used.
            if (m_tab->hooks().afterSelection)
                m_tab->hooks().afterSelection(row);
        });
    });
    const std::pair<lists::ListButton, lists::Navigation> nav[] = {
        {lists::ListButton::First, lists::Navigation::First},
        {lists::ListButton::Prior, lists::Navigation::Prior},
        {lists::ListButton::Next, lists::Navigation::Next},
        {lists::ListButton::Last, lists::Navigation::Last},
    };
    for (const auto& [button, move] : nav) {
        // A navigation button the spec names but the form lacks is skipped.
        if (auto* b = form.findChild<QPushButton*>(spec.buttonName(button))) {
            // A lambda cannot capture a structured binding before C++20, hence the copy into n.
            const lists::Navigation n = move;
            connect(b, &QPushButton::clicked, this, [this, n] { guarded([this, n] { m_tab->navigate(n); }); });
        }
    }
    // Without a panel the button row is never laid out on resize.
    m_panel = form.findChild<QWidget*>(spec.panelName());
    if (m_panel)
        m_panel->installEventFilter(this);
}

ListTabBinding::~ListTabBinding() = default;

void applyButtonRow(QWidget* panel, const lists::ListSpec& spec)
{
    // A panel with a layout of its own, or no panel at all, is left as it is.
    if (!panel || panel->layout())
        return;
    std::vector<QPushButton*> buttons;
    for (lists::ListButton b : spec.buttons)
        buttons.push_back(panel->findChild<QPushButton*>(spec.buttonName(b)));
    const auto first = std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b != nullptr; });
    if (first == buttons.end())
        return;
    // The row as designed: the buttons share the panel's width in their order. Where a share is
    // too narrow for a caption, the row wraps into as many rows as it takes, each row sharing the
    // width the same way, and the panel grows by those rows.
    const int top = (*first)->y();
    const int height = (*first)->height();
    // With top 4 and height 25 this gives 4 + 25 + 4 = 33; with top 0 the lower margin is still 1,
    // giving 26.
    const int designHeight = top + height + std::max(top, 1);  // one row with its margins
    int need = 0;  // the widest caption with its icon and a little room at both ends
    for (QPushButton* b : buttons)
        if (b)
            need = std::max(need, b->fontMetrics().horizontalAdvance(b->text()) +
                                      (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 12);
    // Buttons not found still count, so their slots in the row stay empty.
    const int count = int(buttons.size());
    int rows = 1;
    // With width 600, six buttons and need 120: one row gives 600 / 6 = 100, which is too narrow;
    // two rows give 600 / 3 = 200, so three buttons go on each row.
    while (rows < count && panel->width() / ((count + rows - 1) / rows) < need)
        ++rows;
    const int perRow = (count + rows - 1) / rows;
    const auto places = lists::ButtonRowLayout(panel->width(), perRow);
    for (int i = 0; i < count; ++i) {
        if (buttons[i])
            buttons[i]->setGeometry(places[i % perRow].left, top + (i / perRow) * (height + 2), places[i % perRow].width,
                                    height);
    }
    // Each added row adds its height plus a 2-pixel gap, e.g. 33 + 27 = 60 for two rows of 25.
    const int panelHeight = designHeight + (rows - 1) * (height + 2);
    // The height is set only when it differs, because the resize this causes comes back here
    // through the event filter; the second pass finds the same height and stops.
    if (panel->minimumHeight() != panelHeight || panel->maximumHeight() != panelHeight)
        panel->setFixedHeight(panelHeight);
}

void ListTabBinding::layoutButtonRow()
{
    applyButtonRow(m_panel, m_tab->spec());
}

bool ListTabBinding::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_panel && e->type() == QEvent::Resize)
        layoutButtonRow();
    // The base result is returned, so the resize still reaches the panel.
    return QObject::eventFilter(watched, e);
}

void installListTabs(TfrmMainForm& form)
{
    // Lists already bound are skipped, so a second call adds no duplicates; the reminder lists get
    // no binding here.
    for (List l : {List::Customer, List::Article, List::Calculation, List::Invoice, List::Measuring}) {
        if (!listTabBinding(form, l))
            new ListTabBinding(form, l);
    }
}

ListTabBinding* listTabBinding(TfrmMainForm& form, List list)
{
    // Null until installListTabs has created the binding.
    return form.findChild<ListTabBinding*>(bindingName(list), Qt::FindDirectChildrenOnly);
}
