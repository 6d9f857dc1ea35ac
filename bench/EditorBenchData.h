/*
 * Builds a throwaway data folder for the editor benchmarks and aims the program's global state at
 * it. recordText() makes the invoice record's INI text. writeEditorBenchData() writes that record
 * and a settings file, then fills an editor request for the record. Because the request and the
 * folder paths are taken from appState().dataPath as it is set here, this must run before any
 * editor is created.
 */
#pragma once
// The invoice of the editor benchmarks: a data folder with the company "Firma", its settings and
// invoice "5" with the given number of rows in each of the three groups.
#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/documents/EditorRequest.h"

#include <QByteArray>
#include <QDir>
#include <QString>

namespace {

QByteArray recordText(int rowsPerGroup)
{
    QByteArray t = "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\nFirma=Bau GmbH\r\nName=Meier\r\n[TEdit]\r\n"
                   "OrderNumber=R20240501001\r\nPrintDate=1. Mai 2024\r\n";
    QByteArray memo = "[TMemo]\r\n", panel = "[TPanel]\r\n", combo = "[TComboBox]\r\n";
    // The text, memo, panel and combo keys go into separate buffers and are joined at the end, so
    // each INI section stays in one piece. Example for n = 7: count 7 % 7 + 1 = 1, purchase price
    // 7 % 50 + 3 = "10,25", earning price 7 % 5 * 30 + 30 = 90, per unit "21,00".
    for (int n = 1; n <= rowsPerGroup; ++n) {
        const QByteArray k = QByteArray::number(n);
        t += "edtClientMaterialCount" + k + "=" + QByteArray::number(n % 7 + 1) + "\r\nedtClientTopPurchasePrice" + k +
             "=" + QByteArray::number(n % 50 + 3) + ",25\r\nedtClientTopWaste" + k + "=5\r\nedtClientTopMarge" + k + "=20\r\n";
        t += "edtClientTopEarningPrice" + k + "=" + QByteArray::number(n % 5 * 30 + 30) + "\r\nedtClientTopEarningPerHour" + k +
             "=45,00\r\n";
        t += "edtClientTopStrangePrice" + k + "=1\r\nedtClientTopStrangePerUnit" + k + "=" + QByteArray::number(n * 3) + ",00\r\n";
        // The memo's second line uses the file's own line-break marker, because a raw CRLF would
        // end the INI entry.
        memo += "memClientTopMaterial" + k + "=Material Nummer " + k + "<#13><#10>mit zweiter Zeile\r\n";
        memo += "memClientTopEarning" + k + "=Arbeit " + k + "\r\nmemClientTopStrange" + k + "=Fremdleistung " + k + "\r\n";
        panel += "pnlClientTopMaterialTopDynamic" + k + "=True\r\npnlClientTopEarningTopDynamic" + k +
                 "=True\r\npnlClientTopStrangeTopDynamic" + k + "=True\r\n";
        combo += "cbxClientEarningGroup" + k + "=Meister\r\n";
    }
    return t + memo + panel + combo;
}

struct EditorBenchData {
    QString recordFolder;           // the invoice folder, ending with "/"
    DocumentEditorRequest request;  // opens invoice "5"
};

// Writes the data folder below `root` and points the program's state at it.
EditorBenchData writeEditorBenchData(const QString& root, int rowsPerGroup)
{
    // This is set first because the record folder and the request's dataRoot below are both
    // derived from it.
    appState().dataPath = root + "/data/";
    appState().currentCompany = "Firma";
    EditorBenchData d;
    d.recordFolder = appState().dataPath + "DataBase/Firma/Invoice/";
    QDir().mkpath(d.recordFolder);
    // The file name is the record id plus ".INI". It must match targetId "5" set below.
    writeFileAtomically(d.recordFolder + "5.INI", recordText(rowsPerGroup));
    QDir().mkpath(appState().dataPath + "SysData/Firma");
    writeFileAtomically(appState().dataPath + "SysData/Firma/CommonSettings.INI",
                        "[Earnings]\r\nedtClientTopLohngruppenname1=Meister\r\n"
                        "edtClientTopLohngruppenStundensatz1=45,00\r\n");
    DocumentEditorRequest& r = d.request;
    r.isInvoiceKind = true;
    r.isExisting = true;
    r.targetId = "5";
    r.dataRoot = appState().dataPath;
    // These request values are fixed. The benchmark only reads them.
    r.respite = 14;
    r.discount = 2;
    r.discountDays = 10;
    return d;
}

}  // namespace
