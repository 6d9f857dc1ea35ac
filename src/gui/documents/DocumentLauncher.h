#pragma once
#include "core/documents/EditorRequest.h"

#include <functional>
#include <memory>

class QWidget;
class TfrmDoCalculationForm;

// The one way into the document editor. The list tabs call it after they have chosen or created the
// record and taken its record lock; they re-read the record into their list row afterwards, whatever
// happened in the editor.
//
// Reads the current company's settings (page rows, address positions, wage groups; defaults for a
// missing file or key) and page pictures (the built-in picture of the kind and page for a missing
// file), builds the load and save paths, creates the editor over `owner`, runs it and destroys it.
// Refuses with "Der Ausdruck ist noch nicht konfiguriert ..." when the first page's upper row is
// stored as 0. A company name that is no allowed folder name or an id that is no number gets a
// message and no editor. An error while reading the settings is shown and the editor opens with
// the defaults; a damaged page picture or a record file that cannot be read throws ZError (the
// caller's handler shows it, e.g. through ui::guarded, and gives its record lock back).
// True when the editor was left with its record saved, or without saving but kept because the
// document had gone out (printed, written as PDF, mailed).
bool OpenDocumentEditor(const DocumentEditorRequest& request, QWidget* owner = nullptr);

// The launcher's work up to the modal run: the set-up editor, or nullptr after the refusal or a
// path message. OpenDocumentEditor is this plus the run.
std::unique_ptr<TfrmDoCalculationForm> CreateDocumentEditor(const DocumentEditorRequest& request,
                                                            QWidget* owner = nullptr);

// For tests and callers that drive the editor themselves: replaces the editor's modal run (the
// function gets the set-up window and returns its result). An empty function restores the run.
void setDocumentEditorRunner(std::function<int(TfrmDoCalculationForm&)> runner);
