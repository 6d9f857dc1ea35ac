/*
 * Opens the document editor for one request. The company's paths come first, and a path error is
 * shown and ends with no editor. The three page pictures are then loaded and the launcher settings
 * read. CreateDocumentEditor stops at the set-up editor, and OpenDocumentEditor also runs it
 * through the installed runner or its own modal run.
 */
#include "gui/documents/DocumentLauncher.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/UiPorts.h"
#include "core/documents/EditorSettings.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/options/GetOptionsForm.h"

#include <QFileInfo>
#include <QImageReader>

using namespace documents;

namespace {

std::function<int(TfrmDoCalculationForm&)>& runner()
{
    // One program-wide runner, empty until setDocumentEditorRunner sets it; a function-local
    // static, so it exists on first use.
    static std::function<int(TfrmDoCalculationForm&)> r;
    return r;
}

// The company's picture of a page, or the built-in one of the kind and page when there is no file.
QImage pagePicture(const QString& folder, bool bill, int page)
{
    const QString file = folder + TfrmGetOptionsForm::pictureFileName(bill, page);
    // Only a missing file falls back to the built-in picture; a file that exists but cannot be
    // read throws.
    if (!QFileInfo(file).isFile())
        return TfrmGetOptionsForm::builtInPicture(bill, page);  // shared, copied on a write
    QImageReader reader(file, "png");
    QImage picture = reader.read();
    if (picture.isNull())
        throw ZError(QStringLiteral("Die Seitenvorlage \"%1\" konnte nicht gelesen werden.").arg(file));
    // Read files become RGB32; built-in pictures are returned in their own format.
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void setDocumentEditorRunner(std::function<int(TfrmDoCalculationForm&)> r) { runner() = std::move(r); }

std::unique_ptr<TfrmDoCalculationForm> CreateDocumentEditor(const DocumentEditorRequest& r, QWidget* owner)
{
    LaunchPaths paths;
    try {
        paths = launchPaths(r, appState().currentCompany);
    } catch (const ZError& e) {
        ui::messages().showMessage(e.text());
        return nullptr;
    }
    const bool bill = r.isInvoiceKind;
    PagePictures pictures;
    pictures.first = pagePicture(paths.pictureFolder, bill, 0);
    pictures.following = pagePicture(paths.pictureFolder, bill, 1);
    pictures.last = pagePicture(paths.pictureFolder, bill, 2);

    // If reading the settings throws, these defaults stay, the error is shown, and the set-up goes
    // on.
    LauncherSettings settings = defaultLauncherSettings(bill);
    try {
        IniFile ini(paths.settingsFile);
        settings = readLauncherSettings(ini, bill);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
    if (settings.notConfigured) {
        ui::messages().showMessage(notConfiguredMessage());
        return nullptr;
    }

    EditorSetup s;
    s.request = r;
    s.paths = paths;
    s.launcher = settings;

    auto editor = std::make_unique<TfrmDoCalculationForm>(owner);
    editor->setUp(s, pictures);
    return editor;
}

bool OpenDocumentEditor(const DocumentEditorRequest& r, QWidget* owner)
{
    const auto editor = CreateDocumentEditor(r, owner);
    if (!editor)
        return false;
    // An empty runner means the editor's own modal run.
    const int result = runner() ? runner()(*editor) : editor->runModal();
    // ResultNoSave, or any other value, gives false.
    return result == TfrmDoCalculationForm::ResultOk || result == TfrmDoCalculationForm::ResultKept;
}
