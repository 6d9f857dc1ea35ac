// Start-up benchmark: the real program, offscreen, from its start to its shown main window (its
// start-up run, on an empty data folder), against the floor of a bare Qt window shown by a process
// of the same kind (this program started again with "--bare-window"), in the same run. The two are
// started in turn, program and floor alternating, each a whole process timed from its start to its
// end: wall time and the CPU time the system accounts to it (user + system).
// Prints the median and best of each, the ratios (medians) and the goals: the program's wall time at
// most 0,5 s on an idle machine, its CPU time at most 4 x that of the bare window.
//
// Usage: startup_bench [rounds]
#include "BenchStats.h"

#include <QApplication>
#include <QDir>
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

// The floor's process: a bare window, shown, ended once it has been painted.
int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1024, 700);
    struct FirstPaint : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
            return false;
        }
        bool seen = false;
    } watch;
    w.installEventFilter(&watch);
    w.show();
    return app.exec();
}

struct Run {
    double wallMs = 0, cpuMs = 0;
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

// The environment of a child: ours with an offscreen display and its own home and data folders.
std::vector<std::string> childEnvironment(const QString& home)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string s = *p;
        for (const char* drop : {"QT_QPA_PLATFORM=", "HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "ZOLMAR_"})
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--bare-window")
        return bareWindow(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = 0;
    const std::string program = ZOLMAR_PROGRAM;

    QTemporaryDir tmp;
    std::vector<double> wall, cpu, bareWall, bareCpu, wallRatio, cpuRatio;
    for (int round = 0; round <= rounds; ++round) {
        // Each start finds an empty data folder of its own.
        const QString home = tmp.path() + QStringLiteral("/round%1").arg(round);
        QDir().mkpath(home + "/data/Zolmar64");
        std::vector<std::string> env = childEnvironment(home);
        const Run bare = runProcess({self, "--bare-window"}, env);
        env.push_back("ZOLMAR_EXIT_AFTER_START=1");
        const Run prog = runProcess({program}, env);
        if (prog.status != 0 || bare.status != 0) {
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
    }
    const Stats w = stats(wall), c = stats(cpu), bw = stats(bareWall), bc = stats(bareCpu);
    std::printf("start-up to the shown main window, empty data folder, offscreen; %d rounds, alternating\n", rounds);
    std::printf("  program     : wall best %7.1f ms, median %7.1f ms; CPU best %7.1f ms, median %7.1f ms\n", w.best,
                w.median, c.best, c.median);
    std::printf("  bare window : wall best %7.1f ms, median %7.1f ms; CPU best %7.1f ms, median %7.1f ms\n", bw.best,
                bw.median, bc.best, bc.median);
    std::printf("  ratio program / bare window (median of the pairs): wall %.2f, CPU %.2f (goal: CPU <= 4)\n",
                stats(wallRatio).median, stats(cpuRatio).median);
    std::printf("  goal: wall <= 500 ms on an idle machine: %s\n", w.median <= 500 ? "met" : "MISSED (see the load)");
    return 0;
}
