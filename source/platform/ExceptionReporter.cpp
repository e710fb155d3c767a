#include "ExceptionReporter.h"

#include "Exceptions.h"
#include "SaveFile.h"
#include "Trace.h"
#include "VersionBlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace ExceptionReporter {
namespace {

struct TState
{
    bool active = false;
    QString logDir;
    QString caption = QStringLiteral("Error");
    QString text =
        QStringLiteral("An error has occurred. The error has been recorded in a log file.");
    TNotifyFilter filter;
    int sequence = 0;
};

TState& state()
{
    static TState s;
    return s;
}

// What the crash path needs, prepared beforehand: a signal handler may not allocate.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
char gCrashDir[4096];
// The report's head in three parts: standard error repeats the notice, which says the error has
// been recorded, only once the report is written.
char gCrashCaption[1024];
char gCrashNotice[4096];
char gCrashProgram[4096];
volatile std::sig_atomic_t gCrashActive = 0;
std::atomic<bool> gCrashing{false};
struct sigaction gPreviousActions[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstalled = false;

std::string demangle(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> d(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

std::string classNameOf(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->className();
    return demangle(typeid(e).name());
}

void copyTo(char* dst, size_t size, const QByteArray& src)
{
    const size_t n = std::min(size - 1, size_t(src.size()));
    std::memcpy(dst, src.constData(), n);
    dst[n] = '\0';
}

QString programFile()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString programVersion()
{
    const auto block = ReadOwnVersionBlock();
    if (!block)
        return QStringLiteral("unknown");
    auto it = block->find(QStringLiteral("FileVersion"));
    return it == block->end() ? QStringLiteral("unknown") : it->second;
}

QString captionText()
{
    return state().caption + u'\n';
}

QString noticeText()
{
    // The notice's line break (a carriage return) is a line break of the file too.
    return QString(state().text).replace(u'\r', u'\n') + QStringLiteral("\n\n");
}

QString programText()
{
    return QStringLiteral("Program:   ") + programFile() + QStringLiteral("\nVersion:   ") +
           programVersion() + u'\n';
}

QString headerText()
{
    return captionText() + noticeText() + programText();
}

void prepareCrashTexts()
{
    const TState& s = state();
    copyTo(gCrashDir, sizeof gCrashDir, QFile::encodeName(s.logDir));
    copyTo(gCrashCaption, sizeof gCrashCaption, captionText().toUtf8());
    copyTo(gCrashNotice, sizeof gCrashNotice, noticeText().toUtf8());
    copyTo(gCrashProgram, sizeof gCrashProgram, programText().toUtf8());
}

// Async-signal-safe text building.
struct TBuf
{
    char data[512];
    size_t len = 0;
    void add(const char* s)
    {
        while (*s && len + 1 < sizeof data)
            data[len++] = *s++;
        data[len] = '\0';
    }
    void addNum(long long v, int width = 0)
    {
        char digits[24];
        int n = 0;
        bool negative = v < 0;
        unsigned long long u = negative ? 0ull - (unsigned long long)v : (unsigned long long)v;
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u && n < 23);
        while (n < width && n < 23)
            digits[n++] = '0';
        if (negative)
            add("-");
        while (n && len + 1 < sizeof data)
            data[len++] = digits[--n];
        data[len] = '\0';
    }
};

// False with errno set when a write fails.
bool writeAll(int fd, const char* s)
{
    size_t left = std::strlen(s);
    while (left) {
        const ssize_t w = ::write(fd, s, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        s += w;
        left -= size_t(w);
    }
    return true;
}

// UTC calendar date of a day count since 1970-01-01.
void civilFromDays(long long z, long long& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    if (m <= 2)
        ++y;
}

// Writes the crash report; only async-signal-safe calls from here on.
void writeCrashReport(const char* reason)
{
    if (!gCrashActive)
        return;
    const long long t = (long long)::time(nullptr);
    long long year;
    int month, day;
    civilFromDays(t / 86400, year, month, day);
    const long long secs = t % 86400;
    TBuf name;
    name.add(gCrashDir);
    name.add("CrashReport-");
    name.addNum(year, 4);
    name.addNum(month, 2);
    name.addNum(day, 2);
    name.add("-");
    name.addNum(secs / 3600, 2);
    name.addNum(secs / 60 % 60, 2);
    name.addNum(secs % 60, 2);
    name.add("-");
    name.addNum(::getpid());
    name.add(".txt");
    int error = 0;
    const int fd = ::open(name.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        TBuf line;
        line.add("Process:   ");
        line.addNum(::getpid());
        line.add("\nTime:      ");
        line.addNum(t);
        line.add(" (seconds since 1970, UTC)\n");
        bool written = writeAll(fd, gCrashCaption) && writeAll(fd, gCrashNotice) &&
                       writeAll(fd, gCrashProgram) && writeAll(fd, line.data) &&
                       writeAll(fd, "Crash:     ") && writeAll(fd, reason) &&
                       writeAll(fd, "\n\nBack trace:\n");
        if (written) {
            void* frames[64];
            const int n = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, n, fd);
            // The back trace's writes report no failure; a disk that filled up during them is
            // still full for the line after them.
            written = writeAll(fd, "\n") && (::fsync(fd) == 0 || errno == EINVAL);
        }
        // The report's name lives in its folder: synced too, it outlasts a power cut.
        if (written) {
            const int dir = ::open(gCrashDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                (void)::fsync(dir);
                ::close(dir);
            }
        }
        if (!written)
            error = errno;
        ::close(fd);
        // Half a report is no report: a full disk leaves no file behind.
        if (!written)
            ::unlink(name.data);
    }
    writeAll(STDERR_FILENO, gCrashCaption);
    if (error == 0)
        writeAll(STDERR_FILENO, gCrashNotice);
    writeAll(STDERR_FILENO, gCrashProgram);
    writeAll(STDERR_FILENO, "Crash: ");
    writeAll(STDERR_FILENO, reason);
    if (error == 0) {
        writeAll(STDERR_FILENO, "\nReport: ");
        writeAll(STDERR_FILENO, name.data);
    } else {
        writeAll(STDERR_FILENO, "\nThe report ");
        writeAll(STDERR_FILENO, name.data);
        writeAll(STDERR_FILENO, " could not be written: ");
        // The untranslated text from the C library's table: no allocation in a crash.
        const char* text = ::strerrordesc_np(error);
        writeAll(STDERR_FILENO, text ? text : "unknown error");
    }
    writeAll(STDERR_FILENO, "\n");
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "signal";
}

void onFatalSignal(int sig, siginfo_t*, void*)
{
    if (!gCrashing.exchange(true)) {
        TBuf reason;
        reason.add("Signal ");
        reason.addNum(sig);
        reason.add(" (");
        reason.add(signalName(sig));
        reason.add(")");
        writeCrashReport(reason.data);
    }
    // The signal now ends the process the way it would have without us.
    ::sigaction(sig, &gPreviousActions[sig], nullptr);
    ::raise(sig);
}

void onTerminate()
{
    if (!gCrashing.exchange(true)) {
        std::string reason = "std::terminate: ";
        if (std::exception_ptr ep = std::current_exception()) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                reason += "uncaught " + classNameOf(e) + ": " + e.what();
            } catch (...) {
                reason += "uncaught exception of an unknown type";
            }
        } else {
            reason += "called without an exception";
        }
        writeCrashReport(reason.c_str());
    }
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

void installCrashHandlers()
{
    if (gInstalled)
        return;
    gInstalled = true;
    // An alternate stack, so a stack overflow can still be reported.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);
    for (int sig : kFatalSignals) {
        struct sigaction sa
        {
        };
        sa.sa_sigaction = onFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, &gPreviousActions[sig]);
    }
    gPreviousTerminate = std::set_terminate(onTerminate);
    // backtrace() loads its unwinder on first use, which allocates: do it now, not in a crash.
    void* frames[4];
    ::backtrace(frames, 4);
}

} // namespace

