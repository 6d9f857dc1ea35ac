#pragma once
#include "core/documents/Pagination.h"

#include <QString>
#include <array>
#include <vector>

// What the page composition needs of a document, as plain data: the texts of the editor's controls
// with their fonts, widths and alignments, the rows of the three groups, the header fields, the
// page rows and positions of the company settings, the frame settings. The editor fills it from
// its controls (screen captions and font sizes as the window shows them: the composition applies
// the print captions and fonts to its own copy, so the window never has to be switched and put
// back); tests and benchmarks fill it by hand.
//
// Every text is the control's text as shown; an empty text paints nothing. Widths and heights are
// screen pixels of the control (a label's width is measured from its caption when 0; a memo's
// height comes from its text and print font).
namespace pages {

// A font as the window's controls hold it: point size 0 is the default size.
struct FontSpec {
    QString family;  // empty: the application's font family
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class ItemKind { Edit, Memo, Label, Combo };
enum class Align { Left, Right, Center };

// One control as it is painted: its face without border, at the place the layout gives it.
struct PrintItem {
    QString name;   // the control's name ("edtClientTopTotalPrice3")
    ItemKind kind = ItemKind::Edit;
    QString text;   // a label's caption
    FontSpec font;
    int width = 0;  // control width; labels: 0 = the caption's width
    int height = 0; // edits and combo boxes: their height (0: one line); memos: the height they have
    Align align = Align::Left;
};

// One row of a group: the cells in the order of the group's columns (`groupColumns`); cell 0 is
// the position edit, cell 1 the description memo.
struct SnapshotRow {
    bool shown = true;  // the row panel is visible (deleted rows are hidden)
    std::vector<PrintItem> cells;
};

struct SnapshotGroup {
    bool panelShown = true;          // the group panel (wage and bought-in groups of a detailed document)
    PrintItem heading;               // "Material", "Lohn", ...
    std::vector<PrintItem> labels;   // column labels, in the order of the columns
    std::vector<SnapshotRow> rows;   // rows 1.. in order
    PrintItem sumLabel, sumValue;    // "Summe:" and the group sum
};

// The order-confirmation or reminder text, or the closing comment.
struct SnapshotBlock {
    bool exists = false;
    bool shown = false;  // its panel is visible
    PrintItem memo;
};

// Address fields of the header, in the order of the stored positions.
enum HeaderField : int { Company, Name, Partner, Adress1, Adress2, Adress3, Adress4, Date, Number, Respite, Discount };
inline constexpr int HeaderFieldCount = 11;

struct DocumentSnapshot {
    KindFlags kind;
    bool showMaterial = true;
    bool showRespiteText = false;
    bool showDiscountText = false;
    PageRows rows;

    // Raster positions (Left, Top) of the fields; the header texts of the first nine: Firma, Name,
    // Partner, AdressOne, AdressTwo, City (bold), Country (bold, underlined), print date, number.
    std::array<double, 2 * HeaderFieldCount> positions{};
    std::array<QString, 9> header;
    FontSpec headerFont;    // the font of `lblHelper`
    FontSpec pageLineFont;  // the font of `lblClientMaterial1`, which carries the page line

    SnapshotBlock reminder;  // `memClientTopReminderTopComments`
    SnapshotBlock comment;   // `memClientTopCommonTopComments`
    std::array<SnapshotGroup, 3> groups;

    struct Totals {
        PrintItem total;                  // `lblClientTotal` "Total"
        PrintItem netLabel, net;          // `lblClientStrangeSummTotalTotal`, `edtClientBottonTotal`
        PrintItem vatLabel, vat;          // `...UST`, `edtClientBottonTotalUST`
        PrintItem vatAmountLabel, vatAmount;  // `...USTEUR`, `edtClientBottonTotalUSTEUR`
        PrintItem grossLabel, gross;      // `...Komplett`, `edtClientBottonTotalKomplett`
    } totals;
    PrintItem respiteText;   // `edtClientTopCommonTopInvoiceText`
    PrintItem discountText;  // `edtClientTopCommonTopDiscountText`

    bool printWithFrames = false;
    unsigned frameColor = 0x1FFFFFFFu;  // a colour value of the settings' colour table (clNone here)
    int frameWidth = 6;
};

// The print columns: Round((96 + offset) x 1.025), halves to even.
int columnX(int offset);
namespace column {
inline constexpr int Heading = -16, Position = 8, Description = 60, Count = 500, Units = 664, UnitPrice = 792,
                     Total = 922, Net = 208, VatPercent = 464;
inline constexpr int VatAmountX = 716;  // not scaled
inline constexpr int PageLineX = 32;
}  // namespace column

// The columns of a group: label name, row control prefix (+ row number) and column offset.
struct ColumnSpec {
    const char* label;
    const char* prefix;
    int offset;
};
struct GroupSpec {
    const char* heading;
    const char* groupPanel;  // "" for material
    std::vector<ColumnSpec> columns;
    const char* sumLabel;
    const char* sumValue;
};
const GroupSpec& groupSpec(Group g);

// Print captions and font sizes, and back. `isLabel` selects the label rules.
QString printCaption(const QString& caption, bool showMaterial);
QString screenCaption(const QString& caption);
int printFontSize(ItemKind kind, int pointSize);
int screenFontSize(ItemKind kind, int pointSize);
// The print captions and fonts applied to every item of a snapshot (and the carriers' fonts).
void applyPrintCaptions(DocumentSnapshot& doc);

// Lines of a text as a memo wraps it: the measurer of the composition.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The height of one line in the font ("TextHeight").
    virtual int lineHeight(const FontSpec& font) const = 0;
    // Displayed lines of `text` in a memo of `width` pixels, wrapped lines included; a final line
    // break starts no line of its own.
    virtual int lineCount(const QString& text, const FontSpec& font, int width) const = 0;
    // Width of a one-line text.
    virtual int textWidth(const QString& text, const FontSpec& font) const = 0;
};

// The height a memo item is painted with (print font, its lines).
int printedMemoHeight(const PrintItem& memo, const TextMeasure& measure);
// The model pagination works on; memo heights from `measure`.
LayoutModel buildLayoutModel(const DocumentSnapshot& doc, const TextMeasure& measure);

// A row description as the output leaves it: blanks and control characters removed at both ends.
QString trimmedDescription(const QString& text);

}  // namespace pages
