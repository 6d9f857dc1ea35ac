#pragma once
#include "core/documents/EditorControls.h"

#include <QStringList>
#include <array>
#include <functional>

class IniFile;
class QComboBox;
class QFrame;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The position rows of the document editor: the three groups' rows, made at run time. Row n of a
// group is the panel "pnlClientTopMaterialTopDynamic" n (and its wage and bought-in twins) inside the
// group panel, in front of its sum panel; every control of the row ends in n and is registered in the
// editor's control registry under its panel. Rows are never removed, only hidden, so the highest row
// number of a group is its row count.
//
// This class makes, numbers, sizes, swaps and loads rows; what a row's controls do is the window's:
// the hooks wire each control as it is made.
class PositionRows {
public:
    // A row's speed buttons.
    enum class Action { Delete, New, Change };
    struct Hooks {
        // An edit or wage combo box of a row: an input of the pricing. `number`: a number input,
        // formatted when it is left.
        std::function<void(QWidget* input, bool number)> input;
        // A wage combo box, before it is wired as input.
        std::function<void(QComboBox*)> wageCombo;
        // A row's description memo.
        std::function<void(QPlainTextEdit*)> memo;
        // The article button of a material row.
        std::function<void(QPushButton*)> articleButton;
        // One of the row's speed buttons.
        std::function<void(QToolButton*, Action)> rowButton;
    };

    // `wageNames`: the items of a new row's wage combo box (read when the row is made).
    PositionRows(documents::ControlRegistry& controls, const QStringList& wageNames, Hooks hooks);

    // The group of a row control's or a group button's name (Material when none is named; `found`
    // tells).
    static documents::RowGroup groupOf(const QString& name, bool* found = nullptr);
    // The height of a row panel around a memo of the given height; `captioned`: with the column
    // captions above it (row 1).
    static int panelHeight(int memoHeight, bool captioned);

    // The highest row number of a group.
    int count(documents::RowGroup g) const { return m_count[size_t(g)]; }
    QFrame* panel(documents::RowGroup g, int n) const;
    bool visible(documents::RowGroup g, int n) const;

    // Makes row n of the group (`withLabels`: with the column captions above it, as row 1).
    void create(documents::RowGroup g, int n, bool withLabels);
    // Makes the group's next row (hidden rows count) and returns its number.
    int append(documents::RowGroup g);
    // The nearest visible row to swap row n with: the one below for row 1, the one above else; 0 when
    // there is none.
    int swapPartner(documents::RowGroup g, int n) const;
    // Exchanges the texts of the swapped fields of rows n and k.
    void swapTexts(documents::RowGroup g, int n, int k);
    // Fills the group's rows from the record, making the rows it needs.
    void load(const IniFile& record, documents::RowGroup g);

    // Visible rows are numbered 1, 2, ... in order; a hidden row shows its own row number.
    void renumber();
    // Each visible row panel as high as its memo.
    void resizePanels();

    // Writes a control's text by name: memos, combo boxes (an unlisted text makes it editable) and
    // edits.
    void setControlText(const QString& name, const QString& text);
    static void setComboText(QComboBox* c, const QString& text);
    // A wage combo box takes typed text from its first use on; before, it only picks.
    static void makeComboEditable(QComboBox* c);

private:
    documents::ControlRegistry& m_controls;
    const QStringList& m_wageNames;
    Hooks m_hooks;
    std::array<int, 3> m_count{};
};
