// The crash tests' game, a program of its own so that it can die: it guards itself as the game
// does (documents folder given first) and then crashes the way the second argument says.
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/platform/CrashGuard.h"
#include "engine/runtime/Runtime.h"

namespace {

// Each frame holds a kilobyte the compiler cannot drop, until the stack runs out.
[[gnu::noinline]] int deeper(volatile char* above, long depth, long limit) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    frame[1] = above ? above[0] : 0;
    if (depth == limit) return frame[1];
    return deeper(frame, depth + 1, limit) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string documents = argv[1], how = argv[2];
    if (!engine::CrashGuard::install(documents + "/" + engine::kCrashFile)) return 3;
    if (how == "segv") std::raise(SIGSEGV);
    if (how == "fpe") std::raise(SIGFPE);
    if (how == "abort") std::abort();
    if (how == "overflow") return deeper(nullptr, 0, std::strtol("-1", nullptr, 10));
    if (how == "throw") throw std::runtime_error("the reels' file is gone");
    if (how == "loop") {
        // Nothing listens for errors yet (no analytics client): the loop lets the error end the game.
        engine::Runtime rt;
        rt.after(100, [](auto&) { throw std::out_of_range("reel 9 of 5"); });
        rt.advance(1000);
    }
    return 0;  // a crash that did not happen
}
