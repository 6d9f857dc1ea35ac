// Page composition benchmark: a 20-page invoice laid out and painted into page images, against the
// floor of the same run: filling 20 page images with their background pictures and drawing the
// same number of text items straight onto them. Prints best and median of several rounds, the
// ratio (target at most 1.5) and the absolute time (target under 0.3 s), and the peak memory
// (target: one page image per page plus 32 MB).
//
// `page_compose_bench --png DIR` also writes the pages of a sample offer and invoice as PNG files.
#include "gui/documents/PageComposer.h"
#include "gui/options/GetOptionsForm.h"
#include "support/DocumentSamples.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The pictures as the editor holds them: put on the raster once, when loaded.
pages::PagePictures builtInPictures(bool bill)
{
    return {pages::toRaster(TfrmGetOptionsForm::builtInPicture(bill, 0)),
            pages::toRaster(TfrmGetOptionsForm::builtInPicture(bill, 1)),
            pages::toRaster(TfrmGetOptionsForm::builtInPicture(bill, 2))};
}

// A figure of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the current size).
long statusKb(const std::string& key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// The floor: page images from their pictures and `items` texts drawn directly.
double floorMs(const pages::PagePictures& pics, int pageCount, const std::vector<pages::DrawnItem>& items)
{
    QElapsedTimer t;
    t.start();
    std::vector<QImage> out;
    for (int k = 1; k <= pageCount; ++k)
        out.push_back(k == 1 ? pics.first.copy() : k == pageCount ? pics.last.copy() : pics.following.copy());
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(14);
    std::vector<QPainter*> painters;
    for (QImage& img : out) {
        auto* p = new QPainter(&img);
        p->setFont(f);
        painters.push_back(p);
    }
    for (const auto& it : items)
        painters[size_t(it.page - 1)]->drawText(QPoint(it.x, it.y + 20), it.text);
    for (QPainter* p : painters)
        delete p;
    return double(t.nsecsElapsed()) / 1e6;
}

void writePngs(const QString& dir)
{
    QDir().mkpath(dir);
    struct Sample {
        const char* name;
        bool invoice;
        int rows;
        bool materialOnly;
    } samples[] = {{"angebot", false, 8, false}, {"rechnung", true, 34, false}, {"angebot-kurz", false, 5, true}};
    for (const Sample& s : samples) {
        pages::DocumentSnapshot doc = samples::sampleDocument(s.invoice, s.rows, !s.materialOnly);
        if (s.invoice) {
            doc.printWithFrames = true;
            doc.frameColor = 0x808080;  // clGray
            doc.frameWidth = 6;
        }
        const auto composed = pages::composeDocument(doc, builtInPictures(s.invoice));
        for (size_t i = 0; i < composed.pages.size(); ++i)
            composed.pages[i].save(dir + QStringLiteral("/%1-%2.png").arg(QLatin1String(s.name)).arg(i + 1));
        std::printf("%s: %zu pages\n", s.name, composed.pages.size());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--png")) {
        writePngs(args[2]);
        return 0;
    }

    const pages::PagePictures pics = builtInPictures(true);
    int rows = 300;
    pages::DocumentSnapshot doc;
    pages::ComposedDocument composed;
    // The row count that gives 20 pages.
    for (; rows < 600; rows += 2) {
        doc = samples::sampleDocument(true, rows);
        pages::PageTextMeasure measure;
        pages::DocumentSnapshot printDoc = doc;
        pages::applyPrintCaptions(printDoc);
        const auto outcome = pages::layoutForOutput(pages::buildLayoutModel(printDoc, measure));
        if (outcome.pageCount >= 20)
            break;
    }
    // Peak memory of one composition: the high-water mark is reset first.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS:");
    composed = pages::composeDocument(doc, pics);
    const long peak = statusKb("VmHWM:");
    composed = {};
    std::vector<double> compose, floor;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        composed = pages::composeDocument(doc, pics);
        compose.push_back(double(t.nsecsElapsed()) / 1e6);
        const std::vector<pages::DrawnItem> items = composed.items;
        const int count = int(composed.pages.size());
        composed = {};
        floor.push_back(floorMs(pics, count, items));
        if (round == 6)
            composed = pages::composeDocument(doc, pics);
    }
    auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const int pageCount = int(composed.pages.size());
    std::printf("document: %d rows, %d pages, %zu text items, %d passes in %d cycles\n", rows, pageCount,
                composed.items.size(), composed.layout.passes, composed.layout.cycles);
    std::printf("compose: best %.1f ms, median %.1f ms (target < 300 ms)\n", best(compose), median(compose));
    std::printf("floor:   best %.1f ms, median %.1f ms\n", best(floor), median(floor));
    std::printf("ratio (best/best): %.2f, (median/median): %.2f (target <= 1.5)\n", best(compose) / best(floor),
                median(compose) / median(floor));
    const double pageMb = double(pages::PageWidth) * pages::PageHeight * 4 / (1024.0 * 1024.0);
    std::printf("memory: peak %.1f MB, before composing %.1f MB, growth while composing %.1f MB; pages %d x %.2f MB = "
                "%.1f MB, allowance %.1f MB\n",
                peak / 1024.0, before / 1024.0, (peak - before) / 1024.0, pageCount, pageMb, pageCount * pageMb,
                pageCount * pageMb + 32);
    return 0;
}
