#pragma once
#include "core/mails/CustomerMails.h"

#include <QObject>

class QWidget;
class TfrmMainForm;

// Binds the mails without a document to the main window: the customers tab's mail button, the
// invoices' thank-you mail, and the
// serial-mails tab with its test mail, its serial run and its three texts, each stored in the
// company settings when the user has changed it and leaves it (showing the tab stores nothing).
class MailsTabBinding : public QObject {
    Q_OBJECT
public:
    explicit MailsTabBinding(TfrmMainForm& form);

    // Starts the mail program; unset: the program beside this one. Tests may record instead.
    mails::MailSender sender;

    void btnTopCustomerClientSendMailClick();
    void btnTopSendMailClientTestMailClick();
    void btnTopSendMailClientSendAllMailsClick();
    // The exit handlers of the three texts: store the text when the user changed it.
    void textLeft(QWidget* control);

    // Item index of the state and the kind radio group (-1 when none is checked).
    int stateIndex() const;
    int kindIndex() const;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    TfrmMainForm& m_form;
    bool m_inExit = false;
};

MailsTabBinding* bindMailsTab(TfrmMainForm& form);
MailsTabBinding* mailsTabBinding(TfrmMainForm& form);
