#pragma once

class TfrmMainForm;

// The options tab's button `btnTopOptionsClientOptions` opens the "Optionen" window for the
// current company (the main window reads the customer kinds again afterwards).
void installOptionsWindow(TfrmMainForm& form);
