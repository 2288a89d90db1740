// The capture points descriptor 2 at an unnamed temporary file and back again; C's and C++'s own
// buffers are flushed on both sides, so nothing written before lands in the file or after it is lost.
#include "engine/platform/StderrCapture.h"

#include <unistd.h>

#include <iostream>

namespace engine {

StderrCapture::StderrCapture() {
    std::cerr.flush();
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(fileno(file_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
}

StderrCapture::~StderrCapture() {
    finish();
}

std::vector<std::string> StderrCapture::finish() {
    std::vector<std::string> lines;
    if (!file_) return lines;
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::rewind(file_);
    std::string text(kMaxBytes, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file_));
    std::fclose(file_);
    file_ = nullptr;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        if (end > from) lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

}  // namespace engine
