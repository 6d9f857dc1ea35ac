#pragma once
#include "core/documents/DocumentSnapshot.h"

class TfrmDoCalculationForm;

// The page composition's snapshot of an editor window: the texts, fonts and alignments of its
// named controls, found through its control registry (never by a search of the widget tree), and
// the fields the editor keeps (address block, page rows, positions, frames, kind). The window is
// not changed: print captions and fonts are applied by the composition to its copy.
//
// Where the window has no control of a name the page needs (the carrier label `lblHelper`, the
// "Total" label, the sum labels), the window's own label of the same meaning stands in, or a
// caption of that meaning ("Total", "Summe:"). Print widths come from the page columns, so a page
// looks the same whatever size the window has: a row description wraps at the space up to the next
// column, the order-confirmation or reminder text and the closing comment at the text width of the
// page, amounts keep their edit's fixed width (else 120 pixels).
pages::DocumentSnapshot printSnapshot(const TfrmDoCalculationForm& form);

// After the drawing pass: every visible row's description, group by group (material, wage,
// bought-in services) and row by row while the row's position edit exists, loses the blanks and
// control characters at both of its ends.
void TrimRowMemos(TfrmDoCalculationForm& form);
