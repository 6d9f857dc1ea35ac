#pragma once
#include <optional>
#include "core/common/IniRepeat.h"
#include "core/documents/DocumentRecord.h"
#include "core/documents/EditorControls.h"
#include "core/documents/EditorFields.h"
#include "core/documents/Pricing.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PositionRows.h"

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
namespace Ui {
class TfrmDoCalculationForm;
}

// The three page background pictures of a document: page one, following pages, last page (the page
// composition's own type).
using PagePictures = pages::PagePictures;

// The document editor "Kalkulations- und Rechnungshilfe": one calculation, offer, order
// confirmation, invoice or reminder is priced, written and saved here. The launcher
// (`OpenDocumentEditor`) creates it for one document, runs `ExecuteDocumentEditor` and destroys it.
//
// Every control is registered by name in `controls()` (designed controls first, then the position
// rows in the order they were made); `snapshot()` hands their state to page composition, and the
// record save reads `recordSnapshot()`, a view of the controls the record stores kept current by
// their change signals. Position rows are made at run time by `PositionRows`, which this window owns and whose
// controls it wires to its handlers. Deleting a row hides it; it is saved as "False" and dropped when
// the record is opened again.
//
// Prices: the window mirrors its inputs into a `pricing::DocumentPricing` and shows the texts it
// computes; `Loading` (fields().loading) keeps the change handler from recomputing while rows are
// loaded or made.
class TfrmDoCalculationForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDoCalculationForm(QWidget* parent = nullptr);
    ~TfrmDoCalculationForm() override;

    // Result of ExecuteDocumentEditor.
    static constexpr int ResultOk = 1;       // left with OK (a save was made)
    static constexpr int ResultNoSave = 2;   // left without saving
    static constexpr int ResultKept = 3;     // left without saving, but kept: the document had gone out

    // Set-up, modal run and save: the editor's whole use.
    int ExecuteDocumentEditor(const documents::EditorSetup& setup, const PagePictures& pictures);
    // The set-up alone (its steps in their fixed order), without showing the window.
    void setUp(const documents::EditorSetup& setup, const PagePictures& pictures);
    // The modal run alone: shows the window until it is left with OK (and saved) or without saving.
    int runModal();

    // "Rechnung für Firma, Name, Straße" without the characters file names cannot hold.
    QString GetDocumentTitle() const;
    // Writes the record file; false after a lock message or an error while writing.
    bool SaveDocumentRecord();

    const documents::ControlRegistry& controls() const { return m_controls; }
    // Every registered control now, read anew (printing and page composition).
    documents::ControlSnapshot snapshot() const;
    // The record view: what the record save reads of the controls, kept current as they change.
    // It holds the edits, combo boxes, memos and panels (the kinds the record stores) in registry
    // order, each with name, kind, parent, text and own visibility exactly as snapshot() gives them;
    // it holds no labels, check boxes, buttons or other controls, and no heights (all 0). The first
    // call reads all of them and connects each text's change signal to a mark; later calls take in
    // the controls registered since, read again only the marked texts, and read every panel's own
    // visibility (no signal tells a hidden row or group). Edits, combo boxes and memos are shown or
    // hidden only by the set-up, which starts the view anew. The reference stays valid until the
    // next call.
    const documents::ControlSnapshot& recordSnapshot();
    const documents::EditorFields& fields() const { return F; }
    documents::EditorFields& fields() { return F; }
    const PagePictures& pictures() const { return m_pictures; }
    const pricing::DocumentPricing& pricingModel() const { return m_pricing; }

    // A control by name (nullptr when there is none).
    template <class T>
    T* control(const QString& name) const
    {
        return m_controls.get<T>(name);
    }
    // The highest row number of a group (rows are never removed, only hidden).
    int rowCount(documents::RowGroup g) const { return m_rows.count(g); }

    // Event handlers (the window wires them; public for tests and for the output command).
    void edtChange(QObject* sender);
    void edtExit(QObject* sender);
    void sbtNewRowClick(QObject* sender);
    void sbtDeleteMaterialClick(QObject* sender);
    void sbtChangeClick(QObject* sender);
    void btnClientTopMaterial1Click(QObject* sender);
    void memChange(QObject* sender);
    // Leaving a row's description: the hint on descriptions of five lines and more, when it was
    // changed since the window opened or the memo was last left (never while typing or opening).
    void memExit(QObject* sender);
    void cbxClientTopOrderShowMaterialChange();
    void btnClientTopOrderNumberClick();
    void btnClientTopOrderPrintDateClick();
    void edtTopCustomerEditExit(QObject* sender);
    void timEndTimerTimer();

    void ApplyShowMaterial();
    void AdjustAllMemoHeights();
    void ResizeGroupPanels();
    void RenumberPositions();

    // Seams for tests.
    // Height of one text line of a memo (default: the memo font's line height).
    void setTextHeightFunction(std::function<int(const QPlainTextEdit*)> f) { m_textHeight = std::move(f); }
    // Lines a memo shows, wrapped lines included (default: laid out at the memo's width when the
    // memo is on screen, else its text lines).
    void setDisplayedLinesFunction(std::function<int(const QPlainTextEdit*)> f) { m_displayedLines = std::move(f); }
    // The print-date calendar; true with the chosen date on OK.
    void setCalendarFunction(std::function<bool(QDate&)> f) { m_calendar = std::move(f); }
    // End timer interval (105 minutes) and the pause before it tries again after a failed save or
    // while another window runs over the editor.
    void setEndTimerIntervals(int firstMs, int retryMs);
    QTimer* endTimer() const { return m_endTimer; }
    // Set by the output command while it runs: the end timer waits.
    void setOutputRunning(bool on) { m_outputRunning = on; }
    // Told by the output command the moment the document leaves the program: a copy printed, or the
    // PDF file written (before any mail). Such a document is kept with the number and print date it
    // went out with when the window is left without saving, and that number is never given again.
    void noteOutputMade(bool printed);

    // The output command behind "Drucken", "PDF-Datei erstellen" and "PDF-Datei erstellen und
    // versenden": one program-wide handler, called with the window and the button pressed (it
    // marks itself running through setOutputRunning). Without one the buttons do nothing.
    using OutputCommand = std::function<void(TfrmDoCalculationForm&, QObject* sender)>;
    static void setOutputCommand(OutputCommand command);

    // The memo height rule: max(23, T x L + 8), one line more when the text ends with a line break
    // or another control character, unchanged when it ends with a blank.
    static int memoHeightFor(const QString& text, int textHeight, int currentHeight);

    void accept() override;
    void reject() override;

    // A wage combo box takes typed text from its first use on; before, it only picks.
    void makeComboEditable(QComboBox* c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerDesignedControls();
    void wireDesignedControls();
    void wireInput(QWidget* w);
    // Wires the controls of each position row as it is made.
    PositionRows::Hooks rowHooks();
    void applyUpdates(const pricing::TextUpdates& updates);
    void inputChanged(QObject* sender, const QString& text);
    void sizeMemo(QPlainTextEdit* memo);
    void focusLeft(QWidget* old, QWidget* now);
    // The address block, the payment values, the state and the remark from their controls into the
    // editor's fields.
    void takeRecordFields();
    int numberKind() const;
    // Gives a new document its number (see the .cpp).
    void claimNewDocumentNumber();
    QString takeNumber(bool drawNew);

    std::unique_ptr<Ui::TfrmDoCalculationForm> ui;
    documents::ControlRegistry m_controls;
    // What the last save of the record leaves for the next (see IniRepeat).
    IniRepeat m_recordRepeat;
    documents::EditorFields F;
    PagePictures m_pictures;
    pricing::DocumentPricing m_pricing;
    PositionRows m_rows;  // after m_controls and F, which it uses
    QTimer* m_endTimer;
    int m_retryMs = 1000;
    bool m_outputRunning = false;
    bool m_inExit = false;
    QSet<const QObject*> m_changedMemos;  // row memos changed since they were last left
    bool m_saving = false;
    bool m_saveTold = false;  // the last save that failed has told the user why itself
    // The number the record holds from this window (found or taken at the set-up, or drawn by the
    // number button since), and the one it held before the button first drew one: given back when the
    // window is left without saving and nothing went out.
    QString m_recordNumber;
    std::optional<QString> m_numberBeforeDraw;
    // What left the program: how, and the document as it last went out (the number it showed, and
    // the record as the save would have written it then).
    struct Output {
        bool printed = false;
        bool pdf = false;
        bool lastPrinted = false;  // the last output was a printed copy (else a PDF file)
        QString number;
        documents::WentOutRecord record;
        bool any() const { return printed || pdf; }
    };
    Output m_output;
    // A new document: its record goes again when the window is left without saving and without
    // any output (the creation road removes it), so nothing is given back then.
    bool m_newDocument = false;
    // The fields the record save writes, read from the controls now (address block, payment values,
    // the status boxes).
    documents::RecordFields currentRecordFields() const;
    // Leaving without saving: keeps a document that went out as it went out, or gives a drawn number
    // back; false when the window stays open (the folder is busy, or the user chose to stay after
    // what could not be stored).
    bool leaveWithoutSaving();
    int m_result = ResultNoSave;
    std::function<int(const QPlainTextEdit*)> m_textHeight;
    std::function<int(const QPlainTextEdit*)> m_displayedLines;
    std::function<bool(QDate&)> m_calendar;

    // The record view (see recordSnapshot()): per entry its widget and whether its text changed
    // since it was last read; the marked entries (each once) and the panels' entries.
    struct RecordView {
        documents::ControlSnapshot snap;
        std::vector<QWidget*> widgets;
        std::vector<char> marked;
        std::vector<int> markedList;
        std::vector<int> panels;
        size_t registrySeen = 0;  // registry entries taken in or passed over
        bool gone = false;        // a control of the view was destroyed
    };
    void addToRecordView(int registryIndex);
    void markRecordEntry(int i);
    RecordView m_view;
    // The receiver of the change marks: gone (and with it every mark connection) before the view
    // data it writes to, and replaced when the view is made anew.
    std::unique_ptr<QObject> m_viewMarks;
};
