/*
 * Stands in for the customer store and the linked record lists in customer editing tests.
 * FakeStore keeps records in a map, logs each write, new write and removal in `calls`, and refuses
 * every change while `locked` is set. FakeLinks gives six grids with the layout titles of their
 * kinds, pairs each with its customer-id column, and fails loadAll while `incompleteFolder` names
 * a folder.
 */
#pragma once
#include "core/common/StringGrid.h"
#include "core/customers/CustomerEditing.h"
#include "core/store/GridLayouts.h"

#include <QMap>

namespace customerfakes {

// A customer folder in memory: records by id, and a switch that makes the folder lock fail.
class FakeStore : public CustomerStore {
public:
    QString folder() const override { return "/daten/DataBase/Standard/Customer/"; }
    bool write(const QString& id, const QStringList& values, CustomerLockInfo& lock) override
    {
        calls << "write " + id;
        // A refused change leaves `files` unchanged, but the call is still logged above.
        if (locked)
            return refuse(lock);
        files[id] = values;
        return true;
    }
    bool writeNew(QString& id, const QStringList& values, CustomerLockInfo& lock) override
    {
        calls << "writeNew " + id;
        if (locked)
            return refuse(lock);
        // The id is raised until it is free: with "5" and "6" taken, "5" becomes "7". A
        // non-numeric id that clashes counts from 0, so it becomes "1".
        while (files.contains(id))
            id = QString::number(id.toInt() + 1);
        files[id] = values;
        return true;
    }
    bool remove(const QString& id, CustomerLockInfo& lock) override
    {
        calls << "remove " + id;
        if (locked)
            return refuse(lock);
        files.remove(id);
        return true;
    }
    void showFolderLockMessage(const CustomerLockInfo& lock, const QString& lead = QString()) override
    {
        // Each message is recorded as "lead|folder|worker", or as "folder|worker" when there is no
        // lead, so tests can compare plain strings.
        lockMessages << (lead.isEmpty() ? QString() : lead + "|") + lock.folder + "|" + lock.worker;
    }

    // Fills in only the worker and time of the lock. The folder field keeps whatever the caller
    // put there.
    bool refuse(CustomerLockInfo& lock)
    {
        lock.worker = "PC2";
        lock.since = QDateTime(QDate(2024, 5, 17), QTime(9, 0));
        return false;
    }

    QMap<QString, QStringList> files;
    QStringList calls;
    QStringList lockMessages;
    bool locked = false;
};

class FakeLinks : public CustomerLinkedLists {
public:
    FakeLinks()
    {
        // The calculation grid gets calculation titles. The invoice grid and the three reminder
        // grids all get invoice titles, so they share the invoice column layout.
        for (StringGrid* g : {&calc, &inv, &rem1, &rem2, &rem3})
            applyLayoutTitles(*g, g == &calc ? RecordKind::Calculation : RecordKind::Invoice);
        applyLayoutTitles(meas, RecordKind::Measuring);
    }
    bool loadAll(CustomerLockInfo& failed) override
    {
        ++loads;
        // loadAll counts every call in `loads`, even when it fails.
        if (!incompleteFolder.isEmpty()) {
            failed.folder = incompleteFolder;
            failed.worker = "PC3";
            return false;
        }
        return true;
    }
    std::vector<Linked> lists() const override
    {
        // Each grid is paired with the column that holds its customer id; invoices and all three
        // reminder lists use the invoice column.
        return {{&calc, ColCalculationCustomerID}, {&inv, ColInvoiceCustomerID},   {&rem1, ColInvoiceCustomerID},
                {&rem2, ColInvoiceCustomerID},     {&rem3, ColInvoiceCustomerID}, {&meas, ColMeasuringCustomerID}};
    }
    StringGrid calc, inv, rem1, rem2, rem3, meas;
    QString incompleteFolder;
    int loads = 0;
};

} // namespace customerfakes
