/*
 * Converts between the customer grid's cells and the detail panel's values, and builds the
 * current-customer texts from those values. It also checks whether another grid references a
 * customer id.
 */
#include "core/customers/CustomerFields.h"

#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/store/GridLayouts.h"

namespace {

// Strips only space characters, unlike TrimBlanksAndControls, so tabs and control characters at
// the ends stay.
QString trimmedBlanks(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

QStringList customerRowValues(const StringGrid& grid, int row)
{
    QStringList v;
    // Relies on Firma .. LastChanged being consecutive columns, which yields the fourteen values.
    for (int c = ColCustomerFirma; c <= ColCustomerLastChanged; ++c)
        v << grid.cell(c, row);
    return v;
}

int customerItemIndex(const QString& cell)
{
    bool ok = false;
    const int n = cell.toInt(&ok, 10);
    // An empty or non-numeric cell fails toInt, and like a number outside -1 .. 3 it selects item
    // 0.
    if (!ok || n < -1 || n > 3)
        return 0;
    return n;
}

QString customerRemarkToMemo(const QString& cell)
{
    return UnescapeLineBreaks(cell);
}

QString customerRemarkToCell(const QString& memoText)
{
    return EscapeLineBreaks(memoText);
}

QString buildCustomerLine(const QStringList& values)
{
    QString line = values.value(ColCustomerFirma);
    // values.value() gives an empty text for a missing index, so a short list adds nothing.
    for (int c : {ColCustomerName, ColCustomerPartner, ColCustomerAdressOne, ColCustomerAdressTwo, ColCustomerCity}) {
        const QString& text = values.value(c);
        // The test uses the trimmed text, but the untrimmed text is appended.
        if (!TrimBlanksAndControls(text).isEmpty())
            line += QStringLiteral(", ") + text;
    }
    line = trimmedBlanks(line);
    // Example: an empty Firma and Name "Meier" give ", Meier", which becomes " Meier" and then
    // "Meier".
    if (line.startsWith(QLatin1Char(','))) {
        line[0] = QLatin1Char(' ');
        line = trimmedBlanks(line);
    }
    return line;
}

QString customerTopLabel(const QString& company, const QString& customerLine)
{
    return QStringLiteral("Aktuelle Firma: ") + company + QStringLiteral(", aktueller Kunde: ") + customerLine;
}

bool gridReferencesCustomer(const StringGrid& grid, int col, const QString& id)
{
    if (col < 0 || col >= grid.colCount())
        return false;
    // Row 0, the header, is never compared.
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(col, r) == id)
            return true;
    return false;
}
