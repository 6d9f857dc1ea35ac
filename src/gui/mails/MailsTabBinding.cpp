/*
 * Connects the main window's mail controls to the mail functions. The constructor fills the
 * customer tab's send hook. It fills the invoices' thank-you hook only if invoiceTabBinding finds
 * that binding at that moment, so the invoices binding must already exist for its thank-you mail
 * to come through here. It also connects the two serial-mail buttons. Every click handler checks a
 * user right first, then passes grid rows or the edited texts to the mails functions with the
 * shared sender. A focus move inside the main window calls textLeft for the widget just left,
 * which writes a changed text to the company's common settings file.
 */
#include "gui/mails/MailsTabBinding.h"

#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/startup/MainFormLogic.h"
#include "core/users/UserRights.h"
#include "gui/invoices/InvoiceTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "gui/mainwindow/tabs/MailsTab.h"

#include "ui_MailsTab.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using List = TfrmMainForm::List;
using ui::guarded;

namespace {

// Gives the position of the first checked radio button among all descendants of group, in
// findChildren order; -1 when none is checked or the group holds no radio button.
int checkedIndex(const QWidget* group)
{
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

} // namespace

MailsTabBinding::MailsTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    // mailsTabBinding() finds the binding again by exactly this name.
    setObjectName(QStringLiteral("MailsTabBinding"));
    auto* u = form.mailsTab()->ui();
    form.customerTab()->hooks().sendMail = [this] { btnTopCustomerClientSendMailClick(); };
    // The invoices' thank-you mail after a payment goes through the same checked hand-over.
    if (InvoiceTabBinding* invoices = invoiceTabBinding(form))
        invoices->hooks().sendMail = [this](const QString& to, const QString& subject, const QString& body) {
            // The fourth field of the mail is left empty; handOverMail's result goes back to the
            // invoice code as the hook's result.
            return mails::handOverMail({to, subject, body, QString()}, sender);
        };
    connect(u->btnTopSendMailClientTestMail, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopSendMailClientTestMailClick(); }); });
    connect(u->btnTopSendMailClientSendAllMails, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopSendMailClientSendAllMailsClick(); }); });
    // Controls have no exit event of their own, so the application-wide focus change is used and
    // narrowed in onFocusChanged to moves inside this window.
    connect(qApp, &QApplication::focusChanged, this, &MailsTabBinding::onFocusChanged);
}

int MailsTabBinding::stateIndex() const { return checkedIndex(m_form.mailsTab()->ui()->rbxTopSendMailClientState); }
int MailsTabBinding::kindIndex() const { return checkedIndex(m_form.mailsTab()->ui()->rbxTopSendMailClientKind); }

void MailsTabBinding::btnTopCustomerClientSendMailClick()
{
    // Without the customer-view right the click returns before the grid is read.
    if (!hasRight(Right::CustomerView))
        return;
    const StringGrid& g = m_form.grid(List::Customer);
    // The customer grid and whatever row the customers tab has made current are passed as they
    // are.
    mails::sendCustomerMail(g, g.currentRow(), sender);
}

void MailsTabBinding::btnTopSendMailClientTestMailClick()
{
    if (!hasRight(Right::MailCreate))
        return;
    auto* u = m_form.mailsTab()->ui();
    mails::sendTestMail(u->edtTopSendMailClientClientClientTestMail->text(),
                        u->edtTopSendMailClientClientClientSubject->text(),
                        u->memTopSendMailClientClientClientBody->toPlainText(), sender);
}

void MailsTabBinding::btnTopSendMailClientSendAllMailsClick()
{
    if (!hasRight(Right::MailCreate))
        return;
    StringGrid& customers = m_form.grid(List::Customer);
    // Two rows is the empty state resetAllLists leaves (title row plus one blank row), so the list
    // is read first; otherwise the filter is emptied so that the serial run sees all customers.
    if (customers.rowCount() == 2)
        m_form.refresh(List::Customer);
    else
        m_form.filterEdit(List::Customer)->clear();  // runs the customers tab's filter
    auto* u = m_form.mailsTab()->ui();
    // An unchecked radio group passes -1 as its index.
    mails::sendSerialMails(customers, kindIndex(), stateIndex(), u->edtTopSendMailClientClientClientSubject->text(),
                           u->memTopSendMailClientClientClientBody->toPlainText(), sender);
}

void MailsTabBinding::textLeft(QWidget* control)
{
    auto* u = m_form.mailsTab()->ui();
    QString key, value;
    // Only the subject, the test address and the body are stored; any other control returns
    // without writing.
    if (control == u->edtTopSendMailClientClientClientSubject || control == u->edtTopSendMailClientClientClientTestMail) {
        auto* edit = static_cast<QLineEdit*>(control);
        if (!edit->isModified())
            return;
        key = control == u->edtTopSendMailClientClientClientSubject ? mails::SubjectKey : mails::TestMailKey;
        value = edit->text();
        // Resetting the flag after reading means leaving the field again without a new edit writes
        // nothing.
        edit->setModified(false);
    } else if (control == u->memTopSendMailClientClientClientBody) {
        QTextDocument* doc = u->memTopSendMailClientClientClientBody->document();
        if (!doc->isModified())
            return;
        key = mails::BodyKey;
        value = u->memTopSendMailClientClientClientBody->toPlainText();
        doc->setModified(false);
    } else {
        return;
    }
    // The file is that of the company shown in the company list when the field is left.
    mails::writeMailText(mainform::commonSettingsFile(appState().dataPath, m_form.companyList()->currentText()), key,
                         value);
}

void MailsTabBinding::onFocusChanged(QWidget* old, QWidget* now)
{
    // Leaving within the same window counts; a window deactivation or a pop-up does not.
    if (!old || !now || m_inExit || old->window() != now->window() || old->window() != &m_form)
        return;
    // The flag stops a focus move that happens while the text is stored from storing again inside
    // the first call.
    m_inExit = true;
    guarded([this, old] { textLeft(old); });
    m_inExit = false;
}

MailsTabBinding* bindMailsTab(TfrmMainForm& form)
{
    // The form owns the new binding as its QObject parent.
    return new MailsTabBinding(form);
}

MailsTabBinding* mailsTabBinding(TfrmMainForm& form)
{
    // Only a binding parented directly on the form is found; null before bindMailsTab has run.
    return form.findChild<MailsTabBinding*>(QStringLiteral("MailsTabBinding"), Qt::FindDirectChildrenOnly);
}
