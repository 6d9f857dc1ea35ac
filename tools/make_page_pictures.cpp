// Draws the six built-in page pictures of the options window: sample letterheads of a made-up
// firm on the 1240 x 1748 page raster (A4 at about 150 dpi). Every page carries a visible
// "MUSTER" mark and, at its top, how to load one's own letterhead instead; the bank block says that
// it is to be replaced, so that no customer takes the sample for a real letterhead or bank account.
// The words come from src/gui/options/PageSampleTexts.h and go into each PNG's description as well.
// Run it again when they change; the PNG files it writes are kept as resources in
// src/gui/options/pictures/. A line that does not fit its place stops it with an error.
//
//   make_page_pictures <output folder>

#include "gui/options/PageSampleTexts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int W = 1240;
constexpr int H = 1748;
constexpr double PxPerMmX = 1240.0 / 210.0;
constexpr double PxPerMmY = 1748.0 / 297.0;

const QString kFirm = QStringLiteral("Tischlerei Birkenhain GmbH");
const QString kSigner = QStringLiteral("Jonas Birkenhain");

QFont font(int pixelSize, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

bool g_overflow = false;

// One line of text, left-aligned and centred in height in `box`; a line wider than its box is an error.
void drawLine(QPainter& p, const QFont& f, const QRectF& box, const QString& text)
{
    if (QFontMetricsF(f).horizontalAdvance(text) > box.width()) {
        std::fprintf(stderr, "does not fit (%g pixels): %s\n", box.width(), qPrintable(text));
        g_overflow = true;
    }
    p.setFont(f);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void drawLogo(QPainter& p, QPointF centre, double radius, QColor fill, QColor letters)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    QPen ring(letters);
    ring.setWidthF(radius * 0.06);
    p.setPen(ring);
    p.drawEllipse(centre, radius * 0.82, radius * 0.82);
    p.setFont(font(int(radius * 0.8), true));
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
               QStringLiteral("TB"));
}

// The sample mark: a large diagonal "MUSTER" over the middle of the page, light enough for the
// document's text on top of it to stay readable, and a line at the top that says what to do.
void drawSampleMark(QPainter& p)
{
    p.save();
    p.translate(W / 2.0, H / 2.0 + 40);
    p.rotate(-35);
    QFont f = font(250, true);
    f.setLetterSpacing(QFont::PercentageSpacing, 105);
    p.setFont(f);
    p.setPen(QColor(246, 214, 214));
    p.drawText(QRectF(-W, -200, 2 * W, 400), Qt::AlignCenter, QStringLiteral("MUSTER"));
    p.restore();

    p.setPen(QColor(190, 40, 40));
    drawLine(p, font(17, true), QRectF(118, 28, W - 236, 22), pagesamples::headLine());
    drawLine(p, font(16), QRectF(118, 50, W - 236, 22), pagesamples::wayLine());
}

void drawHead(QPainter& p)
{
    // The faint watermark first, so that everything else lies on top of it.
    drawLogo(p, QPointF(W / 2.0, H / 2.0 + 40), 360, QColor(246, 246, 246), QColor(236, 236, 236));
    drawSampleMark(p);

    p.setPen(QColor(40, 40, 40));
    p.setFont(font(34, true));
    p.drawText(QPointF(118, 110), kFirm);
    p.setFont(font(20));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QPointF(118, 145), QStringLiteral("Meisterbetrieb für Innenausbau und Möbelbau"));
    p.drawText(QPointF(118, 172), QStringLiteral("Am Erlengrund 7 · 12345 Lindental"));
    p.drawText(QPointF(118, 199), QStringLiteral("Telefon 01234 567890 · info@birkenhain.example"));

    drawLogo(p, QPointF(1060, 175), 85, QColor(150, 150, 150), Qt::white);  // below the sample's lines

    // Footer on every page.
    p.setPen(QPen(QColor(170, 170, 170), 2));
    p.drawLine(QPointF(118, 1680), QPointF(W - 118, 1680));
    p.setFont(font(16));
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRectF(118, 1688, W - 236, 30), Qt::AlignHCenter | Qt::AlignTop,
               kFirm + QStringLiteral(" · Geschäftsführer ") + kSigner +
                   QStringLiteral(" · Amtsgericht Lindental HRB 0000 · USt-IdNr. DE000000000"));
}

