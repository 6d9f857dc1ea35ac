#include "gui/mainwindow/ListTabBinding.h"
#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

using List = TfrmMainForm::List;

using ui::guarded;

QString bindingName(List l)
{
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
    default: return lists::ListId::Invoice;
    }
}

ListTabBinding::ListTabBinding(TfrmMainForm& form, List list) : QObject(&form), m_form(form), m_list(list)
{
    setObjectName(bindingName(list));
    const lists::ListSpec& spec = lists::listSpec(listIdOf(list));
    GridView* view = form.gridView(list);
    QLineEdit* edit = form.filterEdit(list);
    m_measurer = std::make_unique<FontTextMeasurer>(*view);

    lists::ListTab::Hooks h;
    h.filterText = [edit] { return edit->text(); };
    h.clearFilter = [edit] { edit->clear(); };  // runs the filter change when it held text
    h.setGridVisible = [view](bool on) { view->setVisible(on); };
    h.setCaption = [&form, list](const QString& c) { form.setListCaption(list, c); };
    h.measurer = m_measurer.get();
    m_tab = std::make_unique<lists::ListTab>(spec, form.grid(list), std::move(h));

    form.setRefreshHandler(list, [this] { guarded([this] { m_tab->refresh(); }); });
    connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { m_tab->filterChanged(); }); });
    connect(view, &GridView::currentGridRowChanged, this, [this](int row) {
        guarded([this, row] {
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
        if (auto* b = form.findChild<QPushButton*>(spec.buttonName(button))) {
            const lists::Navigation n = move;
            connect(b, &QPushButton::clicked, this, [this, n] { guarded([this, n] { m_tab->navigate(n); }); });
        }
    }
    m_panel = form.findChild<QWidget*>(spec.panelName());
    if (m_panel)
        m_panel->installEventFilter(this);
}

ListTabBinding::~ListTabBinding() = default;

void applyButtonRow(QWidget* panel, const lists::ListSpec& spec)
{
    if (!panel || panel->layout())
        return;
    const auto places = lists::ButtonRowLayout(panel->width(), int(spec.buttons.size()));
    for (size_t i = 0; i < spec.buttons.size(); ++i) {
        if (auto* b = panel->findChild<QPushButton*>(spec.buttonName(spec.buttons[i])))
            b->setGeometry(places[i].left, b->y(), places[i].width, b->height());
    }
}

void ListTabBinding::layoutButtonRow()
{
    applyButtonRow(m_panel, m_tab->spec());
}

bool ListTabBinding::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_panel && e->type() == QEvent::Resize)
        layoutButtonRow();
    return QObject::eventFilter(watched, e);
}

void installListTabs(TfrmMainForm& form)
{
    for (List l : {List::Customer, List::Article, List::Calculation, List::Invoice, List::Measuring}) {
        if (!listTabBinding(form, l))
            new ListTabBinding(form, l);
    }
}

ListTabBinding* listTabBinding(TfrmMainForm& form, List list)
{
    return form.findChild<ListTabBinding*>(bindingName(list), Qt::FindDirectChildrenOnly);
}
