/*
 * Binds the editor window's output buttons to the output command. btnBottomPrintClick reads the
 * window into an OutputDocument. It fills an OutputWindow whose callbacks tick the printed box,
 * report the output and compose pages from a print snapshot. It then hands the window, with the
 * kind chosen by the sender's object name, to runOutputCommand. An OutputRunning guard marks the
 * form as outputting for the whole call. installOutputCommand registers one lambda, holding the
 * dialogs, that runs btnBottomPrintClick for any form and sender.
 */
#include "gui/documents/OutputBinding.h"

#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PrintSnapshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace printing {

namespace {

// A name with no QLineEdit behind it reads as an empty string, so the document is still built.
QString editText(const TfrmDoCalculationForm& form, const char* name)
{
    const auto* edit = form.control<QLineEdit>(QString::fromLatin1(name));
    return edit ? edit->text() : QString();
}

// The end timer must not save and close the window in the middle of an output.
class OutputRunning {
public:
    // The flag is reset in the destructor, so it is cleared even when the command throws. Copying
    // is deleted so that a copy's destruction cannot clear the flag early.
    explicit OutputRunning(TfrmDoCalculationForm& form) : m_form(form) { m_form.setOutputRunning(true); }
    ~OutputRunning() { m_form.setOutputRunning(false); }
    OutputRunning(const OutputRunning&) = delete;
    OutputRunning& operator=(const OutputRunning&) = delete;

private:
    TfrmDoCalculationForm& m_form;
};

}  // namespace

// A null sender, or any other name such as `btnBottomPrint`, falls through to Print.
documents::OutputKind outputKindFor(const QObject* sender)
{
    const QString name = sender ? sender->objectName() : QString();
    if (name == QLatin1String("btnBottomPrintPDFAndSend"))
        return documents::OutputKind::PdfAndMail;
    if (name == QLatin1String("btnBottomPrintPDF"))
        return documents::OutputKind::Pdf;
    return documents::OutputKind::Print;
}

documents::OutputDocument outputDocument(const TfrmDoCalculationForm& form)
{
    const documents::EditorFields& f = form.fields();
    documents::OutputDocument doc;
    doc.customerMail = editText(form, "edtTopCustomerClientEMail").trimmed();
    doc.extraMails = {f.extraMail1, f.extraMail2, f.extraMail3};
    doc.salutation = editText(form, "edtTopCustomerClientSalutation");
    doc.documentTitle = form.GetDocumentTitle();
    doc.settingsFile = f.settingsFile;
    doc.copiesText = editText(form, "edtBottomCount");
    doc.isInvoiceKind = f.isInvoiceKind;
    doc.isFirstReminder = f.isFirstReminder;
    doc.isSecondReminder = f.isSecondReminder;
    return doc;
}

documents::OutputOutcome btnBottomPrintClick(TfrmDoCalculationForm& form, QObject* sender,
                                             const OutputDialogs& dialogs)
{
    // Declared first, so it is destroyed last, after the command has returned or thrown.
    const OutputRunning running(form);
    OutputWindow window;
    window.parent = &form;
    window.doc = outputDocument(form);
    // The trimmed address is written back, so it stays changed after the output.
    form.fields().customerMail = window.doc.customerMail;
    // These lambdas hold `form` by reference; they are run only inside runOutputCommand below.
    window.tickPrinted = [&form] {
        // The document's calculation page is shown while the output runs, as after it.
        if (auto* tabs = form.control<QTabWidget>(QStringLiteral("pctClient")))
            if (auto* offer = form.control<QWidget>(QStringLiteral("tshOffer")))
                tabs->setCurrentWidget(offer);
        if (auto* printed = form.control<QCheckBox>(QStringLiteral("cbxTopInvoiceClientStatePrinted")))
            printed->setChecked(true);
    };
    window.outputMade = [&form](bool printed) { form.noteOutputMade(printed); };
    // TrimRowMemos runs whenever pagination succeeded, even if fewer pages were drawn.
    // `composed.ok` is passed on so that the runner stops on a failed drawing.
    window.compose = [&form] {
        pages::ComposedDocument composed = pages::composeDocument(printSnapshot(form), form.pictures());
        if (composed.layout.ok)
            TrimRowMemos(form);  // after the drawing pass
        return ComposedPages{composed.ok, std::move(composed.pages)};
    };
    return runOutputCommand(outputKindFor(sender), window, dialogs);
}

void installOutputCommand(OutputDialogs dialogs)
{
    // The dialogs are moved into the lambda and lent to each click; the outcome is discarded.
    TfrmDoCalculationForm::setOutputCommand([dialogs = std::move(dialogs)](TfrmDoCalculationForm& form, QObject* sender) {
        btnBottomPrintClick(form, sender, dialogs);
    });
}

}  // namespace printing
