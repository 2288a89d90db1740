// The crash record. Everything the handlers need is made ready at install: the file's path, its
// temporary and its folder as C strings, the start time, a stack of their own (sigaltstack, so a
// stack overflow still runs them) and the unwinder, loaded by one backtrace() call so that the one
// in the handler does not load a library. Inside a handler only open, write, fsync, close, rename,
// clock_gettime and backtrace_symbols_fd run: no allocation, no streams, no JSON. The record is
// plain lines:
//   slots crash record 1
//   signal 11 SIGSEGV            (or: error)
//   after 12                     (seconds since the guard was installed)
//   message <what()>             (errors only; one line, at most kMessageBytes)
//   trace
//   <one frame a line, as backtrace_symbols_fd writes them>
// Only the first crash of a process writes; the process then dies of the signal it got (an
// uncaught exception: of SIGABRT, as std::terminate's default would).
#include "engine/platform/CrashGuard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define SLOTS_HAVE_BACKTRACE 1
#endif

namespace engine {

namespace {

constexpr const char* kHeader = "slots crash record 1";
[[maybe_unused]] constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kPathBytes = 4096;
constexpr size_t kMessageBytes = 1000;
constexpr int kMaxFrames = 64;
constexpr int kReportedFrames = 32;

char gFile[kPathBytes];
char gTemp[kPathBytes];
char gFolder[kPathBytes];
timespec gStart{};
std::atomic<bool> gInstalled{false};
volatile sig_atomic_t gWriting = 0;      // the first crash writes; one in the middle of that does not
[[maybe_unused]] alignas(16) char gAltStack[128 * 1024];  // sanitizer builds run the handler in bigger frames

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        default:
            return "SIGNAL";
    }
}

// write(2) and nothing else.
class RawOut {
  public:
    explicit RawOut(int fd) : fd_(fd) {}
    void bytes(const char* s, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, s, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            s += w, n -= static_cast<size_t>(w);
        }
    }
    void text(const char* s) { bytes(s, std::strlen(s)); }  // strlen is async-signal-safe
    void number(unsigned long long v) {
        char b[24];
        size_t i = sizeof b;
        do b[--i] = static_cast<char>('0' + v % 10), v /= 10;
        while (v != 0);
        bytes(b + i, sizeof b - i);
    }
    void line(const char* s) {  // up to kMessageBytes, line breaks as spaces
        char b[kMessageBytes];
        size_t n = 0;
        for (; s[n] != '\0' && n < sizeof b; ++n) b[n] = (s[n] == '\n' || s[n] == '\r') ? ' ' : s[n];
        bytes(b, n);
    }

  private:
    int fd_;
};

// Safe inside a signal handler: see the opening comment.
void writeRecord(int sig, const char* message) {
    const int fd = ::open(gTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    RawOut out(fd);
    out.text(kHeader);
    out.text("\n");
    if (sig != 0) {
        out.text("signal ");
        out.number(static_cast<unsigned>(sig));
        out.text(" ");
        out.text(signalName(sig));
        out.text("\n");
    } else {
        out.text("error\n");
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    out.text("after ");
    out.number(now.tv_sec > gStart.tv_sec ? static_cast<unsigned long long>(now.tv_sec - gStart.tv_sec) : 0);
    out.text("\n");
    if (message) {
        out.text("message ");
        out.line(message);
        out.text("\n");
    }
    out.text("trace\n");
#ifdef SLOTS_HAVE_BACKTRACE
    void* frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, n, fd);
#endif
    ::fsync(fd);
    ::close(fd);
    if (::rename(gTemp, gFile) != 0) return;
    if (const int dir = ::open(gFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);  // the rename itself survives a power cut
        ::close(dir);
    }
}

[[maybe_unused]] void onFatalSignal(int sig, siginfo_t*, void*) {
    if (gWriting == 0) {
        gWriting = 1;
        writeRecord(sig, nullptr);
    }
    // SA_RESETHAND has put the default action back: the process dies of this very signal. A fault
    // that raise() does not end comes back when the handler returns, to the default action.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

[[noreturn]] void onTerminate() {
    std::string message = "terminate called without an active exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            message = x.what();
        } catch (...) {
            message = "unknown error (not a std::exception)";
        }
    }
    if (gWriting == 0) {
        gWriting = 1;
        writeRecord(0, message.c_str());
    }
    RawOut err(STDERR_FILENO);
    err.text("slots: unhandled error: ");
    err.line(message.c_str());
    err.text("\n");
    ::signal(SIGABRT, SIG_DFL);  // the record is written: abort's signal must not write another
    std::abort();
}

