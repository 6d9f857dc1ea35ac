/*
 * Gives editor tests a data folder prepared by StoreFixture, writers for settings, invoice and
 * calculation records stored as CRLF INI files, and requests that open the document editor on
 * those records. A test builds a request with invoice or calculation and passes it to open. It
 * then reads and changes widgets by object name through c, text and type, and reads stored records
 * back with record.
 */
#pragma once
#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/documents/EditorRequest.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "support/StoreFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

// A data folder with the company "Firma", a clock standing at 17.05.2024 10:00, a sleeper that only
// counts, scripted messages, and helpers to open the editor on it.
class EditorFixture : public StoreFixture {
protected:
    EditorFixture() { makeDataFolder(); }

    QString invoiceFolder() const { return folder; }
    // Unlike invoiceFolder, this path is built from the app state's data path and ends with a
    // slash.
    QString calcFolder() const { return appState().dataPath + QStringLiteral("DataBase/Firma/Calculation/"); }
    void writeSettings(const QByteArray& text) const
    {
        // Every LF becomes CRLF; the text is copied first because QByteArray::replace changes its
        // object in place.
        tmp.write(QStringLiteral("data/SysData/Firma/CommonSettings.INI"), QByteArray(text).replace("\n", "\r\n"));
    }
    void writeInvoice(const QString& id, const QByteArray& text) const
    {
        tmp.write(QStringLiteral("data/DataBase/Firma/Invoice/") + id + QStringLiteral(".INI"),
                  QByteArray(text).replace("\n", "\r\n"));
    }
    void writeCalculation(const QString& id, const QByteArray& text) const
    {
        tmp.write(QStringLiteral("data/DataBase/Firma/Calculation/") + id + QStringLiteral(".INI"),
                  QByteArray(text).replace("\n", "\r\n"));
    }

    // Fixed customer "7" (Bau GmbH, Meier, Hauptstr. 5), respite 14 days and 2 discount within 10
    // days, state 1; passing existing as false asks for a new document.
    static DocumentEditorRequest invoice(const QString& id, bool existing = true)
    {
        DocumentEditorRequest r;
        r.isInvoiceKind = true;
        r.isExisting = existing;
        r.targetId = id;
        r.customerId = QStringLiteral("7");
        r.firma = QStringLiteral("Bau GmbH");
        r.name = QStringLiteral("Meier");
        r.adressOne = QStringLiteral("Hauptstr. 5");
        r.city = QStringLiteral("12345 Musterstadt");
        r.respite = 14;
        r.discount = 2;
        r.discountDays = 10;
        r.state = 1;
        r.dataRoot = appState().dataPath;
        return r;
    }
    static DocumentEditorRequest calculation(const QString& id, bool existing = true)
    {
        // Reuses the invoice request's customer and terms and changes only the document kind.
        DocumentEditorRequest r = invoice(id, existing);
        r.isInvoiceKind = false;
        return r;
    }

    std::unique_ptr<TfrmDoCalculationForm> open(const DocumentEditorRequest& r)
    {
        auto e = CreateDocumentEditor(r);
        if (e)
            e->setTextHeightFunction([](const QPlainTextEdit*) { return 15; });
        return e;
    }

    template <class T = QLineEdit>
    static T* c(const TfrmDoCalculationForm& e, const QString& name)
    {
        T* w = e.control<T>(name);
        // A missing control adds a nonfatal failure naming it, and the test goes on with null.
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    static QString text(const TfrmDoCalculationForm& e, const QString& name)
    {
        // Kinds are tried in this order; a name of none of them fails the test and gives an empty
        // string.
        if (auto* l = e.control<QLineEdit>(name))
            return l->text();
        if (auto* m = e.control<QPlainTextEdit>(name))
            return m->toPlainText();
        if (auto* cb = e.control<QComboBox>(name))
            return cb->currentText();
        if (auto* lb = e.control<QLabel>(name))
            return lb->text();
        ADD_FAILURE() << "no control " << name.toStdString();
        return {};
    }
    // Types a text into an edit as a user would: the change handlers run.
    static void type(const TfrmDoCalculationForm& e, const QString& name, const QString& t)
    {
        if (auto* m = e.control<QPlainTextEdit>(name)) {
            m->setPlainText(t);
            return;
        }
        if (auto* cb = e.control<QComboBox>(name)) {
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(cb, &in);  // entering it makes it editable
            cb->setEditText(t);
            return;
        }
        c(e, name)->setText(t);
    }
    // The id and ".INI" are appended directly, so folder must end with a separator.
    IniFile record(const QString& folder, const QString& id) const { return IniFile(folder + id + QStringLiteral(".INI")); }
};
