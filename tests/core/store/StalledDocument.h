#pragma once
// The document of the stalled-write tests (StalledWriteTest, stall_worker): invoice "12" as it went out with its
// number "R20240517002", and the remark its writer typed ("vom Schreiber", which tells whether the write landed).
#include "core/documents/DocumentRecord.h"

inline documents::WentOutRecord stalledWriterDocument()
{
    documents::WentOutRecord r;
    r.fields.docKind = documents::DocKind::Invoice;
    r.fields.customerId = QStringLiteral("4");
    r.fields.state = 3;
    r.controls.append({QStringLiteral("edtClientTopOrderNumber"), documents::ControlKind::Edit, {},
                       QStringLiteral("R20240517002")});
    r.controls.append({QStringLiteral("edtClientTopRemark"), documents::ControlKind::Edit, {},
                       QStringLiteral("vom Schreiber")});
    return r;
}