void drawFirstPageAdditions(QPainter& p)
{
    // Small sender line above the address window (address starts 58 mm from the top).
    const double top = 58 * PxPerMmY;
    p.setFont(font(15));
    p.setPen(QColor(110, 110, 110));
    p.drawText(QPointF(20 * PxPerMmX, top - 18), kFirm + QStringLiteral(" · Am Erlengrund 7 · 12345 Lindental"));
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawLine(QPointF(20 * PxPerMmX, top - 10), QPointF(100 * PxPerMmX, top - 10));

    // Captions for date and document number at the right.
    p.setFont(font(18, true));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QPointF(165 * PxPerMmX, 60 * PxPerMmY - 14), QStringLiteral("Datum"));
    p.drawText(QPointF(165 * PxPerMmX, 85 * PxPerMmY - 14), QStringLiteral("Belegnummer"));
}

void drawSignature(QPainter& p, double top)
{
    p.setPen(QColor(40, 40, 40));
    p.setFont(font(22));
    p.drawText(QPointF(118, top), QStringLiteral("Vielen Dank für Ihren Auftrag und Ihr Vertrauen."));
    p.drawText(QPointF(118, top + 40), QStringLiteral("Mit freundlichen Grüßen"));
    QPainterPath sig;
    const double y = top + 115;
    sig.moveTo(130, y);
    sig.cubicTo(150, y - 60, 175, y - 60, 170, y);
    sig.cubicTo(168, y + 20, 200, y - 40, 220, y - 10);
    sig.cubicTo(240, y + 15, 260, y - 50, 290, y - 5);
    sig.cubicTo(310, y + 20, 330, y - 30, 360, y - 8);
    sig.cubicTo(380, y + 8, 400, y - 20, 440, y - 12);
    QPen pen(QColor(30, 50, 120), 3.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPath(sig);
    p.setPen(QColor(40, 40, 40));
    p.setFont(font(20));
    p.drawText(QPointF(118, y + 45), kSigner);
}

void drawOfferNotes(QPainter& p)
{
    p.setFont(font(17, false, true));
    p.setPen(QColor(90, 90, 90));
    const QRectF r(118, 1560, W - 236, 100);
    p.drawText(r, Qt::TextWordWrap,
               QStringLiteral("Dieses Angebot ist 30 Tage gültig. Es gelten unsere Liefer- und Zahlungsbedingungen. "
                              "Mehr- oder Minderleistungen werden nach Aufmaß abgerechnet. Bei Auftragserteilung "
                              "erhalten Sie eine Auftragsbestätigung."));
}

// The bank block holds no account at all: it says that it is a sample to be replaced.
void drawBankBlock(QPainter& p, double top)
{
    p.setPen(QPen(QColor(190, 40, 40), 2, Qt::DashLine));
    p.setBrush(QColor(252, 246, 246));
    p.drawRect(QRectF(118, top, 640, 125));
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(60, 60, 60));
    p.setFont(font(18, true));
    p.drawText(QPointF(135, top + 32), QStringLiteral("Bankverbindung (MUSTER)"));
    p.setPen(QColor(190, 40, 40));
    drawLine(p, font(18), QRectF(135, top + 44, 640 - 2 * 17, 24), pagesamples::bankLine1());
    drawLine(p, font(18), QRectF(135, top + 70, 640 - 2 * 17, 24), pagesamples::bankLine2());
    p.setFont(font(18));
    p.setPen(QColor(60, 60, 60));
    p.drawText(QPointF(135, top + 114), QStringLiteral("Bank: ……………   IBAN: ……………"));
}

QImage page(bool bill, int side)
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawHead(p);
    if (side == 1) {
        drawFirstPageAdditions(p);
        if (!bill)
            drawOfferNotes(p);
    }
    if (side == 3) {
        // Below the default lower margins of the last page (72 % and 66 % of the page height).
        drawSignature(p, bill ? 1185 : 1290);
        if (bill)
            drawBankBlock(p, 1395);
    }
    p.end();
    QImage out = img.convertToFormat(QImage::Format_RGB888);
    out.setText(QStringLiteral("Description"), pagesamples::description());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_page_pictures <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    for (int kind = 0; kind < 2; ++kind) {
        for (int side = 1; side <= 3; ++side) {
            const QString name = QStringLiteral("%1Side%2.png").arg(kind ? "Bill" : "Calc").arg(side);
            const QImage picture = page(kind == 1, side);
            if (g_overflow)
                return 1;
            if (!picture.save(out + QLatin1Char('/') + name, "PNG", 0)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
