/*
 * Handles the rights area of the options tab. A caption button toggles a hidden, password-guarded
 * panel that holds a tab bar of user names, one check box per right, and a password edit. A
 * RightsEditor, created on first opening and replaced when the shared settings file changes, owns
 * the users and tabs. The widget mirrors its state through syncTabs and syncBoxes after every
 * editor call. Editor exceptions are caught and shown as messages, so the panel stays usable. The
 * password edit is filtered as it is typed, and its text is handed to the editor when it truly
 * loses focus.
 */
#include "gui/users/RightsPanel.h"

#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/users/Login.h"
#include "core/users/Passwords.h"
#include "core/users/RightsEditor.h"
#include "core/users/UsersStore.h"
#include "ui_RightsPanel.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>

namespace {
// These are the button captions for the closed and the open panel.
const char* const kShowCaption = "Zugangsberechtigungen";
const char* const kHideCaption = "Zugangsberechtigungen ausblenden";
} // namespace

RightsPanel::RightsPanel(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::RightsPanel>())
{
    ui->setupUi(this);
    // The tab bar is built in code with one tab named after the administrator key, until the
    // editor supplies the real user names.
    m_tabs = new QTabBar(ui->pnlTopOptionsClientBottom);
    m_tabs->setObjectName(QStringLiteral("tcrTopOptionsClientBottom"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_tabs->addTab(QString::fromLatin1(AdministratorKey));
    ui->layUserTabs->addWidget(m_tabs);
    // The tab chain runs button, then tabs, then password, so the created bar sits between the
    // designed controls.
    setTabOrder(ui->btnTopOptionsClientRights, m_tabs);
    setTabOrder(m_tabs, ui->edtTopOptionsClientBottomBottomPassword);

    ui->pnlTopOptionsClientBottom->hide();
    ui->btnTopOptionsClientRights->setText(QString::fromUtf8(kShowCaption));

    connect(ui->btnTopOptionsClientRights, &QPushButton::clicked, this, &RightsPanel::toggleRightsPanel);
    connect(m_tabs, &QTabBar::currentChanged, this, &RightsPanel::tabChanged);
    connect(ui->btnTopOptionsClientBottomNew, &QPushButton::clicked, this, &RightsPanel::newUser);
    connect(ui->btnTopOptionsClientBottomDelete, &QPushButton::clicked, this, &RightsPanel::deleteUser);
    connect(ui->btnTopOptionsClientBottomMaster, &QPushButton::clicked, this,
            [] { changeMasterPassword(UserFiles::current()); });
    connect(ui->edtTopOptionsClientBottomBottomPassword, &QLineEdit::textEdited, this, &RightsPanel::filterPassword);
    ui->edtTopOptionsClientBottomBottomPassword->installEventFilter(this);
    // QCheckBox::clicked fires only on user clicks and not on setChecked, so syncBoxes does not
    // feed back into boxClicked.
    for (Right r : allRights()) {
        QCheckBox* box = rightBox(r);
        connect(box, &QCheckBox::clicked, this, [this, r](bool on) { boxClicked(r, on); });
    }
    // No editor exists yet, so every box starts enabled and the master password button starts
    // hidden.
    syncBoxes();
}

RightsPanel::~RightsPanel() = default;

// isHidden checks the panel's own hidden flag, so it reports open even while the whole window is
// not shown.
bool RightsPanel::isOpen() const { return !ui->pnlTopOptionsClientBottom->isHidden(); }

QCheckBox* RightsPanel::rightBox(Right r) const { return findChild<QCheckBox*>(rightKey(r)); }

QLineEdit* RightsPanel::passwordEdit() const { return ui->edtTopOptionsClientBottomBottomPassword; }

QPushButton* RightsPanel::rightsButton() const { return ui->btnTopOptionsClientRights; }

void RightsPanel::showSessionRights() { syncBoxes(); }

void RightsPanel::ensureEditor()
{
    const UserFiles files = UserFiles::current();
    // An existing editor is reused only while the shared file path is unchanged. A different path
    // gets a new editor.
    if (m_editor && m_editorFile == files.sharedIni)
        return;
    m_editor = std::make_unique<RightsEditor>(files);
    m_editorFile = files.sharedIni;
    // Whenever the editor shows a user's rights, the boxes are refreshed and the signal is passed
    // on.
    m_editor->rightsShown = [this] {
        syncBoxes();
        emit rightsShown();
    };
}

void RightsPanel::toggleRightsPanel()
{
    try {
        if (isOpen()) {
            // Closing clears the typed password and asks for a login, which makes the session
            // rights follow whoever logs in.
            ui->btnTopOptionsClientRights->setText(QString::fromUtf8(kShowCaption));
            ui->pnlTopOptionsClientBottom->hide();
            passwordEdit()->clear();
            emit loginRequested();
            return;
        }
        // A refused password leaves the panel closed and the caption unchanged.
        if (!askRightsPanelPassword(UserFiles::current()))
            return;
        ensureEditor();
        ui->btnTopOptionsClientRights->setText(QString::fromUtf8(kHideCaption));
        ui->pnlTopOptionsClientBottom->show();
        m_editor->fillUserTabs();
        syncTabs();
        // syncTabs suppresses tabChanged, so the selected tab is passed to the editor here
        // explicitly.
        tabChanged(m_tabs->currentIndex());
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void RightsPanel::syncTabs()
{
    // This flag blocks tabChanged while tabs are removed, renamed and added, so each intermediate
    // current index is not sent to the editor.
    m_syncing = true;
    const QStringList& names = m_editor->tabs();
    // Surplus tabs go from the end, existing ones are renamed, and missing ones are appended. For
    // example, 3 tabs and 2 names give one removal and two renames.
    while (m_tabs->count() > names.size())
        m_tabs->removeTab(m_tabs->count() - 1);
    for (int i = 0; i < names.size(); ++i) {
        if (i < m_tabs->count())
            m_tabs->setTabText(i, names[i]);
        else
            m_tabs->addTab(names[i]);
    }
    m_tabs->setCurrentIndex(m_editor->currentTab());
    m_syncing = false;
}

void RightsPanel::syncBoxes()
{
    for (Right r : allRights()) {
        QCheckBox* box = rightBox(r);
        box->setChecked(sessionRights().has(r));
        // Without an editor nothing is disabled.
        box->setEnabled(m_editor ? m_editor->enabled(r) : true);
    }
    // The master password button shows only while the first tab is selected.
    ui->btnTopOptionsClientBottomMaster->setVisible(m_editor && m_editor->currentTab() == 0);
}

void RightsPanel::tabChanged(int index)
{
    // Index -1 comes from an empty tab bar.
    if (m_syncing || !m_editor || index < 0)
        return;
    try {
        passwordEdit()->clear();
        m_editor->selectTab(index);
        focusPasswordEdit();
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void RightsPanel::boxClicked(Right r, bool on)
{
    if (!m_editor)
        return;
    try {
        m_editor->userChanged(r, on);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
    // This runs even after an exception, so the boxes show the session rights and enabled states
    // again, whatever userChanged did.
    syncBoxes();
}

void RightsPanel::newUser()
{
    if (!m_editor)
        return;
    try {
        // The tabs are only rebuilt when the editor reports that a user was added.
        if (m_editor->newUser()) {
            syncTabs();
            passwordEdit()->clear();
            focusPasswordEdit();
        }
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void RightsPanel::deleteUser()
{
    if (!m_editor)
        return;
    try {
        m_editor->deleteCurrentUser();
        syncTabs();
        passwordEdit()->clear();
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void RightsPanel::filterPassword(const QString& text)
{
    QString s = text;
    int lastRemoved = -1;
    for (int i = 0; i < s.size();) {
        // Character 8 (backspace) and any character missing from AllowedNameChars are removed, and
        // the scan starts again from the front. For example, typing "ab#c" with "#" not allowed
        // gives "abc" with the cursor at 2.
        if (s[i].unicode() == 8 || !AllowedNameChars.contains(s[i])) {
            s.remove(i, 1);
            lastRemoved = i;
            i = 0;
        } else {
            ++i;
        }
    }
    if (lastRemoved >= 0) {
        // setText does not emit textEdited, so this does not call the filter again.
        passwordEdit()->setText(s);
        passwordEdit()->setCursorPosition(std::min(lastRemoved, int(s.size())));
    }
}

void RightsPanel::focusPasswordEdit()
{
    // Focus is only moved while the panel is visible, so a closed panel never takes it.
    if (isVisible())
        passwordEdit()->setFocus(Qt::OtherFocusReason);
}

void RightsPanel::passwordEditLeft()
{
    // m_leaving blocks a nested call caused by a focus change while the editor is still handling
    // the text.
    if (m_leaving || !m_editor || !isOpen())
        return;
    m_leaving = true;
    try {
        switch (m_editor->passwordEditLeft(passwordEdit()->text())) {
        case RightsEditor::PasswordResult::Unchanged:
        case RightsEditor::PasswordResult::Saved:
            passwordEdit()->clear();
            break;
        case RightsEditor::PasswordResult::KeepFocus:
            // The zero timer lets the focus change in progress finish first. Setting focus inside
            // the FocusOut handling would be overtaken by it.
            QTimer::singleShot(0, this, [this] { focusPasswordEdit(); });
            break;
        }
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
    m_leaving = false;
}

bool RightsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == passwordEdit() && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Our own dialogs and pop-ups take the focus for a moment: that is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            passwordEditLeft();
    }
    // The event is always passed on and never consumed.
    return QWidget::eventFilter(watched, event);
}
