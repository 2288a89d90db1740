// The child is this same program, started again through /proc/self/exe with SLOTS_OPENGL_PROBE=1 in
// its environment and its standard streams on /dev/null. A static object below sees the variable
// before main() runs, asks OpenGL through a hidden window of its own and ends the process with 1
// (software) or 0 (anything else), so the child never runs the game (or a test binary's tests).
// The parent waits at most kAnswerMs for it; a child that hangs is killed and counts as no answer.
#include "engine/render/OpenGlProbe.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace engine {

namespace {

constexpr const char* kProbeVariable = "SLOTS_OPENGL_PROBE";

// The question itself, in whatever process asks it: a hidden window, a context, the renderer's name.
bool askHere() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool software = false;
    if (SDL_GLContext gl = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = getString(kGlRenderer)) {
                std::string n(reinterpret_cast<const char*>(name));
                for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
                    software = software || n.find(soft) != std::string::npos;
            }
        SDL_GL_DeleteContext(gl);
    }
    SDL_DestroyWindow(probe);
    return software;
}

#if defined(__linux__)

// In the child: answer and leave before anything else of the program runs.
struct AnswerInChild {
    AnswerInChild() {
        const char* asked = std::getenv(kProbeVariable);
        if (!asked || std::strcmp(asked, "1") != 0) return;
        int answer = 0;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            answer = askHere() ? 1 : 0;
            SDL_Quit();
        }
        ::_exit(answer);
    }
} answerInChild;

constexpr int kAnswerMs = 5000;

// 1: software, 0: not, -1: no answer (the child failed or took too long), -2: no child started.
int askChild() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, kProbeVariable, std::strlen(kProbeVariable)) != 0) env.emplace_back(*e);
    env.push_back(std::string(kProbeVariable) + "=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "slots-opengl-probe";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0) return -2;
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -2;
    int status = 0;
    for (int waited = 0;; waited += 2) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (waited >= kAnswerMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        SDL_Delay(2);
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 1 ? 1 : WEXITSTATUS(status) == 0 ? 0 : -1;
}

#endif

}  // namespace

bool openGlIsSoftware() {
    // Drivers that show nothing have no OpenGL to ask about.
    if (const char* driver = SDL_GetCurrentVideoDriver())
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
#if defined(__linux__)
    const int answer = askChild();
    if (answer == -2) return askHere();
    return answer == 1;
#else
    return askHere();
#endif
}

}  // namespace engine
