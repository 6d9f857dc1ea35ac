#pragma once
#include <memory>

class QWidget;
class TfrmMainForm;

// The one place where the main window and the features meet. The main window (gui/mainwindow)
// knows none of the features; each feature binds itself to the main window's grids, lists, tabs
// and hooks. Everything that needs the program's main window creates it here.

// Binds the features to a main window, in their order: customers, articles, invoices,
// calculations, measurements, mails, the overview's figures and the reports, the options window,
// then login, rights and companies.
void installFeatures(TfrmMainForm& form);

// A new main window with every feature installed.
std::unique_ptr<TfrmMainForm> createMainWindow(QWidget* parent = nullptr);
