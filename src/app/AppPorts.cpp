/*
 * Shows modal Qt message boxes and a wait cursor behind the ui ports. messageDlg sets the icon and
 * title from the kind, adds one button for each bit set in `buttons`, runs the box, and maps the
 * clicked button back to its result code. showMessage and showMessageOnce both go through
 * messageDlg, while plainMessage builds its own OK-only box. QtBusyCursor counts nested busy calls
 * so that each restore undoes exactly one override.
 */
#include "app/AppPorts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {
// The active window may be null; the box then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }
} // namespace

int QtPlainMessages::messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    switch (kind) {
    case ui::mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Warnung")); break;
    case ui::mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Fehler")); break;
    case ui::mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Information")); break;
    case ui::mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Frage")); break;
    default: box.setWindowTitle(QStringLiteral("Zolmar64")); break;
    }
    box.setText(msg);
    struct Btn {
        ui::MsgButtons bit;
        const char* text;
        QMessageBox::ButtonRole role;
        int result;
    };
    // The order of this table sets the order in which buttons are added. mbCancel and mbAbort
    // share the label "Abbrechen" but return different results.
    static const Btn kButtons[] = {
        {ui::mbYes, "Ja", QMessageBox::YesRole, ui::mrYes},
        {ui::mbNo, "Nein", QMessageBox::NoRole, ui::mrNo},
        {ui::mbOK, "OK", QMessageBox::AcceptRole, ui::mrOk},
        {ui::mbCancel, "Abbrechen", QMessageBox::RejectRole, ui::mrCancel},
        {ui::mbAbort, "Abbrechen", QMessageBox::RejectRole, ui::mrAbort},
        {ui::mbRetry, "Wiederholen", QMessageBox::AcceptRole, ui::mrRetry},
        {ui::mbIgnore, "Ignorieren", QMessageBox::AcceptRole, ui::mrIgnore},
        {ui::mbAll, "Alle", QMessageBox::AcceptRole, ui::mrAll},
    };
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const Btn& b : kButtons) {
        if (buttons & b.bit)
            results.emplace_back(box.addButton(QString::fromUtf8(b.text), b.role), b.result);
    }
    // If no known bit is set, an OK button is still added so the box can be closed.
    if (results.empty())
        results.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), ui::mrOk);
    box.exec();
    for (const auto& [button, result] : results) {
        if (box.clickedButton() == button)
            return result;
    }
    // Reached when the clicked button is none of the added ones.
    return ui::mrCancel;
}

int QtPlainMessages::showMessage(const QString& msg)
{
    return messageDlg(msg, ui::mtInformation, ui::mbOK);
}

// Both flags are ignored, so the text is shown on every call.
int QtPlainMessages::showMessageOnce(const QString& text, bool, bool)
{
    return showMessage(text);
}

void QtPlainMessages::plainMessage(const QString& text)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(QStringLiteral("Zolmar64"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void QtBusyCursor::setBusy(bool on)
{
    if (on) {
        ++m_depth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_depth > 0) {
        --m_depth;
        QApplication::restoreOverrideCursor();
    }
}

void QtBusyCursor::processEvents() { QApplication::processEvents(); }