void Activate(const QString& logDir)
{
    TState& s = state();
    s.logDir = logDir.isEmpty() || logDir.endsWith(u'/') ? logDir : logDir + u'/';
    QDir().mkpath(s.logDir);
    s.active = true;
    prepareCrashTexts();
    gCrashActive = 1;
    installCrashHandlers();
}

void Deactivate()
{
    state().active = false;
    gCrashActive = 0;
}

bool Active()
{
    return state().active;
}

QString LogDir()
{
    return state().logDir;
}

void SetDialogTexts(const QString& caption, const QString& text)
{
    state().caption = caption;
    state().text = text;
    prepareCrashTexts();
}

QString DialogCaption()
{
    return state().caption;
}

QString DialogText()
{
    return state().text;
}

void SetNotifyFilter(TNotifyFilter filter)
{
    state().filter = std::move(filter);
}

QString ExceptionClassName(const std::exception& e)
{
    return QString::fromStdString(classNameOf(e));
}

QStringList BackTrace(int skip)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, n),
                                                         &std::free);
    QStringList lines;
    for (int i = skip + 1; i < n; ++i) {
        std::string line = symbols ? symbols.get()[i] : std::string("?");
        // "module(mangled+0x1f) [0xaddr]": demangle the function name.
        const size_t open = line.find('(');
        const size_t plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
            line = line.substr(0, open + 1) +
                   demangle(line.substr(open + 1, plus - open - 1).c_str()) + line.substr(plus);
        lines << QStringLiteral("#%1 %2").arg(i - skip - 1).arg(QString::fromStdString(line));
    }
    return lines;
}

std::optional<QString> Report(const std::exception& e)
{
    TState& s = state();
    if (!s.active)
        return std::nullopt;
    const bool wanted = s.filter ? s.filter(e) : !IsSilentAbort(e);
    if (!wanted)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    const QString file = s.logDir + QStringLiteral("ErrorReport-%1-%2-%3.txt")
                                        .arg(now.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")))
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(++s.sequence);
    const QString text = headerText() + QStringLiteral("Process:   ") +
                         QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral("\nTime:      ") + now.toString(Qt::ISODateWithMs) +
                         QStringLiteral("\nException: ") + ExceptionClassName(e) +
                         QStringLiteral("\nMessage:   ") + ExceptionMessage(e) +
                         QStringLiteral("\n\nBack trace (where the exception was handled):\n") +
                         BackTrace(1).join(u'\n') + u'\n';
    QDir().mkpath(s.logDir);
    if (const TWriteFailure failure = SaveWholeFile(file, text.toUtf8())) {
        Trace::SendError(
            QStringLiteral("The error report %1 could not be written: %2").arg(file, *failure));
        return std::nullopt;
    }
    return file;
}

} // namespace ExceptionReporter
