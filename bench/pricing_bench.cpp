// Pricing benchmark: one typed character in a 300-row document (100 rows in each of the groups
// material, wage and bought-in, and 300 material rows for the longest group). Each sample is one
// call of DocumentPricing::change: the row, its group sum and the net, VAT, gross and heading
// texts. The window's repaint is not part of it. Also timed: an overhead rate change, which
// recomputes every row of its group, and a whole recomputation (as on opening).
// Prints the best, median, 99th percentile and worst of many samples, the floor measured in the
// same run (the amount formatting of the six texts a change hands out, without any computation)
// and the ratio of the median to the floor; the worst sample as a share of one frame (16 ms). A worst sample that
// the floor shows as well is the machine's scheduling, not the computation.
#include "core/common/Formats.h"
#include "core/documents/Pricing.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace pricing;

namespace {

void fill(DocumentPricing& p, int material, int wage, int boughtIn)
{
    p.setKind(DocumentKind::Invoice);
    p.setWageGroups({"Geselle", "Meister"}, {"40,00", "52,50"});
    p.setText(names::MaterialOverheadRate, "35,00");
    p.setText(names::WageOverheadRate, "15,00");
    p.setText(names::BoughtInOverheadRate, "10,00");
    p.setText(names::VatRate, "19,00");
    for (int n = 1; n <= material; ++n) {
        p.setText(controlName(Group::Material, Field::Quantity, n), QString::number(n % 17 + 1));
        p.setText(controlName(Group::Material, Field::Price, n), formatAmount(n * 1.37));
        p.setText(controlName(Group::Material, Field::Waste, n), "5");
        p.setText(controlName(Group::Material, Field::MarkUp, n), "12,5");
    }
    for (int n = 1; n <= wage; ++n) {
        p.setText(controlName(Group::Wage, Field::Quantity, n), QString::number(15 * (n % 9 + 1)));
        p.setText(controlName(Group::Wage, Field::Price, n), "45,00");
        p.setText(controlName(Group::Wage, Field::MarkUp, n), "10");
    }
    for (int n = 1; n <= boughtIn; ++n) {
        p.setText(controlName(Group::BoughtIn, Field::Quantity, n), "2,5");
        p.setText(controlName(Group::BoughtIn, Field::Price, n), formatAmount(n * 3.1));
        p.setText(controlName(Group::BoughtIn, Field::MarkUp, n), "15");
    }
    p.recomputeAll();
}

struct Figures {
    double best, median, p99, worst;
};

Figures sample(int count, const std::function<void(int)>& work)
{
    std::vector<double> t;
    t.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2], t[t.size() * 99 / 100], t.back()};
}

void report(const char* what, const Figures& f, double floorMedian)
{
    std::printf("%-52s best %7.4f  median %7.4f  p99 %7.4f  worst %7.4f ms  (median %5.1f x floor, worst %.3f of "
                "a 16 ms frame)\n",
                what, f.best, f.median, f.p99, f.worst, f.median / floorMedian, f.worst / 16.0);
}

} // namespace

int main()
{
    const int samples = 2000;
    // Typing "1", "12", "123", ... into a quantity: each keystroke is one change.
    const QString typed[] = {"1", "12", "12,", "12,5", "12,", "12", "1", ""};

    // The floor: the six texts of a change formatted, nothing computed.
    volatile int sink = 0;
    const Figures floor = sample(samples, [&](int i) {
        for (int k = 0; k < 6; ++k)
            sink = sink + formatAmount(i * 0.37 + k).size();
    });
    std::printf("%-52s best %7.4f  median %7.4f  p99 %7.4f  worst %7.4f ms (worst: the machine's scheduling)\n",
                "floor: formatting six amounts", floor.best, floor.median, floor.p99, floor.worst);

    DocumentPricing mixed;
    fill(mixed, 100, 100, 100);
    report("typing into material row 50 of 100+100+100 rows",
           sample(samples, [&](int i) { sink = sink + mixed.change("edtClientMaterialCount50", typed[i % 8]).size(); }),
           floor.median);
    report("typing into wage row 100 of 100+100+100 rows",
           sample(samples, [&](int i) { sink = sink + mixed.change("edtClientTopEarningPrice100", typed[i % 8]).size(); }),
           floor.median);
    report("choosing a wage group in wage row 7",
           sample(samples, [&](int i) {
               sink = sink + mixed.change("cbxClientEarningGroup7", i % 2 ? "Meister" : "Geselle").size();
           }),
           floor.median);

    DocumentPricing material;
    fill(material, 300, 1, 1);
    report("typing into material row 300 of 300 material rows",
           sample(samples, [&](int i) { sink = sink + material.change("edtClientTopPurchasePrice300", typed[i % 8]).size(); }),
           floor.median);
    report("overhead rate of 300 material rows (every row)",
           sample(200, [&](int i) { sink = sink + material.change(names::MaterialOverheadRate, typed[i % 8]).size(); }),
           floor.median);
    report("whole recomputation of 300 material rows",
           sample(200, [&](int) { sink = sink + material.recomputeAll().size(); }), floor.median);
    return sink == -1;
}
