#include "core/documents/EditorControls.h"

#include "core/common/Error.h"

namespace documents {

void ControlSnapshot::append(ControlEntry e)
{
    m_index.insert(e.name, int(m_entries.size()));
    m_entries.push_back(std::move(e));
}

void ControlSnapshot::reserve(int n)
{
    m_entries.reserve(size_t(n));
    m_index.reserve(n);
}

const ControlEntry* ControlSnapshot::find(const QString& name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_entries[size_t(*it)];
}

QString ControlSnapshot::text(const QString& name) const
{
    const ControlEntry* e = find(name);
    return e ? e->text : QString();
}

bool ControlSnapshot::visibleUpTo(const QString& name, const QString& top) const
{
    for (const ControlEntry* e = find(name); e; e = find(e->parentName)) {
        if (!e->ownVisible)
            return false;
        if (!top.isEmpty() && e->name == top)
            break;
    }
    return find(name) != nullptr;
}

void ControlRegistry::add(const QString& name, ControlKind kind, QObject* object, const QString& parentName)
{
    if (name.isEmpty() || m_index.contains(name))
        throw ZError(QStringLiteral("Das Steuerelement \"%1\" ist doppelt vorhanden.").arg(name));
    m_index.insert(name, int(m_entries.size()));
    m_entries.push_back({name, kind, parentName, object});
}

QObject* ControlRegistry::object(const QString& name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : m_entries[size_t(*it)].object.data();
}

int TrailingNumber(const QString& name)
{
    int i = int(name.size());
    while (i > 0 && name.at(i - 1).isDigit() && name.at(i - 1).unicode() < 128)
        --i;
    if (i == name.size())
        return 0;
    bool ok = false;
    const int n = name.mid(i).toInt(&ok);
    return ok ? n : 0;
}

const GroupNames& groupNames(RowGroup g)
{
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
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int stateFromBoxes(const std::array<bool, 6>& ticked)
{
    int state = 0;
    for (int i = 0; i < 6; ++i)
        if (ticked[size_t(i)])
            state += 1 << i;
    return state;
}

bool stateBoxTicked(int state, int box) { return (state & (1 << box)) != 0; }

}  // namespace documents
