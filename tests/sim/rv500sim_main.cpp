// rv500sim: starts the simulated RV-500 on a pseudo-terminal and prints its device path, so the
// program can be tried without hardware (enter the path under [COM Ports], e.g. COM9=/dev/pts/4).
// Options: --address N, --baud B, --version V (register table version), --pace, --late-read MS
// (the device reads the line that long after bytes came, as on a busy computer), --history (the
// logs hold what a unit some weeks in service has logged; without it they start empty).
#include "rv500sim.h"
#include "sim_history.h"
#include "sim_logs.h"
#include "sim_memory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    TRv500Sim::TOptions options;
    bool history = false;
    for (int i = 1; i < argc; ++i) {
        auto value = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (!std::strcmp(argv[i], "--address"))
            options.SlaveAddress = value();
        else if (!std::strcmp(argv[i], "--baud"))
            options.Baud = value();
        else if (!std::strcmp(argv[i], "--version"))
            options.RegisterTableVersion = value();
        else if (!std::strcmp(argv[i], "--pace"))
            options.Pace = true;
        else if (!std::strcmp(argv[i], "--late-read"))
            options.LateReadMs = value();
        else if (!std::strcmp(argv[i], "--history"))
            history = true;
        else {
            std::fprintf(stderr, "usage: rv500sim [--address N] [--baud B] [--version V] [--pace] "
                                 "[--late-read MS] [--history]\n");
            return 2;
        }
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr); // the simulator's thread inherits the mask
    TRv500Sim sim(options);
    // The memory of a configured device, so that its pages and configuration can be tried.
    sim.WithDevice([&](TSimDevice& d) {
        InstallRv500Memory(d);
        InstallPlausibleLiveValues(d);
        // A clock that runs from the computer's time, and empty logs.
        const auto logs = TSimLogs::Install(d);
        if (history)
            PutServiceHistory(d, logs->ClockNow(d).value_or(QDateTime::currentDateTime()));
    });
    std::printf("%s\n", sim.DevicePath().toLocal8Bit().constData());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
