// What libraries write to standard error during a probe is caught, line by line, whichever way they
// write it, and standard error is itself again afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "engine/platform/StderrCapture.h"

using engine::StderrCapture;

namespace {
// Runs `write` with descriptor 2 pointed at a pipe of the test's own; what reached the pipe.
template <class Write>
std::string reachingStderr(Write write) {
    int p[2];
    if (::pipe(p) != 0) return "no pipe";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(p[1], 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(p[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    return got;
}
}  // namespace

TEST(StderrCapture, CatchesEveryWayOfWritingAndPutsStandardErrorBack) {
    std::vector<std::string> caught;
    const std::string reached = reachingStderr([&] {
        std::fputs("before\n", stderr);
        {
            StderrCapture capture;
            EXPECT_EQ(::write(2, "ALSA lib pcm.c: Unknown PCM default\n", 36), 36);  // a library's own write
            std::fprintf(stderr, "error: XDG_RUNTIME_DIR is invalid\n");
            std::cerr << "a last line without its end";
            caught = capture.finish();
        }
        std::fputs("after\n", stderr);
        StderrCapture forgotten;  // not finished: put back when it goes
        std::fputs("dropped\n", stderr);
    });
    EXPECT_EQ(caught, (std::vector<std::string>{"ALSA lib pcm.c: Unknown PCM default",
                                                "error: XDG_RUNTIME_DIR is invalid", "a last line without its end"}));
    EXPECT_EQ(reached, "before\nafter\n");
}
