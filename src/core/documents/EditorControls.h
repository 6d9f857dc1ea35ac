#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

// The document editor's named controls, as logic sees them.
//
// The editor finds its controls by name (group prefix plus row number for the position rows), and
// the record stores each control's value under its name in a section named after the control's
// class. The names are therefore part of the record format.
//
// - `ControlRegistry`: the editor's own ordered list of named controls: the designed controls first,
//   then the controls of each position row in the order the rows were made. It is the only way the
//   editor walks its controls (Qt's child search would also find the unnamed inner edits of combo
//   and spin boxes). The window registers every control when it creates it.
// - `ControlSnapshot`: the registry's state at one moment as plain values (name, kind, parent, text,
//   own visibility, height), in registry order. Saving the record and laying out pages work on a
//   snapshot and never touch a widget.
namespace documents {

// What a control is; decides the record section (Edit "TEdit", ComboBox "TComboBox", Memo "TMemo",
// Panel "TPanel"), never the name's prefix ("cbx" names both check boxes and combo boxes).
enum class ControlKind { Edit, ComboBox, Memo, Panel, CheckBox, Label, Button, Other };

// One control in a snapshot.
struct ControlEntry {
    QString name;
    ControlKind kind = ControlKind::Other;
    QString parentName;  // the registered parent control; empty when the parent is no registered control
    // Edits and combo boxes: the text as shown. Memos: the text with CR LF between lines.
    // Check boxes: "1" ticked, "0" not. Labels and buttons: the caption. Panels: empty.
    QString text;
    // The control's own visibility flag: a row in a hidden group is still "visible" here (it is
    // saved as "True" and counted in its group's sum). Never whether it is on screen now.
    bool ownVisible = true;
    int height = 0;  // pixels; memos and panels
};

// The controls in registry order, with a lookup by name.
class ControlSnapshot {
public:
    void append(ControlEntry e);
    // Room for `n` controls, so that appending them does not grow the index step by step.
    void reserve(int n);
    const std::vector<ControlEntry>& entries() const { return m_entries; }
    // An entry's text and own visibility brought up to date (names stay: the index holds).
    void setText(size_t i, QString text) { m_entries[i].text = std::move(text); }
    void setOwnVisible(size_t i, bool visible) { m_entries[i].ownVisible = visible; }
    // nullptr when no control of that name was registered.
    const ControlEntry* find(const QString& name) const;
    // The same with the name's hash computed once beforehand (nameHash), for names asked at every save.
    const ControlEntry* find(QStringView name, size_t hash) const;
    static size_t nameHash(QStringView name);
    // The text of a control, empty when there is none.
    QString text(const QString& name) const;
    // Changes whenever a name may have been added or taken away (append, a move out of this
    // snapshot); equal stamps mean the same names, so answers of find() about presence may be kept.
    // Never equal between snapshots of different names, also across objects.
    quint64 namesStamp() const { return m_stamp.value; }
    // Own flag of the control and of every registered parent up to the top.
    bool visibleUpTo(const QString& name, const QString& top = {}) const;

private:
    void growIndex(size_t n);
    void indexEntry(int i);

    // A process-wide unique number; a copy keeps it (same names), a move hands it over and gives
    // the emptied source a new one.
    struct Stamp {
        quint64 value = next();
        Stamp() = default;
        Stamp(const Stamp&) = default;
        Stamp& operator=(const Stamp&) = default;
        Stamp(Stamp&& o) noexcept : value(o.value) { o.value = next(); }
        Stamp& operator=(Stamp&& o) noexcept
        {
            value = o.value;
            o.value = next();
            return *this;
        }
        static quint64 next();
    };
    Stamp m_stamp;

    std::vector<ControlEntry> m_entries;
    // Open addressing over the names (a power of two of slots, at most half full): entry numbers,
    // -1 for a free slot, each with the upper half of its name's hash. Made for the thousands of
    // controls of a save: no node and no name copy per control. A name appended twice is found as its
    // last entry.
    struct Slot {
        qint32 entry = -1;
        quint32 tag = 0;
    };
    std::vector<Slot> m_slots;
};

// The editor's ordered registry of named controls. Holds the control objects (widgets on the window
// side) without owning them.
class ControlRegistry {
public:
    struct Entry {
        QString name;
        ControlKind kind;
        QString parentName;
        QPointer<QObject> object;
    };
    // Registers a control; a name may be registered once (ZError otherwise: a second control of the
    // same name would be saved under the same key).
    void add(const QString& name, ControlKind kind, QObject* object, const QString& parentName = {});
    const std::vector<Entry>& entries() const { return m_entries; }
    QObject* object(const QString& name) const;
    template <class T>
    T* get(const QString& name) const
    {
        return qobject_cast<T*>(object(name));
    }
    bool contains(const QString& name) const { return m_index.contains(name); }
    int size() const { return int(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};

// The digits at the end of a name as a number; 0 when the name does not end with a digit
// ("edtClientMaterialCount12" gives 12, "pnlClientTopMaterialTopTop" 0).
int TrailingNumber(const QString& name);

// The three groups of position rows.
enum class RowGroup { Material, Earning, Strange };
constexpr RowGroup AllGroups[] = {RowGroup::Material, RowGroup::Earning, RowGroup::Strange};

// Names of a group's designed controls and the name prefixes of its row controls (append the row
// number). The header panel and the sum panel are children of the group panel like the rows.
struct GroupNames {
    QString groupPanel;     // "pnlClientTopMaterialTop"
    QString headerPanel;    // "pnlClientTopMaterialTopTop"
    QString sumPanel;       // "pnlClientTopMaterialTopBottom"
    QString rowPanel;       // "pnlClientTopMaterialTopDynamic"
    QString caption;        // "Material"
    QString overheadEdit;   // "edtClientTopMaterialTopOverheadRate"
    QString sumEdit;        // "edtClientTopTotalMaterialPrices"
    QString newButton;      // "sbtNewMaterial"
    QString position;       // "edtClientTopMaterialPosition"
    QString memo;           // "memClientTopMaterial"
    QString rowTotal;       // "edtClientTopTotalPrice"
    QString rowDelete, rowNew, rowChange;  // "sbtClientTopMaterialDelete" ..
    QString posLabel;       // the row-1 "Posten" label ("lblClientMaterialPos1")
    // The inputs a swap exchanges, in order (memo first).
    QStringList swapFields;
};
const GroupNames& groupNames(RowGroup g);

}  // namespace documents