bool copyPath(char* to, const std::string& from) {
    if (from.size() + 1 > kPathBytes) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

bool readNumber(std::string_view text, unsigned long long& out) {
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

const char* signalMeaning(std::string_view name) {
    if (name == "SIGSEGV") return "invalid memory access";
    if (name == "SIGBUS") return "bus error";
    if (name == "SIGFPE") return "arithmetic error";
    if (name == "SIGILL") return "illegal instruction";
    if (name == "SIGABRT") return "aborted";
    return nullptr;
}

}  // namespace

bool CrashGuard::install(const std::filesystem::path& file) {
    if (gInstalled.exchange(true)) return true;
    const std::string path = file.string();
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (!copyPath(gFile, path) || !copyPath(gTemp, path + ".tmp") || !copyPath(gFolder, folder)) {
        gInstalled = false;
        return false;
    }
    ::clock_gettime(CLOCK_MONOTONIC, &gStart);
#ifdef SLOTS_HAVE_BACKTRACE
    void* frame[1];
    (void)::backtrace(frame, 1);  // loads the unwinder now, not inside a handler
#endif
    bool ok = true;
#ifndef __EMSCRIPTEN__
    // A browser has no signals to catch (a fault stops the page's program as a JavaScript error);
    // only the terminate handler serves there.
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int sig : kFatalSignals) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
#endif
    std::set_terminate(onTerminate);
    return ok;
}

std::optional<UnhandledError> parseCrashRecord(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < 8 + kMaxFrames) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    size_t at = 0;
    auto next = [&]() -> std::string_view { return at < lines.size() ? lines[at++] : std::string_view{}; };
    if (next() != kHeader) return std::nullopt;
    const std::string_view kind = next();
    std::string signal;
    if (kind.starts_with("signal ")) {
        const std::string_view rest = kind.substr(7);
        const size_t space = rest.find(' ');
        unsigned long long number = 0;
        if (space == std::string_view::npos || !readNumber(rest.substr(0, space), number))
            return std::nullopt;
        signal = std::string(rest.substr(space + 1));
        if (signal.empty() || signal.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            return std::nullopt;
    } else if (kind != "error") {
        return std::nullopt;
    }
    const std::string_view after = next();
    unsigned long long seconds = 0;
    if (!after.starts_with("after ") || !readNumber(after.substr(6), seconds)) return std::nullopt;
    UnhandledError e;
    std::string_view line = next();
    if (line.starts_with("message ")) {
        e.message = std::string(line.substr(8, kMessageBytes));
        line = next();
    }
    if (line != "trace") return std::nullopt;
    const std::string ran = " after " + std::to_string(seconds) + " s";
    if (!signal.empty()) {
        e.message = "fatal signal " + signal;
        if (const char* meaning = signalMeaning(signal)) e.message += std::string(" (") + meaning + ")";
        e.stackTrace = "\nstack traceback (the previous run, ended" + ran + "):";
    } else {
        if (e.message.empty()) return std::nullopt;
        e.stackTrace = "\nstack traceback (the previous run, ended by this error" + ran + "):";
    }
    // Frames as short as they can be said, a run of one frame (a recursion) as one line, at most
    // kReportedFrames: the report goes as one URL.
    std::string_view last;
    int repeats = 0, shown = 0;
    auto endRun = [&] {
        if (repeats > 0)
            e.stackTrace.append("\n\t(the frame above ")
                .append(std::to_string(repeats))
                .append(" more times)");
        repeats = 0;
    };
    while (at < lines.size() && shown < kReportedFrames) {
        const std::string_view frame = frameWithoutFolders(lines[at++]);
        if (frame.empty()) continue;
        if (frame == last) {
            ++repeats;
            continue;
        }
        endRun();
        e.stackTrace.append("\n\t").append(frame.substr(0, 200));
        last = frame;
        ++shown;
    }
    endRun();
    return e;
}

bool reportPreviousCrash(Files& files, UnhandledErrors& errors) {
    const std::string temp = std::string(kCrashFile) + ".tmp";
    if (files.documentExists(temp)) files.removeDocument(temp);  // a record whose writing never ended
    if (!files.documentExists(kCrashFile)) return false;
    const std::optional<std::string> text = files.readDocumentHead(kCrashFile, kCrashFileMaxBytes);
    if (!text) return false;  // there, but it cannot be read: left as it is
    const std::optional<UnhandledError> report = parseCrashRecord(*text);
    if (!report) {
        files.removeDocument(kCrashFile);
        return false;
    }
    if (!errors.report(*report)) return false;  // nobody to send it: a later launch tries again
    files.removeDocument(kCrashFile);
    return true;
}

}  // namespace engine
