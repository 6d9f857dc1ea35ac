#include "core/common/Profiler.h"
#include "core/common/AppState.h"
#include "core/common/Formats.h"
#include "core/common/Seams.h"

#include <array>

namespace {
struct Slot {
    QString name;
    double start = 0;  // days
    double total = 0;  // days
    int calls = 0;
};
std::array<Slot, 128> g_slots;
constexpr double kOneSecond = 1.0 / 86400.0;

// Cuts a text to at most 128 UTF-8 bytes without splitting a character.
QString cut128(const QString& s)
{
    QString r = s;
    while (r.toUtf8().size() > 128)
        r.chop(1);
    return r;
}

Slot* findSlot(const QString& name)
{
    for (Slot& s : g_slots) {
        if (s.name == name || s.name.isEmpty())
            return &s;
    }
    return nullptr;
}

// The slot of a name (or the first free one) and the time now, in debug mode only; null otherwise or
// when every slot is taken.
Slot* timedSlot(const QString& name, double& now)
{
    if (!appState().debugMode)
        return nullptr;
    now = dateTimeToDayNumber(appClock().now());
    return findSlot(name);
}
} // namespace

void ProfilerStart(const QString& name)
{
    double t = 0;
    Slot* s = timedSlot(name, t);
    if (!s)
        return;
    s->start = t;
    s->name = cut128(name);
    ++s->calls;
}

void ProfilerStop(const QString& name)
{
    double t = 0;
    Slot* s = timedSlot(name, t);
    if (!s)
        return;
    if (s->name.isEmpty())
        s->name = cut128(QStringLiteral("Profilerfehler : Stop ohne Start : ") + name);
    else
        s->total += t - s->start;
}

void ProfilerReport(QString& report)
{
    report.clear();
    for (const Slot& s : g_slots) {
        if (s.name.isEmpty())
            continue;
        const double secs = s.total / kOneSecond;
        report += s.name + QStringLiteral(" : ") + formatFixed(secs, 2) + QStringLiteral(" sec. - ")
                  + QString::number(s.calls) + QStringLiteral(" calls, each ")
                  + formatFixed(s.calls ? secs / s.calls : 0.0, 6) + QStringLiteral(" sec.\r\n");
    }
}

void ProfilerReset()
{
    for (Slot& s : g_slots)
        s = Slot{};
}
