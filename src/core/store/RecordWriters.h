#pragma once
#include <QDateTime>
#include <QString>


// Writers of the record files. Each takes the record folder (ending with "/"), this computer's name
// and the record id, works under the folder lock and writes its record file once and atomically
// (cached INI, one write). The result is false when the folder lock was not obtained: nothing is
// written, and Since and Worker describe the lock for ShowFolderLockMessage. Errors while reading or
// writing the record file are thrown (ZError) after the folder lock has been given back. Ids are
// checked as path parts before any path is built. The argument orders are those of the record format.

// Deletes Folder + Id + ".INI". A missing file is success; a file that cannot be deleted throws.
bool DeleteRecordFile(const QString& id, const QString& folder, const QString& computer, QDateTime& since,
                      QString& worker);

// New calculation record: "CreateDate" (only when still empty), the address block, "CustomerID".
bool CreateCalculationRecord(const QString& id, const QString& folder, const QString& computer,
                             const QString& customerId, const QString& firma, const QString& name,
                             const QString& partner, const QString& adressOne, const QString& adressTwo,
                             const QString& city, const QString& country, const QString& eMail,
                             const QString& number, const QString& salutation, QDateTime& since, QString& worker);

// New invoice record: "CreateDate" (only when still empty), the address block, "CustomerID",
// "CalculationID".
bool CreateInvoiceRecord(const QString& id, const QString& folder, const QString& computer,
                         const QString& customerId, const QString& calculationId, const QString& firma,
                         const QString& name, const QString& partner, const QString& adressOne,
                         const QString& adressTwo, const QString& city, const QString& country, const QString& eMail,
                         const QString& number, const QString& salutation, QDateTime& since, QString& worker);

// New or changed measurement: "CreateDate" (only when still empty), the address block, "CustomerID",
// [TEdit] "OrderNumber", "LastChanged". With `drawnNumber` given, `orderNumber` is not used: the day's
// next "M" number is drawn under the same folder lock (GetNextDocumentNumber, this record left out),
// written and handed back, so that two computers never take the same number.
bool WriteMeasuringRecord(const QString& orderNumber, const QString& id, const QString& folder,
                          const QString& computer, const QString& customerId, const QString& firma,
                          const QString& name, const QString& partner, const QString& adressOne,
                          const QString& adressTwo, const QString& city, const QString& country,
                          const QString& eMail, const QString& number, const QString& salutation,
                          const QString& lastChanged, QDateTime& since, QString& worker,
                          QString* drawnNumber = nullptr);

// Payment of an invoice: [TEdit] "State" := stored bits or Bits (Bits alone when the stored text is no
// integer), "LastChanged", "PayedValue", and "PaymentDate" := LastChanged once, when the paid bit is
// set and no payment date is stored yet. NewState receives the bits written, as decimal text.
bool WriteInvoicePayment(const QString& id, const QString& folder, const QString& computer,
                         const QString& lastChanged, const QString& payedValue, int bits, QString& newState,
                         QDateTime& since, QString& worker);

// Customer: the address block, "Remark", "Status", "Kind", "LastChanged" (in this order).
bool WriteCustomerRecord(const QString& firma, const QString& name, const QString& partner,
                         const QString& adressOne, const QString& adressTwo, const QString& city,
                         const QString& country, const QString& eMail, const QString& number,
                         const QString& salutation, const QString& status, const QString& kind,
                         const QString& remark, const QString& lastChanged, const QString& id, const QString& folder,
                         const QString& computer, QDateTime& since, QString& worker);

// Article: "Name", "Netto", "UST", "Brutto", "Remark", "LastChanged".
bool WriteArticleRecord(const QString& name, const QString& netto, const QString& ust, const QString& brutto,
                        const QString& remark, const QString& lastChanged, const QString& id, const QString& folder,
                        const QString& computer, QDateTime& since, QString& worker);
