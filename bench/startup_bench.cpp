// Start-up benchmark: the real program, offscreen, from its start to its shown main window (its
// start-up run, on an empty data folder: a first start), against the floor of a bare Qt window shown
// by a process of the same kind (this program started again with "--bare-window"), in the same run.
// The two are started in turn, program and floor alternating, each a whole process timed from its
// start to its end: wall time and the CPU time the system accounts to it (user + system). Both also
// report the CPU time they had used when their `main` began (the system loading the program and its
// libraries) and when their window was shown: the part after `main` is each one's own start-up work.
// Prints the median and best of each, the ratios (medians) and the goals: the program's wall time at
// most 0,5 s on an idle machine, its CPU time at most 4 x that of the bare window.
//
// With --invoices and --customers, every start finds a data folder (named in its local DEFAULTS.INI)
// holding that many invoices and customers: a start of an office's program on its data.
//
// Usage: startup_bench [rounds] [--invoices 10000 --customers 500]
#include "BenchStats.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double processorMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The floor's process: a bare window, shown, ended once it has been painted. Reports its CPU time at
// `main` and when painted as the program does.
int bareWindow(int argc, char** argv)
{
    const double atMain = processorMs();
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1024, 700);
    struct FirstPaint : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, qApp, [this] {
                    QFile report(qEnvironmentVariable("ZOLMAR_STARTUP_CPU_FILE"));
                    if (!report.fileName().isEmpty() && report.open(QIODevice::WriteOnly))
                        report.write(QByteArray::number(atMain, 'f', 3) + ' '
                                     + QByteArray::number(processorMs(), 'f', 3) + '\n');
                    QCoreApplication::exit(0);
                });
            }
            return false;
        }
        bool seen = false;
        double atMain = 0;
    } watch;
    watch.atMain = atMain;
    w.installEventFilter(&watch);
    w.show();
    return app.exec();
}

struct Run {
    double wallMs = 0, cpuMs = 0;
    double atMainMs = 0, shownMs = 0;  // as the process reported them
    int status = -1;
};

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Starts `argv` with `env` and its output thrown away, waits for it and takes its figures.
Run runProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> a, e;
    for (const std::string& s : args)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return r;
    }
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    r.wallMs = nowMs() - start;
    r.cpuMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3
              + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

// The CPU times a child wrote into `file`: at its `main` and when its window was shown.
void readReport(const QString& file, Run& r)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    if (parts.size() == 2) {
        r.atMainMs = parts[0].toDouble();
        r.shownMs = parts[1].toDouble();
    }
}

