/*
 * Implements the name lookup of a control snapshot as an open-addressing hash table over its
 * entries, along with the registry that refuses duplicate names and small helpers for the editor's
 * names and fields. Entries are only ever appended. Each append takes a fresh process-wide stamp
 * and then either indexes the new entry or rebuilds the table at a larger size, so lookups hold
 * after every append. The group name tables are static and built on first use. The helpers parse
 * trailing row numbers, read whole numbers with a fallback, and pack six check boxes into one
 * state number.
 */
#include "core/documents/EditorControls.h"

#include "core/common/Error.h"

#include <atomic>

namespace documents {

size_t ControlSnapshot::nameHash(QStringView name)
{
    // Control names are short: 64-bit FNV-1a is enough and far cheaper than qHash. The names of
    // one row group differ only in their last digits; the final mix spreads them over the slots.
    quint64 h = 14695981039346656037ull;
    for (QChar c : name)
        h = (h ^ c.unicode()) * 1099511628211ull;
    // The xor-shift and multiply fold the upper bits into the lower ones, which choose the start
    // slot, so names that differ only in a final digit are spread apart.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
}

void ControlSnapshot::indexEntry(int i)
{
    const QString& name = m_entries[size_t(i)].name;
    const size_t hash = nameHash(name);
    // The upper 32 bits serve as a tag, so most probes reject a slot without a string comparison.
    // The lower bits, masked by the power-of-two table size, choose the start slot.
    const quint32 tag = quint32(quint64(hash) >> 32);
    const size_t mask = m_slots.size() - 1;
    // Linear probing ends because the table is never more than half full. A slot that already
    // holds the same name is overwritten, so a name appended twice resolves to its latest entry.
    for (size_t h = hash & mask;; h = (h + 1) & mask) {
        Slot& slot = m_slots[h];
        if (slot.entry < 0 || (slot.tag == tag && m_entries[size_t(slot.entry)].name == name)) {
            slot = {i, tag};
            return;
        }
    }
}

void ControlSnapshot::growIndex(size_t n)
{
    // Picks the smallest power of two, at least 16, that holds 2n slots; for example n = 20 goes
    // 16 → 32 → 64.
    size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    // The table never shrinks. A rebuild reindexes the entries in order, so duplicates still point
    // to the last one.
    if (size <= m_slots.size())
        return;
    m_slots.assign(size, Slot{});
    for (size_t i = 0; i < m_entries.size(); ++i)
        indexEntry(int(i));
}

quint64 ControlSnapshot::Stamp::next()
{
    // The counter is shared by all snapshots in the process and is atomic, so stamps stay distinct
    // across objects and threads; the first value handed out is 1.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void ControlSnapshot::append(ControlEntry e)
{
    // Any append may add a name, so the stamp changes even when the name is already present.
    m_stamp.value = Stamp::next();
    m_entries.push_back(std::move(e));
    // Keeps the index at most half full: with 16 slots the ninth entry gives 18 > 16 and grows the
    // table to 64.
    if (2 * m_entries.size() > m_slots.size())
        growIndex(2 * m_entries.size());  // indexes the new entry too
    else
        indexEntry(int(m_entries.size() - 1));
}

void ControlSnapshot::reserve(int n)
{
    m_entries.reserve(size_t(n));
    // With at least 2n slots, n appends never trigger a rebuild, because 2 × size stays at or
    // below the slot count.
    growIndex(size_t(n));
}

const ControlEntry* ControlSnapshot::find(const QString& name) const { return find(name, nameHash(name)); }

const ControlEntry* ControlSnapshot::find(QStringView name, size_t hash) const
{
    // A snapshot that never received an entry or a reserve has no slots at all.
    if (m_slots.empty())
        return nullptr;
    // The hash must be nameHash of the same name; any other value starts probing at a different
    // slot and can miss an existing entry.
    const quint32 tag = quint32(quint64(hash) >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t h = hash & mask;; h = (h + 1) & mask) {
        const Slot slot = m_slots[h];
        if (slot.entry < 0)
            return nullptr;
        // The names are compared only where the upper half of the hash agrees too.
        if (slot.tag == tag && m_entries[size_t(slot.entry)].name == name)
            return &m_entries[size_t(slot.entry)];
    }
}

QString ControlSnapshot::text(const QString& name) const
{
    const ControlEntry* e = find(name);
    return e ? e->text : QString();
}

bool ControlSnapshot::visibleUpTo(const QString& name, const QString& top) const
{
    // Walks from the control up its parent chain, and a parent name that is not registered ends
    // the walk. The first cleared own flag gives false. When top is given, it is checked and then
    // ends the walk.
    for (const ControlEntry* e = find(name); e; e = find(e->parentName)) {
        if (!e->ownVisible)
            return false;
        if (!top.isEmpty() && e->name == top)
            break;
    }
    // An unregistered name never enters the loop and so yields false here.
    return find(name) != nullptr;
}

void ControlRegistry::add(const QString& name, ControlKind kind, QObject* object, const QString& parentName)
{
    // An empty name is refused as well as a repeated one, and the registry is left unchanged when
    // this throws.
    if (name.isEmpty() || m_index.contains(name))
        throw ZError(QStringLiteral("Das Steuerelement \"%1\" ist doppelt vorhanden.").arg(name));
    m_index.insert(name, int(m_entries.size()));
    m_entries.push_back({name, kind, parentName, object});
}

QObject* ControlRegistry::object(const QString& name) const
{
    const auto it = m_index.constFind(name);
    // Gives nullptr for an unknown name, and also, through QPointer, once the registered object
    // has been destroyed.
    return it == m_index.constEnd() ? nullptr : m_entries[size_t(*it)].object.data();
}

int TrailingNumber(const QString& name)
{
    int i = int(name.size());
    // Only ASCII digits count, so a digit from another script ends the number; for example
    // "edtClientTopMaterialPosition12" gives 12.
    while (i > 0 && name.at(i - 1).isDigit() && name.at(i - 1).unicode() < 128)
        --i;
    if (i == name.size())
        return 0;
    bool ok = false;
    const int n = name.mid(i).toInt(&ok);
    // A digit run too long for int fails to convert and also gives 0.
    return ok ? n : 0;
}

const GroupNames& groupNames(RowGroup g)
{
    // Each table is built once on first call and returned by reference. swapFields holds five
    // names here and for earning, but four for the strange group.
    static const GroupNames material{
        QStringLiteral("pnlClientTopMaterialTop"),
        QStringLiteral("pnlClientTopMaterialTopTop"),
        QStringLiteral("pnlClientTopMaterialTopBottom"),
        QStringLiteral("pnlClientTopMaterialTopDynamic"),
        QStringLiteral("Material"),
        QStringLiteral("edtClientTopMaterialTopOverheadRate"),
        QStringLiteral("edtClientTopTotalMaterialPrices"),
        QStringLiteral("sbtNewMaterial"),
        QStringLiteral("edtClientTopMaterialPosition"),
        QStringLiteral("memClientTopMaterial"),
        QStringLiteral("edtClientTopTotalPrice"),
        QStringLiteral("sbtClientTopMaterialDelete"),
        QStringLiteral("sbtClientTopMaterialNew"),
        QStringLiteral("sbtClientTopMaterialChange"),
        QStringLiteral("lblClientMaterialPos1"),
        {QStringLiteral("memClientTopMaterial"), QStringLiteral("edtClientMaterialCount"),
         QStringLiteral("edtClientTopPurchasePrice"), QStringLiteral("edtClientTopWaste"),
         QStringLiteral("edtClientTopMarge")}};
    static const GroupNames earning{
        QStringLiteral("pnlClientTopEarningTop"),
        QStringLiteral("pnlClientTopEarningTopTop"),
        QStringLiteral("pnlClientTopEarningTopBottom"),
        QStringLiteral("pnlClientTopEarningTopDynamic"),
        QStringLiteral("Lohn"),
        QStringLiteral("edtClientTopEarningTopOverheadRate"),
        QStringLiteral("edtClientTopTotalEarningPrices"),
        QStringLiteral("sbtNewEarning"),
        QStringLiteral("edtClientTopEarningPosition"),
        QStringLiteral("memClientTopEarning"),
        QStringLiteral("edtClientTopEarningTotalPrice"),
        QStringLiteral("sbtClientTopEarningDelete"),
        QStringLiteral("sbtClientTopEarningNew"),
        QStringLiteral("sbtClientTopEarningChange"),
        QStringLiteral("lblClientEarninglPos"),
        {QStringLiteral("memClientTopEarning"), QStringLiteral("cbxClientEarningGroup"),
         QStringLiteral("edtClientTopEarningPrice"), QStringLiteral("edtClientTopEarningPerHour"),
         QStringLiteral("edtClientTopMargeEarning")}};
    static const GroupNames strange{
        QStringLiteral("pnlClientTopStrangeTop"),
        QStringLiteral("pnlClientTopStrangeTopTop"),
        QStringLiteral("pnlClientTopStrangeTopBottom"),
        QStringLiteral("pnlClientTopStrangeTopDynamic"),
        QStringLiteral("Fremdleistungen"),
        QStringLiteral("edtClientTopStrangeTopOverheadRate"),
        QStringLiteral("edtClientTopTotalStrangePrices"),
        QStringLiteral("sbtNewStrange"),
        QStringLiteral("edtClientTopStrangePosition"),
        QStringLiteral("memClientTopStrange"),
        QStringLiteral("edtClientTopStrangeTotalPrice"),
        QStringLiteral("sbtClientTopStrangeDelete"),
        QStringLiteral("sbtClientTopStrangeNew"),
        QStringLiteral("sbtClientTopStrangeChange"),
        QStringLiteral("lblClientStrangePos"),
        {QStringLiteral("memClientTopStrange"), QStringLiteral("edtClientTopStrangePrice"),
         QStringLiteral("edtClientTopStrangePerUnit"), QStringLiteral("edtClientTopStrangeMarge")}};
    switch (g) {
    case RowGroup::Material:
        return material;
    case RowGroup::Earning:
        return earning;
    // Any value other than Material and Earning yields the strange names.
    default:
        return strange;
    }
}

}  // namespace documents

#include "core/documents/EditorFields.h"

namespace documents {

int wholeNumberOr(const QString& text, int fallback)
{
    bool ok = false;
    // Surrounding blanks are ignored; anything that is not a whole number, such as "" or "1,5",
    // gives the fallback.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int stateFromBoxes(const std::array<bool, 6>& ticked)
{
    int state = 0;
    // Box i sets bit i: ticked boxes 0 and 2 give 1 + 4 = 5, and stateBoxTicked(5, 2) is then
    // true.
    for (int i = 0; i < 6; ++i)
        if (ticked[size_t(i)])
            state += 1 << i;
    return state;
}

bool stateBoxTicked(int state, int box) { return (state & (1 << box)) != 0; }

}  // namespace documents
