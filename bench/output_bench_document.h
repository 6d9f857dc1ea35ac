/*
 * Builds a fixed document for the output benchmark: compose paints 60 text lines onto each of 20
 * white 1240 x 1748 images and marks the result ok, and window wraps it in an OutputWindow whose
 * compose callback calls back into this Document.
 */
#pragma once
// The document of the output benchmark: 20 pages of text lines painted onto the page raster.
#include "gui/documents/OutputRunner.h"

#include <QPainter>

namespace benchdoc {

struct Document {
    QString description;
    printing::ComposedPages compose() const
    {
        printing::ComposedPages c;
        c.ok = true;
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(11);
        for (int page = 1; page <= 20; ++page) {
            QImage img(1240, 1748, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setFont(f);
            for (int line = 0; line < 60; ++line)
                p.drawText(QPoint(120, 200 + line * 24),
                           QStringLiteral("%1  Position %2: Material und Arbeitszeit, 12,50 EUR").arg(page).arg(line));
            c.pages.push_back(std::move(img));
        }
        return c;
    }
    printing::OutputWindow window() const
    {
        printing::OutputWindow w;
        w.doc.documentTitle = QStringLiteral("Angebot");
        // Captures this, so the Document must outlive every use of w.compose; each call paints all
        // 20 pages anew.
        w.compose = [this] { return compose(); };
        return w;
    }
};

inline Document twentyPages()
{
    return {QStringLiteral("20 pages of painted text lines (stand-in for the page composition)")};
}

}  // namespace benchdoc
