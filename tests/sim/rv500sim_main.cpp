// rv500sim: starts the simulated RV-500 on a pseudo-terminal and prints its device path, so the
// program can be tried without hardware (enter the path under [COM Ports], e.g. COM9=/dev/pts/4).
// Options: --address N, --baud B, --version V (register table version), --pace, --late-read MS
// (the device reads the line that long after bytes came, as on a busy computer).
#include "rv500sim.h"
#include "sim_logs.h"
#include "sim_memory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    TRv500Sim::TOptions options;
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
        else {
            std::fprintf(stderr, "usage: rv500sim [--address N] [--baud B] [--version V] [--pace] "
                                 "[--late-read MS]\n");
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
    sim.WithDevice([](TSimDevice& d) {
        InstallRv500Memory(d);
        InstallPlausibleLiveValues(d);
        TSimLogs::Install(d); // a clock that runs from the computer's time, and empty logs
    });
    std::printf("%s\n", sim.DevicePath().toLocal8Bit().constData());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