// The environment of a child: ours with an offscreen display and its own home and data folders.
std::vector<std::string> childEnvironment(const QString& home)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string s = *p;
        for (const char* drop : {"QT_QPA_PLATFORM=", "HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "ZOLMAR_", "LD_PRELOAD="})
            if (s.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(s);
    skip:;
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("HOME=" + home.toStdString());
    env.push_back("XDG_DATA_HOME=" + (home + "/data").toStdString());
    env.push_back("XDG_CONFIG_HOME=" + (home + "/config").toStdString());
    return env;
}


// Writes `invoices` invoice files and `customers` customer files into the company "Standard" of the
// data folder `data` (ending with "/").
bool writeDataFolder(const QString& data, int invoices, int customers)
{
    const QString invoiceFolder = data + "DataBase/Standard/Invoice/", customerFolder = data + "DataBase/Standard/Customer/";
    if (!QDir().mkpath(invoiceFolder) || !QDir().mkpath(customerFolder) || !QDir().mkpath(data + "SysData"))
        return false;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // An invoice as the editor writes its list columns (the start-up reads none of them; the bare window
    // stays a process of Qt alone, without the program's code).
    for (int i = 1; i <= invoices; ++i)
        if (!write(invoiceFolder + QString::number(i) + ".INI",
                   "[Data]\r\nCreateDate=01.03.2024 08:10:00\r\nFirma=Musterbau GmbH\r\nName=Hans M\xC3\xBCller\r\n"
                   "City=89073 Ulm\r\nCustomerID=" + QByteArray::number(i % 500 + 1) + "\r\nNetto=1000,50\r\n"
                   "Brutto=1190,60\r\nLastChanged=20.03.2024 09:00:00\r\n\r\n[TEdit]\r\nOrderNumber=R20240301"
                   + QByteArray::number(i).rightJustified(3, '0') + "\r\nPrintDate=1. M\xC3\xA4rz 2024\r\nState=3\r\n"
                   "Respite=14\r\n"))
            return false;
    for (int i = 1; i <= customers; ++i)
        if (!write(customerFolder + QString::number(i) + ".INI",
                   "[Data]\r\nFirma=Kunde " + QByteArray::number(i) + "\r\nName=Erika Mustermann\r\nCity=89073 Ulm\r\n"
                   "Status=0\r\nKind=0\r\nLastChanged=01.03.2024 10:00:00\r\n"))
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--bare-window")
        return bareWindow(argc, argv);
    int rounds = 9, invoices = 0, customers = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--invoices" && i + 1 < argc)
            invoices = std::max(0, std::atoi(argv[++i]));
        else if (a == "--customers" && i + 1 < argc)
            customers = std::max(0, std::atoi(argv[++i]));
        else
            rounds = std::max(5, std::atoi(argv[i]));
    }

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = 0;
    const std::string program = ZOLMAR_PROGRAM;

    QTemporaryDir tmp;
    // The office's data folder, shared by every start (only with records asked for).
    const QString data = tmp.path() + QStringLiteral("/share/");
    const bool withData = invoices > 0 || customers > 0;
    if (withData && !writeDataFolder(data, invoices, customers)) {
        std::printf("the data folder could not be written\n");
        return 1;
    }
    const QString report = tmp.path() + QStringLiteral("/cpu.txt");
    std::vector<double> wall, cpu, bareWall, bareCpu, wallRatio, cpuRatio, own, bareOwn, ownRatio, load, bareLoad;
    for (int round = 0; round <= rounds; ++round) {
        // Each start finds its own empty per-user folder: a first start, on an empty data folder of its
        // own or on the office's data folder named in its local settings.
        const QString home = tmp.path() + QStringLiteral("/round%1").arg(round);
        QDir().mkpath(home + "/data/Zolmar64");
        if (withData) {
            QDir().mkpath(home + "/data/Zolmar64/SysData");
            QFile local(home + "/data/Zolmar64/SysData/DEFAULTS.INI");
            if (!local.open(QIODevice::WriteOnly)
                || local.write("[Common]\r\nPathToDataBase=" + QFile::encodeName(data) + "\r\n") < 0)
                return 1;
        }
        std::vector<std::string> env = childEnvironment(home);
        env.push_back("ZOLMAR_STARTUP_CPU_FILE=" + report.toStdString());
        QFile::remove(report);
        Run bare = runProcess({self, "--bare-window"}, env);
        readReport(report, bare);
        env.push_back("ZOLMAR_EXIT_AFTER_START=1");
        QFile::remove(report);
        Run prog = runProcess({program}, env);
        readReport(report, prog);
        if (prog.status != 0 || bare.status != 0 || prog.shownMs <= 0 || bare.shownMs <= 0) {
            std::printf("a run failed: program %d, bare window %d\n", prog.status, bare.status);
            return 1;
        }
        if (round == 0)
            continue;  // warms the caches
        wall.push_back(prog.wallMs);
        cpu.push_back(prog.cpuMs);
        bareWall.push_back(bare.wallMs);
        bareCpu.push_back(bare.cpuMs);
        wallRatio.push_back(prog.wallMs / bare.wallMs);
        cpuRatio.push_back(prog.cpuMs / bare.cpuMs);
        load.push_back(prog.atMainMs);
        bareLoad.push_back(bare.atMainMs);
        own.push_back(prog.shownMs - prog.atMainMs);
        bareOwn.push_back(bare.shownMs - bare.atMainMs);
        ownRatio.push_back((prog.shownMs - prog.atMainMs) / (bare.shownMs - bare.atMainMs));
    }
    const Stats w = stats(wall), c = stats(cpu), bw = stats(bareWall), bc = stats(bareCpu);
    if (withData)
        std::printf("start-up to the shown main window, a first start on a data folder of %d invoices and %d customers,"
                    " offscreen; %d rounds, alternating\n", invoices, customers, rounds);
    else
        std::printf("start-up to the shown main window, empty data folder, offscreen; %d rounds, alternating\n", rounds);
    std::printf("  program     : wall best %7.1f ms, median %7.1f ms; CPU best %7.1f ms, median %7.1f ms\n", w.best,
                w.median, c.best, c.median);
    std::printf("  bare window : wall best %7.1f ms, median %7.1f ms; CPU best %7.1f ms, median %7.1f ms\n", bw.best,
                bw.median, bc.best, bc.median);
    std::printf("  ratio program / bare window (median of the pairs): wall %.2f, CPU %.2f (goal: CPU <= 4)\n",
                stats(wallRatio).median, stats(cpuRatio).median);
    std::printf("  CPU up to main (loading)   : program median %7.1f ms, bare window median %7.1f ms\n",
                stats(load).median, stats(bareLoad).median);
    std::printf("  CPU from main to the shown window: program best %7.1f ms, median %7.1f ms; bare window best %7.1f ms,"
                " median %7.1f ms; ratio %.2f\n",
                stats(own).best, stats(own).median, stats(bareOwn).best, stats(bareOwn).median, stats(ownRatio).median);
    std::printf("  goal: wall <= 500 ms on an idle machine: %s\n", w.median <= 500 ? "met" : "MISSED (see the load)");
    return 0;
}
