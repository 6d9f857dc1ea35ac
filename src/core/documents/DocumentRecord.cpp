#include "core/documents/DocumentRecord.h"
#include "core/documents/RecordSections.h"
#include "core/documents/RecordMerge.h"

#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/IniRepeat.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/FolderTrouble.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/LockFiles.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockCheck.h"
#include "core/store/RecordWriters.h"


#include <array>
#include <type_traits>

namespace documents {

namespace {
const QString kReminderMemo = QStringLiteral("memClientTopReminderTopComments");
constexpr int MaxClearedRows = 127;

// The position keys of rows 1 to MaxClearedRows of a group with their hashes, made once.
struct PositionKey {
    QString key;
    size_t hash;
};
const std::vector<PositionKey>& positionKeys(RowGroup g)
{
    static const auto make = [](RowGroup group) {
        std::vector<PositionKey> keys;
        for (int i = 1; i <= MaxClearedRows; ++i) {
            const QString key = groupNames(group).position + QString::number(i);
            keys.push_back({key, ControlSnapshot::nameHash(key)});
        }
        return keys;
    };
    static const std::vector<PositionKey> keys[] = {make(RowGroup::Material), make(RowGroup::Earning),
                                                    make(RowGroup::Strange)};
    return keys[int(g)];
}

// Which of these position keys a snapshot holds. The answers are kept for the snapshot's names
// (ControlSnapshot::namesStamp): a window saving again and again asks once.
class PresentPositions {
public:
    bool present(const ControlSnapshot& c, RowGroup g, int row)
    {
        if (m_stamp != c.namesStamp()) {
            for (RowGroup group : AllGroups)
                for (int i = 1; i <= MaxClearedRows; ++i) {
                    const PositionKey& p = positionKeys(group)[size_t(i - 1)];
                    m_present[size_t(int(group) * MaxClearedRows + i - 1)] = c.find(p.key, p.hash) != nullptr;
                }
            m_stamp = c.namesStamp();
        }
        return m_present[size_t(int(g) * MaxClearedRows + row - 1)];
    }

private:
    quint64 m_stamp = 0;  // no snapshot has stamp 0
    std::array<bool, 3 * MaxClearedRows> m_present{};
};

bool isGroupPanel(const QString& name)
{
    static const QString* const panels[] = {&groupNames(RowGroup::Material).groupPanel,
                                            &groupNames(RowGroup::Earning).groupPanel,
                                            &groupNames(RowGroup::Strange).groupPanel};
    for (const QString* panel : panels) {
        // The editor's parent names are copies of these very texts.
        if (panel->size() == name.size() && (panel->constData() == name.constData() || *panel == name))
            return true;
    }
    return false;
}

// A text with line breaks, stored escaped. The repeating writer gets the text itself, so that a memo
// unchanged since the last save is not escaped again.
template <class Ini>
void writeLines(Ini& ini, const QString& section, const QString& key, const QString& text)
{
    if constexpr (std::is_same_v<Ini, IniRepeatWriter>)
        ini.writeLines(section, key, text);
    else
        ini.writeString(section, key, EscapeLineBreaks(text));
}
}  // namespace

EkValues ekValues(const QString& materialSum, const QString& vat)
{
    EkValues ek;
    ek.netto = materialSum.isEmpty() ? QStringLiteral("0") : materialSum;
    if (vat.isEmpty()) {
        ek.brutto = materialSum;
        return ek;
    }
    const auto v = parseGermanNumber(vat);
    const auto m = parseGermanNumber(materialSum);
    if (!v || !m)
        return {QStringLiteral("0"), QStringLiteral("0")};
    // Purchases carry 19 % VAT also when the document shows none.
    ek.brutto = *v != 0 ? formatAmount((*v / 100 + 1) * *m) : formatAmount(*m * 1.19);
    return ek;
}

int stateForSave(int state, const QString& paymentTarget)
{
    return paymentTarget == QLatin1String("0") ? (state | 4) : state;
}

template <class Ini>
void applyDocumentRecord(Ini& ini, RecordFields& f, const ControlSnapshot& c, const QDateTime& now)
{
    // Row keys: the panels and the position numbers of rows that may no longer exist. A position key
    // that the walk below writes again keeps its line (only its place in the section would differ).
    ini.eraseSection(section::TPanel);
    thread_local PresentPositions positions;
    for (int i = 1; i <= MaxClearedRows; ++i)
        for (RowGroup g : AllGroups) {
            const PositionKey& p = positionKeys(g)[size_t(i - 1)];
            if (!positions.present(c, g, i) && ini.valueExists(section::TEdit, p.key))
                ini.deleteKey(section::TEdit, p.key);
        }

    ini.writeBool(section::CalculationSettings, QStringLiteral("ShowMaterial"), f.showMaterial);

    for (RowGroup g : AllGroups)
        ini.writeString(section::TEdit, groupNames(g).overheadEdit, c.text(groupNames(g).overheadEdit));
    ini.writeString(section::TEdit, QStringLiteral("edtClientBottonTotalUST"), c.text(QStringLiteral("edtClientBottonTotalUST")));
    ini.writeString(section::TEdit, QStringLiteral("OrderNumber"), c.text(QStringLiteral("edtClientTopOrderNumber")));
    ini.writeString(section::TEdit, printDateKey(f.docKind), c.text(QStringLiteral("edtClientTopOrderPrintDate")));
    f.state = stateForSave(f.state, c.text(QStringLiteral("edtClientTopCommonTopInvoiceTarget")));
    ini.writeString(section::TEdit, QStringLiteral("State"), QString::number(f.state));
    ini.writeString(section::TEdit, QStringLiteral("Respite"), QString::number(f.respite));
    ini.writeString(section::TEdit, QStringLiteral("Discount"), QString::number(f.discount));
    ini.writeString(section::TEdit, QStringLiteral("DiscountDays"), QString::number(f.discountDays));

    const QString stamp = formatDateTime(now);
    ini.writeString(QStringLiteral("Access"), QStringLiteral("Changed"), stamp);

    const std::pair<const char*, const QString*> address[] = {
        {"Firma", &f.firma},   {"Name", &f.name},       {"Partner", &f.partner}, {"AdressOne", &f.adressOne},
        {"AdressTwo", &f.adressTwo}, {"City", &f.city}, {"Country", &f.country}, {"EMail", &f.eMail},
        {"Number", &f.number}, {"Salutation", &f.salutation}};
    for (const auto& [key, value] : address)
        ini.writeString(section::Data, QString::fromLatin1(key), *value);
    writeLines(ini, section::Data, QStringLiteral("Remark"), c.text(QStringLiteral("memTopCalculationClientRemark")));
    ini.writeString(section::Data, QStringLiteral("Netto"), c.text(QStringLiteral("edtClientBottonTotal")));
    ini.writeString(section::Data, QStringLiteral("Brutto"), c.text(QStringLiteral("edtClientBottonTotalKomplett")));
    const EkValues ek = ekValues(c.text(groupNames(RowGroup::Material).sumEdit), c.text(QStringLiteral("edtClientBottonTotalUST")));
    ini.writeString(section::Data, QStringLiteral("EKNetto"), ek.netto);
    ini.writeString(section::Data, QStringLiteral("EKBrutto"), ek.brutto);
    if (ini.readString(section::Data, QStringLiteral("CreateDate"), {}).isEmpty())
        ini.writeString(section::Data, QStringLiteral("CreateDate"), stamp);
    ini.writeString(section::Data, QStringLiteral("LastChanged"), stamp);
    ini.writeString(section::Data, QStringLiteral("CustomerID"), f.customerId);

    for (const ControlEntry& e : c.entries()) {
        switch (e.kind) {
        case ControlKind::ComboBox:
            ini.writeString(section::TComboBox, e.name, e.text);
            break;
        case ControlKind::Edit:
            ini.writeString(section::TEdit, e.name, e.text);
            break;
        case ControlKind::Panel:
            if (isGroupPanel(e.parentName))
                ini.writeString(section::TPanel, e.name, e.ownVisible ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case ControlKind::Memo:
            if (e.name != kReminderMemo)
                writeLines(ini, section::TMemo, e.name, e.text);
            break;
        default:
            break;
        }
    }
    const QString memoKey = reminderMemoKey(f.docKind);
    if (!memoKey.isEmpty())
        writeLines(ini, section::TMemo, memoKey, c.text(kReminderMemo));
}

template void applyDocumentRecord<IniFile>(IniFile&, RecordFields&, const ControlSnapshot&, const QDateTime&);
template void applyDocumentRecord<IniRewrite>(IniRewrite&, RecordFields&, const ControlSnapshot&, const QDateTime&);
template void applyDocumentRecord<IniRepeatWriter>(IniRepeatWriter&, RecordFields&, const ControlSnapshot&, const QDateTime&);

void writeDocumentRecord(const QString& file, RecordFields& f, const ControlSnapshot& c, const QDateTime& now,
                         IniRepeat* repeat)
{
    if (repeat) {
        // The same thousands of keys as at the last save: only the changed values are put into the
        // text it wrote. When the calls differ (a row added, another kind), once more the long way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            IniRepeatWriter ini(file, *repeat);
            applyDocumentRecord(ini, f, c, now);
            if (ini.updateFile())
                return;
        }
    }
    // Hundreds of keys: one pass over the old file and one write.
    IniRewrite ini(file);
    applyDocumentRecord(ini, f, c, now);
    ini.updateFile();
}

namespace {

const QString NotSavedStaysOpen = QStringLiteral(" Ihre Änderungen werden deshalb nicht gespeichert. Der Dialog bleibt "
                                                 "geöffnet: Sie können das Dokument noch drucken oder Ihre Eingaben "
                                                 "kopieren.");

// How a write of the editor's record under its record lock ended.
struct GuardedWrite {
    enum Kind {
        Written,
        FolderNotHad,  // the folder lock was not had
        NotWritten,    // the record is gone (never made anew), or another computer holds it now: `reason`
        Declined,      // both changed the same parts, and the user said "Nein"
        Failed,        // reading or writing failed: `reason`
        Changed,       // the record was written since, and the write is no merge (`mineOn` unset): nothing written
    };
    GuardedWrite(Kind k = Written, QString why = QString()) : kind(k), reason(std::move(why)) {}
    Kind kind;
    QString reason;
    QString worker;  // FolderNotHad: the folder lock's holder (none: the folder takes no writes), since when
    QDateTime since;
    QString merged;  // Written into a record that another computer wrote meanwhile: the sentence to tell
    QByteArray mergedText;  // ... and the record written then
};

// Runs `write` for the record `file` under the folder lock of `saveFolder` once the record lock this
// program holds is looked at (RecordLockCheck.h): written when the lock is its own or there is none.
// When the lock had been lifted and the record was written since, this program's work is merged into it
// (RecordMerge.h): `mineOn` makes the record this program would write from the record as it last read or
// wrote it. Without a collision the merge is written and `merged` tells what the other computer changed;
// where both changed the same parts the user is asked (`doWhat`; "Nein" is the default, and the folder
// lock is given back meanwhile), and after "Ja" all is looked at once more, this program's version
// winning in exactly those parts. A write that the folder lock refused (this computer stood still so long
// after the look that the lock may have been lifted, or it was: FolderLock) is looked at once more under a
// new folder lock; refused again, it is NotWritten with the reason. Nothing is shown here but the question.
GuardedWrite writeUnderRecordLock(const QString& saveFolder, const QString& file, const QString& doWhat,
                                  const QString& onNo, const std::function<void()>& write,
                                  const std::function<QByteArray(const QByteArray& base)>& mineOn)
{
    // The folder lock names the moment it is taken (also after the question, which may stay open for
    // minutes), else it would look older than its limit to every other computer that meets it.
    QSet<QString> mineWins;
    bool refusedBefore = false;
    for (;;) {
        RecordLockCheck check;
        RecordMerge merge;
        bool lookAgain = false;
        {
            ui::BusyCursor busy;
            FolderLock lock(saveFolder, GetLocalComputerName(), EditorSaveLockTests);
            if (!lock.held()) {
                GuardedWrite r(GuardedWrite::FolderNotHad);
                r.worker = lock.worker();
                r.since = lock.since();
                return r;
            }
            try {
                if (!ownlocks::recordExists(file))
                    return {GuardedWrite::NotWritten, recordGoneText(file)};
                check = checkRecordLock(file);
                if (check.kind == RecordLockCheck::Free || check.kind == RecordLockCheck::Own) {
                    write();
                    ownlocks::noteRecordWritten(file);
                    return {};
                }
                if (check.kind == RecordLockCheck::Changed) {
                    if (!mineOn) {
                        GuardedWrite r(GuardedWrite::Changed);
                        r.mergedText = check.now.bytes;
                        return r;
                    }
                    merge = mergeDocumentRecord(check.seen.bytes, mineOn(check.seen.bytes), check.now.bytes, mineWins);
                    if (merge.collided.isEmpty()) {
                        if (merge.text != check.now.bytes)
                            IniRewrite::writeText(file, merge.text);
                        ownlocks::noteRecordSeen(file, {true, true, merge.text});
                        GuardedWrite r;
                        // After the user's "Ja" the parts asked about are no news: told only when the other
                        // computer recorded a fact or changed other parts as well.
                        for (const QString& part : std::as_const(mineWins))
                            merge.otherChanged.removeAll(part);
                        if (mineWins.isEmpty() || merge.paid || merge.printed || merge.reminded
                            || !partList(merge.otherChanged).isEmpty())
                            r.merged = mergedMessage(merge, documentName(merge.text));
                        r.mergedText = merge.text;
                        return r;
                    }
                }
            } catch (const std::exception& e) {
                if (!lock.refusedWrite())
                    return {GuardedWrite::Failed, errorText(e)};
                if (refusedBefore)
                    return {GuardedWrite::NotWritten, errorText(e)};
                refusedBefore = lookAgain = true;
            }
        }
        if (lookAgain)
            continue;
        // The folder lock is given back: nothing is asked while it is held.
        if (check.kind == RecordLockCheck::Taken)
            return {GuardedWrite::NotWritten, recordTakenText(check)};
        if (!ui::messages().askDefaultNo(collisionQuestion(merge, check.lockPath, documentName(check.now.bytes), doWhat, onNo)))
            return {GuardedWrite::Declined};
        for (const QString& part : std::as_const(merge.collided))
            mineWins.insert(part);
    }
}

// This program's record on `base`: the save's changes made on the record as it last read or wrote it.
QByteArray recordOn(const QByteArray& base, RecordFields fields, const ControlSnapshot& controls, const QDateTime& now)
{
    IniFile ini(QString(), base);  // in memory only: a text without a file name is never written
    applyDocumentRecord(ini, fields, controls, now);
    return ini.serialize();
}

}  // namespace

bool SaveDocumentRecord(const QString& saveFolder, const QString& saveFile, RecordFields& fields,
                        const ControlSnapshot& controls, const QDateTime& now, IniRepeat* repeat, bool* told)
{
    if (told)
        *told = false;
    // Every failure is told here, once, in one window: what was not saved and why.
    const QString notSaved = saveFailedMessage(fields.docKind);
    // A folder that is gone is not made anew (the folder lock would make a record folder that is missing in
    // its company's folder), nor a record that is gone.
    if (!lockfiles::isFolder(saveFolder)) {
        ShowFolderLockMessage(saveFolder, QString(), noLockTime(), notSaved);
        return false;
    }
    const QString file = saveFolder + saveFile;
    const GuardedWrite r = writeUnderRecordLock(
        saveFolder, file, QStringLiteral("Sollen Ihre Eingaben in diesen Teilen gespeichert werden?"),
        QStringLiteral("Mit „Nein“ wird nichts gespeichert, und der Dialog bleibt geöffnet."),
        [&] { writeDocumentRecord(file, fields, controls, now, repeat); },
        [&](const QByteArray& base) { return recordOn(base, fields, controls, now); });
    if (r.kind == GuardedWrite::Written) {
        if (!r.mergedText.isEmpty()) {
            if (repeat)
                repeat->forget();  // the file holds a merge now, not the text of the last save
            fields.state = IniFile(QString(), r.mergedText).readInteger(section::TEdit, QStringLiteral("State"), fields.state);
        }
        if (!r.merged.isEmpty())
            ui::messages().showMessage(r.merged);
        return true;
    }
    if (r.kind == GuardedWrite::FolderNotHad)
        ShowFolderLockMessage(saveFolder, r.worker, r.since, notSaved);
    if (r.kind == GuardedWrite::NotWritten)
        ui::messages().showMessage(r.reason + NotSavedStaysOpen);
    if (r.kind == GuardedWrite::Failed)
        ui::messages().showMessage(notSaved + QLatin1Char(' ') + r.reason);
    // "Nein": nothing written, the window stays.
    if (told)
        *told = r.kind == GuardedWrite::NotWritten || r.kind == GuardedWrite::Declined;
    return false;
}

int outputStateBits(DocKind kind)
{
    switch (kind) {
    case DocKind::FirstReminder: return InvoiceStatePrinted | InvoiceStateFirstReminder;
    case DocKind::SecondReminder: return InvoiceStatePrinted | InvoiceStateSecondReminder;
    default: return InvoiceStatePrinted;
    }
}

namespace {

// Why the folder took nothing, with the cause that happened; the lists read from the folder afterwards say
// it no more.
QString unreachableReason(const QString& folder)
{
    const FolderTrouble trouble = folderTroubleOf(folder);
    tellFolderTroubleNow(folder, trouble);
    return folderTroubleText(folder, trouble);
}

// Gives the number back under the folder lock; the message for the user when it stays.
QString giveNumberBack(const QString& saveFolder, const QString& saveFile, const UnsavedLeave& leave)
{
    const QString kOrder = QStringLiteral("OrderNumber");
    IniFile ini(saveFolder + saveFile, IniFile::Mode::Cached);
    const QString current = ini.readString(section::TEdit, kOrder, QString());
    // A record that holds another number than this editor put there is left as it is.
    if (*leave.numberBack == current || current != leave.recordNumber)
        return QString();
    if (leave.numberBack->isEmpty()) {
        ini.deleteKey(section::TEdit, kOrder);
        ini.updateFile();
        return QString();
    }
    const DocumentNumberHolder holder = FindDocumentNumberHolder(saveFolder, saveFile, *leave.numberBack);
    switch (holder.kind) {
    case DocumentNumberHolder::Nobody:
        ini.writeString(section::TEdit, kOrder, *leave.numberBack);
        ini.updateFile();
        return QString();
    case DocumentNumberHolder::Record:
        return QStringLiteral("Die Nummer „%1“ trägt inzwischen ein anderes Dokument und wird deshalb nicht "
                              "zurückgegeben. Dieses Dokument behält die Nummer „%2“.")
            .arg(*leave.numberBack, current);
    case DocumentNumberHolder::Unreadable:
        break;
    }
    return QStringLiteral("Die Datei „%1“ kann nicht gelesen werden; ob sie die Nummer „%2“ trägt, ist deshalb nicht "
                          "zu erkennen. Die Nummer wird nicht zurückgegeben, dieses Dokument behält die Nummer „%3“.")
        .arg(saveFolder + holder.fileName, *leave.numberBack, current);
}

// "gedruckt", "als PDF-Datei erstellt" or both.
QString outputText(bool printed, bool pdf)
{
    return printed && pdf ? QStringLiteral("gedruckt und als PDF-Datei erstellt")
           : printed      ? QStringLiteral("gedruckt")
                          : QStringLiteral("als PDF-Datei erstellt");
}

const QString LeaveAnyway = QStringLiteral("Soll der Dialog trotzdem verlassen werden? Mit „Nein“ bleibt er offen, "
                                           "und Sie können es erneut versuchen oder speichern.");

}  // namespace

LeaveOutcome LeaveDocumentUnsaved(const QString& saveFolder, const QString& saveFile, DocKind kind,
                                  const UnsavedLeave& leave, const QDateTime& now)
{
    LeaveOutcome outcome;
    if (!leave.wentOut && !leave.numberBack)
        return outcome;
    // A folder or a record that is gone is not made anew: not stored (the folder lock would make a record
    // folder that is missing in its company's folder).
    if (!lockfiles::isFolder(saveFolder))
        return {LeaveOutcome::NotStored, unreachableReason(saveFolder)};
    const QString file = saveFolder + saveFile;
    QString told;
    const auto wentOutFields = [&] {
        RecordFields fields = leave.wentOut->fields;
        fields.docKind = kind;
        fields.state |= outputStateBits(kind);
        return fields;
    };
    std::function<QByteArray(const QByteArray&)> mineOn;
    if (leave.wentOut)  // the document as it went out, merged into what another computer wrote meanwhile
        mineOn = [&](const QByteArray& base) { return recordOn(base, wentOutFields(), leave.wentOut->controls, now); };
    // A number is given back only while the record holds what this program last wrote (no merge).
    const GuardedWrite r = writeUnderRecordLock(
        saveFolder, file,
        QStringLiteral("Soll das Dokument in diesen Teilen so gespeichert werden, wie es hinausging?"),
        QStringLiteral("Mit „Nein“ wird nichts gespeichert."),
        [&] {
            if (leave.wentOut) {
                RecordFields fields = wentOutFields();
                writeDocumentRecord(file, fields, leave.wentOut->controls, now);
            } else {
                told = giveNumberBack(saveFolder, saveFile, leave);
            }
        },
        mineOn);
    switch (r.kind) {
    case GuardedWrite::Written:
        if (!r.merged.isEmpty())
            told = r.merged;  // the kept document merged into what another computer wrote meanwhile
        break;
    case GuardedWrite::Changed: {
        const QString current =
            IniFile(QString(), r.mergedText).readString(section::TEdit, QStringLiteral("OrderNumber"), QString());
        const QString head = leave.numberBack->isEmpty()
                                 ? QStringLiteral("Die gezogene Nummer wird nicht wieder entfernt")
                                 : QStringLiteral("Die Nummer „%1“ wird nicht zurückgegeben").arg(*leave.numberBack);
        told = QStringLiteral("%1: Das Dokument wurde inzwischen auf einem anderen Rechner geändert und behält deshalb %2.")
                   .arg(head, current.isEmpty() ? QStringLiteral("die Nummer, die es dort bekam")
                                                : QStringLiteral("die Nummer „%1“").arg(current));
        break;
    }
    case GuardedWrite::FolderNotHad:
        if (r.worker.isEmpty())
            return {LeaveOutcome::NotStored, unreachableReason(saveFolder)};
        ShowFolderLockMessage(saveFolder, r.worker, r.since);
        return {LeaveOutcome::Busy, QString()};
    case GuardedWrite::NotWritten:
    case GuardedWrite::Failed:
        return {LeaveOutcome::NotStored, r.reason};
    case GuardedWrite::Declined:
        return {LeaveOutcome::NotStored,
                QStringLiteral("Die Datei „%1“ wurde inzwischen auf einem anderen Rechner in denselben Teilen geändert, "
                               "und Sie haben „Nein“ gewählt: Dessen Fassung bleibt.")
                    .arg(file)};
    }
    if (!told.isEmpty())
        ui::messages().showMessage(told);
    return outcome;
}

QString keptDocumentQuestion(DocKind kind, bool lastPrinted, bool printed, bool pdf, const QString& number)
{
    const QString with = number.isEmpty() ? QStringLiteral("mit seinen") : QStringLiteral("mit der Nummer „%1“, seinen").arg(number);
    // The marks the record gets (outputStateBits): printed, and a reminder's own.
    const QString marks = kind == DocKind::FirstReminder    ? QStringLiteral("als gedruckt und als erste Mahnung")
                          : kind == DocKind::SecondReminder ? QStringLiteral("als gedruckt und als zweite Mahnung")
                                                            : QStringLiteral("als gedruckt");
    return QStringLiteral("Das Dokument wurde bereits %1. Es bleibt deshalb so erhalten, wie es zuletzt %2 wurde, %3 "
                          "Positionen und Beträgen, und wird %4 vermerkt. Was Sie danach geändert haben, "
                          "wird nicht gespeichert.\r\n\r\nSoll der Dialog ohne Speichern verlassen werden?")
        .arg(outputText(printed, pdf), outputText(lastPrinted, !lastPrinted), with, marks);
}

QString notStoredQuestion(const LeaveOutcome& outcome, bool wentOut, bool printed, bool pdf, const QString& number,
                          const QString& drawn, const QString& previous)
{
    if (wentOut) {
        const QString which = number.isEmpty() ? QStringLiteral("Das Dokument")
                                               : QStringLiteral("Das Dokument mit der Nummer „%1“").arg(number);
        return QStringLiteral("%1 wurde %2, konnte aber nicht so gespeichert werden, wie es hinausging. %3\r\n\r\n"
                              "Wenn Sie den Dialog jetzt verlassen, zeigen die Listen nicht, was hinausging "
                              "(Positionen, Beträge, Druckvermerk). %4")
            .arg(which, outputText(printed, pdf), outcome.reason, LeaveAnyway);
    }
    const QString head = previous.isEmpty()
                             ? QStringLiteral("Die gezogene Nummer „%1“ konnte nicht wieder entfernt werden.").arg(drawn)
                             : QStringLiteral("Die Nummer „%1“ konnte nicht zurückgegeben werden.").arg(previous);
    return QStringLiteral("%1 %2 Das Dokument behält deshalb die Nummer „%3“.\r\n\r\n%4")
        .arg(head, outcome.reason, drawn, LeaveAnyway);
}

const QStringList& rowFieldNames(RowGroup g)
{
    static const QStringList material{QStringLiteral("edtClientTopMaterialPosition"), QStringLiteral("edtClientMaterialCount"),
                                      QStringLiteral("edtClientTopPurchasePrice"), QStringLiteral("edtClientTopWaste"),
                                      QStringLiteral("edtClientTopMarge"), QStringLiteral("memClientTopMaterial")};
    static const QStringList earning{QStringLiteral("edtClientTopEarningPosition"), QStringLiteral("cbxClientEarningGroup"),
                                     QStringLiteral("edtClientTopEarningPrice"), QStringLiteral("edtClientTopEarningPerHour"),
                                     QStringLiteral("edtClientTopMargeEarning"), QStringLiteral("memClientTopEarning")};
    static const QStringList strange{QStringLiteral("edtClientTopStrangePosition"), QStringLiteral("edtClientTopStrangePrice"),
                                     QStringLiteral("edtClientTopStrangePerUnit"), QStringLiteral("edtClientTopStrangeMarge"),
                                     QStringLiteral("memClientTopStrange")};
    return g == RowGroup::Material ? material : g == RowGroup::Earning ? earning : strange;
}

std::vector<StoredRow> loadGroupRows(const IniFile& record, RowGroup g)
{
    std::vector<StoredRow> rows;
    const GroupNames& names = groupNames(g);
    const QStringList& fields = rowFieldNames(g);
    for (int k = 1;; ++k) {
        const QString flag = record.readString(section::TPanel, names.rowPanel + QString::number(k), {});
        if (flag.isEmpty())
            break;
        if (flag != QLatin1String("True"))
            continue;
        StoredRow row;
        for (const QString& field : fields) {
            const QString key = field + QString::number(k);
            const QString section = field.startsWith(QLatin1String("mem"))   ? section::TMemo
                                    : field.startsWith(QLatin1String("cbx")) ? section::TComboBox
                                                                             : section::TEdit;
            if (!record.valueExists(section, key)) {
                row.values.emplace_back(std::nullopt);
                continue;
            }
            const QString value = record.readString(section, key, {});
            row.values.emplace_back(section == section::TMemo ? UnescapeLineBreaks(value).trimmed() : value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

CommentTexts loadCommentMemos(const IniFile& record, DocKind kind)
{
    CommentTexts t;
    t.common = UnescapeLineBreaks(record.readString(section::TMemo, QStringLiteral("memClientTopCommonTopComments"), {}));
    const QString key = reminderMemoKey(kind);
    if (!key.isEmpty()) {
        const QString stored = UnescapeLineBreaks(record.readString(section::TMemo, key, {}));
        if (!stored.isEmpty())
            t.reminder = stored;
    }
    return t;
}

}  // namespace documents
