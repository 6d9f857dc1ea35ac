/*
 * Merges a document record three ways (base, mine, theirs), each read as INI text, and builds the
 * German messages that report the result. `unitOf` sorts each key into a named part such as
 * address, positions or payment target, or leaves it as a unit of its own. `mergeDocumentRecord`
 * first reads from base and theirs whether the other side marked the document paid, printed or
 * reminded. It then hands the part rules and its own per-key rules to `inimerge::merge`.
 * `partName` and `partList` turn the changed and collided units into the part names that
 * `mergedMessage` and `collisionQuestion` put into their sentences.
 */
#include "core/documents/RecordMerge.h"
#include "core/documents/RecordSections.h"

#include "core/common/IniFile.h"
#include "core/common/IniMerge.h"
#include "core/store/GridLayouts.h"

namespace documents {

namespace {

// These texts are both the unit keys handed to the merge and the part names shown to the user,
// since `partName` returns a named unit unchanged.
const QString kPositions = QStringLiteral("Positionen");
const QString kAddress = QStringLiteral("Anschrift");
const QString kRemark = QStringLiteral("Bemerkung");
const QString kTarget = QStringLiteral("Zahlungsziel");
const QString kNumber = QStringLiteral("Nummer");
const QString kDate = QStringLiteral("Datum");
const QString kComments = QStringLiteral("Schlusstext");
const QString kReminderText = QStringLiteral("Mahntext");
const QString kPayment = QStringLiteral("Zahlung");  // a fact: never named as a part, never undone

const QString kState = QStringLiteral("State");
const QString kLastChanged = QStringLiteral("LastChanged");

// All section and key tests ignore letter case.
bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool starts(const QString& a, const char* b) { return a.startsWith(QLatin1String(b), Qt::CaseInsensitive); }

// The part of a key of the document record; an empty text: the key alone.
QString unitOf(const QString& section, const QString& key)
{
    if (is(section, "TPanel"))
        return kPositions;
    if (is(section, "Data")) {
        for (const char* k : {"Firma", "Name", "Partner", "AdressOne", "AdressTwo", "City", "Country", "EMail", "Number",
                              "Salutation", "CustomerID"})
            if (is(key, k))
                return kAddress;
        if (is(key, "Remark"))
            return kRemark;
        for (const char* k : {"Netto", "Brutto", "EKNetto", "EKBrutto"})
            if (is(key, k))
                return kPositions;
        // Payment keys form their own unit, which the merge always takes from theirs.
        if (is(key, "PayedValue") || is(key, "PaymentDate"))
            return kPayment;
        return QString();
    }
    if (is(section, "CalculationSettings"))
        return is(key, "ShowMaterial") ? kPositions : QString();
    // Keys of any other section, and unlisted `Data` or `CalculationSettings` keys, stay units of
    // their own.
    if (!is(section, "TEdit") && !is(section, "TComboBox") && !is(section, "TMemo"))
        return QString();
    // The prefix tests must come before the trailing-digit rule:
    // "memClientTopReminderTopComments2" must land in the reminder text and "PrintDate1" in the
    // date, not in the positions.
    if (starts(key, "edtTopCustomerClient"))
        return kAddress;
    if (is(key, "memTopCalculationClientRemark"))
        return kRemark;
    if (is(key, "OrderNumber") || is(key, "edtClientTopOrderNumber"))
        return kNumber;
    if (starts(key, "PrintDate") || is(key, "edtClientTopOrderPrintDate"))
        return kDate;
    if (is(key, "Respite") || is(key, "Discount") || is(key, "DiscountDays") || starts(key, "edtClientTopCommonTop"))
        return kTarget;
    if (is(key, "memClientTopCommonTopComments"))
        return kComments;
    if (starts(key, "memClientTopReminderTopComments"))
        return kReminderText;
    // The rows (every key of a row ends with its number), the groups' rates and sums, the totals and VAT,
    // and the material switch: what makes the amounts.
    if (!key.isEmpty() && key.back().isDigit())
        return kPositions;
    // Position keys that end in no digit: the group sums and totals, the overhead rates and the
    // material switch.
    if (starts(key, "edtClientBotton") || starts(key, "edtClientTopTotal") || key.endsWith(QLatin1String("OverheadRate"), Qt::CaseInsensitive)
        || is(key, "cbxClientTopOrderShowMaterial"))
        return kPositions;
    return QString();
}

// A missing or non-numeric state counts 0, so no state bit is set.
int stateOf(const IniFile& ini)
{
    bool ok = false;
    const int s = ini.readString(section::TEdit, kState, QString()).trimmed().toInt(&ok);
    return ok ? s : 0;
}

}  // namespace

RecordMerge mergeDocumentRecord(const QByteArray& base, const QByteArray& mine, const QByteArray& theirs,
                                const QSet<QString>& mineWins)
{
    RecordMerge m;
    const IniFile b(QString(), base), t(QString(), theirs);
    const int bs = stateOf(b), ts = stateOf(t);
    const auto text = [](const IniFile& ini, const char* s, const char* k) {
        return ini.readString(QString::fromLatin1(s), QString::fromLatin1(k), QString());
    };
    // Paid when the paid bit was newly set in theirs, or when either payment field's text differs
    // from base.
    m.paid = ((ts & InvoiceStatePayed) && !(bs & InvoiceStatePayed)) || text(t, "Data", "PayedValue") != text(b, "Data", "PayedValue")
             || text(t, "Data", "PaymentDate") != text(b, "Data", "PaymentDate");
    m.printed = (ts & InvoiceStatePrinted) && !(bs & InvoiceStatePrinted);
    // Only reminder bits that theirs has and base lacks count. For example, base Printed and
    // theirs Printed|FirstReminder give FirstReminder, so `reminded` is true.
    m.reminded = (ts & ~bs & (InvoiceStateFirstReminder | InvoiceStateSecondReminder)) != 0;
    m.lastChanged = text(t, "Data", "LastChanged");

    inimerge::Rules rules;
    rules.unitOf = unitOf;
    rules.theirsWin.insert(kPayment);
    // A number that went out with a document printed there stays, with the date it carries.
    if ((ts & InvoiceStatePrinted) && (m.printed || text(t, "TEdit", "OrderNumber") != text(b, "TEdit", "OrderNumber"))) {
        rules.theirsWin.insert(kNumber);
        rules.theirsWin.insert(kDate);
    }
    rules.mineWins = mineWins;
    // Sets `merged` and returns true for the state, the last-change keys and the creation date. It
    // returns false for every other key.
    rules.ownRule = [](const QString& section, const QString& key, const inimerge::Value& vb, const inimerge::Value& vm,
                       const inimerge::Value& vt, inimerge::Value& merged) {
        if (is(section, "TEdit") && is(key, "State"))
            return inimerge::mergeBits(vb, vm, vt,
                                       InvoiceStatePrinted | InvoiceStatePayed | InvoiceStateFirstReminder
                                           | InvoiceStateSecondReminder,
                                       merged);
        // The moment of the last change: this program's, when it changed it (it writes now).
        if ((is(section, "Data") && is(key, "LastChanged")) || (is(section, "Access") && is(key, "Changed"))) {
            // Mine when mine differs from base, otherwise theirs.
            merged = vm != vb ? vm : vt;
            return true;
        }
        if (is(section, "Data") && is(key, "CreateDate")) {
            // The creation date of theirs when it is present and not empty, else mine.
            merged = vt && !vt->isEmpty() ? vt : vm;
            return true;
        }
        return false;
    };
    const inimerge::Result r = inimerge::merge(base, mine, theirs, rules);
    m.text = r.text;
    m.collided = r.collided;
    m.otherChanged = r.theirsChanged;
    return m;
}

QString partName(const QString& unit)
{
    // Only these eight units are shown under their own names; `kPayment` is not among them.
    for (const QString* named : {&kPositions, &kAddress, &kRemark, &kTarget, &kNumber, &kDate, &kComments, &kReminderText})
        if (unit == *named)
            return unit;
    // Units that are never reported, including the single-key units of the state and the change
    // and creation times, matched in any letter case.
    for (const QString& silent : {kPayment, inimerge::keyUnit(section::TEdit, kState), inimerge::keyUnit(section::Data, kLastChanged),
                                  inimerge::keyUnit(QStringLiteral("Access"), QStringLiteral("Changed")),
                                  inimerge::keyUnit(section::Data, QStringLiteral("CreateDate"))})
        if (unit.compare(silent, Qt::CaseInsensitive) == 0)
            return QString();
    // Every other unit is reported under one common name.
    return QStringLiteral("weitere Angaben");
}

// Joins distinct part names, dropping empty ones. For example, units Positionen, Anschrift,
// Positionen, Bemerkung give "Positionen, Anschrift und Bemerkung". One name is returned alone,
// and none gives an empty text.
QString partList(const QStringList& units)
{
    QStringList names;
    for (const QString& u : units) {
        const QString n = partName(u);
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    }
    if (names.size() < 2)
        return names.value(0);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

QString documentName(const QByteArray& record)
{
    const QString number = IniFile(QString(), record).readString(section::TEdit, QStringLiteral("OrderNumber"), QString());
    // Without an order number the generic name is used.
    return number.isEmpty() ? QStringLiteral("Das Dokument") : QStringLiteral("Das Dokument „%1“").arg(number);
}

// Lists what the other computer did. For example, paid and printed with no changed parts give "als
// bezahlt markiert und gedruckt". With none of the three events and no parts the list is just
// "geändert", so the message is never empty.
QString mergedMessage(const RecordMerge& merge, const QString& what)
{
    QStringList done;
    if (merge.paid)
        done << QStringLiteral("als bezahlt markiert");
    if (merge.printed)
        done << QStringLiteral("gedruckt");
    if (merge.reminded)
        done << QStringLiteral("als gemahnt vermerkt");
    const QString parts = partList(merge.otherChanged);
    // "geändert" is added when parts changed, or as the fallback when nothing else was done.
    if (!parts.isEmpty() || done.isEmpty())
        done << (parts.isEmpty() ? QStringLiteral("geändert") : QStringLiteral("geändert (%1)").arg(parts));
    const QString last = done.takeLast();
    const QString all = done.isEmpty() ? last : done.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    return QStringLiteral("%1 wurde inzwischen auf einem anderen Rechner %2; Ihre Änderungen wurden daneben "
                          "gespeichert.")
        .arg(what, all);
}

QString collisionQuestion(const RecordMerge& merge, const QString& lockPath, const QString& what,
                          const QString& doWhat, const QString& onNo)
{
    const QString parts = partList(merge.collided);
    // The time of the last change is left out when theirs has none.
    const QString when = merge.lastChanged.isEmpty() ? QString()
                                                     : QStringLiteral(" (zuletzt am %1)").arg(merge.lastChanged);
    return QStringLiteral("Die Blockierung der Datei „%1“ wurde inzwischen aufgehoben, und %2 wurde seitdem auf einem "
                          "anderen Rechner geändert%3. Auf beiden Rechnern wurde dasselbe geändert: %4.\r\n\r\n%5 "
                          "Mit „Ja“ ersetzen Ihre Eingaben in genau diesen Teilen die des anderen Rechners, und dessen "
                          "Fassung davon geht verloren; alles Übrige wird neben seinen Änderungen gespeichert. %6")
        .arg(lockPath, what.isEmpty() ? what : what.front().toLower() + what.mid(1), when, parts, doWhat, onNo);
}

}  // namespace documents
