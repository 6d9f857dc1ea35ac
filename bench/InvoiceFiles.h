/*
 * Produces invoice record files for the folder-read benchmarks. invoiceText() turns an id into INI
 * bytes, and varies dates, amounts, paid state and the reminder date with the id so that files
 * differ. rawRead() is the baseline for reading a folder: it reads the named files with plain
 * POSIX calls and counts the bytes.
 */
#pragma once
// A realistic invoice record file for the benchmarks that read a folder: address, totals, the
// editor's sections with 16 position rows, about 7 KB.
#include "core/common/DateUtils.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QDate>
#include <QString>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Example for id 12: create date "04.03.2024 08:12:00" (1 + 12 % 9 = 4, 12 % 10 = 2). Order number
// "R20240313001" (day 1 + 12 % 28 = 13). No payment, because 12 % 3 is not 0, and no reminder
// date, because 12 % 5 is not 0.
inline QByteArray invoiceText(int id)
{
    QByteArray t;
    auto line = [&](const QByteArray& k, const QByteArray& v) { t += k + '=' + v + "\r\n"; };
    auto num = [](int v) { return QByteArray::number(v); };
    const QByteArray n = num(id);
    t += "[Data]\r\n";
    // 1 + id % 9 is always a single digit, so the leading "0" always gives a two-digit day.
    line("CreateDate", "0" + num(1 + id % 9) + ".03.2024 08:1" + num(id % 10) + ":00");
    line("Firma", "Musterbau GmbH & Co. KG Niederlassung " + n);
    line("Name", "Hans-Peter Müller");
    line("Partner", "Frau Schneider");
    line("AdressOne", "Lindenstraße " + num(id % 200));
    line("AdressTwo", "Hinterhaus, 2. OG");
    line("City", "89073 Ulm");
    line("Country", "Deutschland");
    line("EMail", "kontakt" + n + "@musterbau-beispiel.de");
    line("Number", "0731 / 123456-" + n);
    line("Salutation", "Sehr geehrter Herr Müller,");
    line("CustomerID", num(id % 700));
    line("CalculationID", num(id % 3000));
    line("Netto", num(1000 + id % 9000) + ",50");
    line("Brutto", num(1190 + id % 9000) + ",60");
    line("EKNetto", num(300 + id % 900) + ",00");
    line("EKBrutto", num(357 + id % 900) + ",00");
    // Only ids divisible by 3 get a paid amount and payment date. Those same ids get State 7
    // below, and all others get State 3.
    line("PayedValue", id % 3 ? QByteArray() : num(1190 + id % 9000) + ",60");
    line("PaymentDate", id % 3 ? QByteArray() : "20.03.2024 09:00:00");
    line("Remark", "Bitte Zufahrt über den Hof.<#13><#10>Schlüssel beim Hausmeister.");
    line("LastChanged", "20.03.2024 09:00:00");
    t += "\r\n[CalculationSettings]\r\n";
    line("ShowMaterial", "1");
    t += "\r\n[TEdit]\r\n";
    line("edtClientTopMaterialTopOverheadRate", "10");
    line("edtClientTopEarningTopOverheadRate", "15");
    line("edtClientTopStrangeTopOverheadRate", "5");
    line("edtClientBottonTotalUST", "19");
    line("OrderNumber", "R202403" + QByteArray::number(1 + id % 28).rightJustified(2, '0') + "001");
    // The print date uses the same day as the order number's two digits.
    line("PrintDate", QString(DateToLongText(QDate(2024, 3, 1 + id % 28))).toUtf8());
    line("PrintDateRemI", id % 5 ? QByteArray() : QString(DateToLongText(QDate(2024, 4, 2))).toUtf8());
    line("PrintDateRemII", "");
    line("State", id % 3 ? "3" : "7");
    line("Respite", "14");
    line("Discount", "2");
    line("DiscountDays", "7");
    // There are 8 material, 5 earning and 3 other rows, 16 in all. Their positions run on from 1
    // to 16. The panel and memo loops below repeat these counts.
    for (int r = 1; r <= 8; ++r) {
        line("edtClientTopMaterialPosition" + num(r), num(r));
        line("edtClientMaterialCount" + num(r), num(r * 3) + ",5");
        line("edtClientTopPurchasePrice" + num(r), num(10 + r) + ",95");
        line("edtClientTopWaste" + num(r), "5");
        line("edtClientTopMarge" + num(r), "20");
    }
    for (int r = 1; r <= 5; ++r) {
        line("edtClientTopEarningPosition" + num(r), num(8 + r));
        line("edtClientTopEarningPrice" + num(r), "52,00");
        line("edtClientTopEarningPerHour" + num(r), num(r) + ",5");
        line("edtClientTopMargeEarning" + num(r), "10");
    }
    for (int r = 1; r <= 3; ++r) {
        line("edtClientTopStrangePosition" + num(r), num(13 + r));
        line("edtClientTopStrangePrice" + num(r), "120,00");
        line("edtClientTopStrangePerUnit" + num(r), "1");
        line("edtClientTopStrangeMarge" + num(r), "0");
    }
    // These computed fields only get placeholder texts that carry the id.
    for (const char* k : {"edtClientTopCustomerFirma", "edtClientTopCustomerName", "edtClientTopCustomerPartner",
                          "edtClientTopCustomerAdressOne", "edtClientTopCustomerAdressTwo", "edtClientTopCustomerCity",
                          "edtClientTopCustomerCountry", "edtClientTopCustomerEMail", "edtClientBottonTotal",
                          "edtClientBottonTotalKomplett", "edtClientBottonTotalUSTValue", "edtBottomCount",
                          "edtClientTopMaterialSum", "edtClientTopEarningSum", "edtClientTopStrangeSum"})
        line(k, "Wert " + n);
    t += "\r\n[Access]\r\n";
    line("Changed", "20.03.2024 09:00:00");
    t += "\r\n[TComboBox]\r\n";
    for (int r = 1; r <= 5; ++r)
        line("cbxClientEarningGroup" + num(r), "Geselle");
    t += "\r\n[TPanel]\r\n";
    for (const char* g : {"Material", "Earning", "Strange"}) {
        // The groups are told apart by their first letter, which gives the same 8, 5 and 3 rows as
        // the position loops.
        const int rows = g[0] == 'M' ? 8 : g[0] == 'E' ? 5 : 3;
        for (int r = 1; r <= rows; ++r)
            line(QByteArray("pnlClientTop") + g + "TopDynamic" + num(r), "True");
        line(QByteArray("pnlClientTop") + g + "TopHeader", "True");
        line(QByteArray("pnlClientTop") + g + "TopSum", "True");
    }
    t += "\r\n[TMemo]\r\n";
    for (const char* g : {"Material", "Earning", "Strange"}) {
        const int rows = g[0] == 'M' ? 8 : g[0] == 'E' ? 5 : 3;
        for (int r = 1; r <= rows; ++r)
            line(QByteArray("memClientTop") + g + num(r),
                 "Position " + num(r) + ": Lieferung und Montage, inkl. Kleinmaterial<#13><#10>nach Aufmaß");
    }
    line("memClientTopCommonTopComments", "Wir danken für Ihren Auftrag.<#13><#10>Zahlbar innerhalb von 14 Tagen.");
    line("memTopCalculationClientRemark", "Bitte Zufahrt über den Hof.<#13><#10>Schlüssel beim Hausmeister.");
    return t;
}

// The floor of a folder read: opens, reads and closes every file with the plain system calls, into
// one buffer; gives the bytes read.
inline qint64 rawRead(const QString& folder, const QStringList& names)
{
    // One 1 MiB buffer, static so it is allocated once and reused by every call. Bytes are counted
    // and never kept. A file larger than the buffer takes several reads.
    static std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (const QString& n : names) {
        const int fd = ::open(QFile::encodeName(folder + n).constData(), O_RDONLY | O_CLOEXEC);
        // Files that cannot be opened are skipped and add nothing to the total.
        if (fd < 0)
            continue;
        // The loop stops at end of file (0) or on an error (-1). The bytes read before an error
        // still count.
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += got;
        ::close(fd);
    }
    return total;
}
