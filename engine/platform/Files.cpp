// Two folders, fixed at construction. Paths from callers are always checked before they touch the
// disk. An atomic write goes to ".<name>.tmp.<pid>.<n>" beside the target, is flushed with fsync,
// renamed over the target (atomic on POSIX) and the folder is fsynced so the rename itself
// survives a power cut. Any failure unlinks the temp file, so the folder holds the old file or the
// new one, never a torn one. Reads of documents go through POSIX calls so a failed read (EIO, EACCES)
// is told from a missing file: only "nothing at the path" is Missing. The no-replace forms rename with
// RENAME_NOREPLACE where the kernel has it, so a file kept aside never lands on an earlier one.
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readWhole(const std::optional<fs::path>& path) {
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::optional<std::string> readHead(const std::optional<fs::path>& path, size_t maxBytes) {
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(maxBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) return std::nullopt;
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

DocumentRead readStatus(const std::optional<fs::path>& path) {
    if (!path) return {ReadStatus::Missing, {}};
    int fd;
    // Non-blocking: a FIFO in the folder must not hang the game; regular files ignore the flag.
    do fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return {errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed, {}};
    DocumentRead result{ReadStatus::Failed, {}};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string text;
        text.reserve(static_cast<size_t>(st.st_size));
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result = {ReadStatus::Read, std::move(text)};
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return result;
}

bool nameTaken(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;  // cannot tell: count it as taken
}

// Renames only when nothing holds `to`. Where the kernel or the file system lacks RENAME_NOREPLACE,
// the check and the rename are two steps; this process is the only writer of its documents.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (nameTaken(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path tempBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.parent_path() / ("." + target.filename().string() + ".tmp." + std::to_string(::getpid()) +
                                   "." + std::to_string(counter++));
}

// The text written whole and flushed to a fresh temporary file beside `target`; nothing on failure.
std::optional<fs::path> writeTempBeside(const fs::path& target, std::string_view text) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const fs::path temp = tempBeside(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::nullopt;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

}  // namespace

std::optional<fs::path> checkedRelativePath(std::string_view rel) {
    if (rel.empty() || rel.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path p{std::string(rel)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return std::nullopt;
    for (const auto& part : p) {
        if (part == "..") return std::nullopt;
    }
    p = p.lexically_normal();
    if (p.empty() || p == "." || !p.has_filename()) return std::nullopt;
    return p;
}

Files::Files(fs::path resourceDir, fs::path documentsDir)
    : resources_(std::move(resourceDir)), documents_(std::move(documentsDir)) {
    // A write cut off before its rename leaves its temporary file behind; the old file is whole, so
    // the leftover is only clutter. Clear it away when the app starts.
    std::error_code ec;
    for (fs::directory_iterator it(documents_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 1 && name[0] == '.' && name.find(".tmp.") != std::string::npos &&
            it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

std::optional<fs::path> Files::resourcePath(std::string_view rel) const {
    auto p = checkedRelativePath(rel);
    if (!p) return std::nullopt;
    return resources_ / *p;
}

std::optional<fs::path> Files::documentPath(std::string_view rel) const {
    auto p = checkedRelativePath(rel);
    if (!p) return std::nullopt;
    return documents_ / *p;
}

bool Files::resourceExists(std::string_view rel) const {
    auto p = resourcePath(rel);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> Files::readResource(std::string_view rel) const {
    return readWhole(resourcePath(rel));
}

std::optional<std::string> Files::readResourceHead(std::string_view rel, size_t maxBytes) const {
    return readHead(resourcePath(rel), maxBytes);
}

bool Files::documentExists(std::string_view rel) const {
    auto p = documentPath(rel);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> Files::readDocument(std::string_view rel) const {
    DocumentRead r = readDocumentStatus(rel);
    if (r.status != ReadStatus::Read) return std::nullopt;
    return std::move(r.text);
}

DocumentRead Files::readDocumentStatus(std::string_view rel) const {
    return readStatus(documentPath(rel));
}

bool Files::documentNameTaken(std::string_view rel) const {
    auto p = documentPath(rel);
    return p && nameTaken(*p);
}

std::optional<std::string> Files::readDocumentHead(std::string_view rel, size_t maxBytes) const {
    return readHead(documentPath(rel), maxBytes);
}

bool Files::writeDocumentAtomic(std::string_view rel, std::string_view text) {
    auto target = documentPath(rel);
    if (!target || !documentsWritable()) return false;
    std::error_code ec;
    if (fs::is_directory(*target, ec)) return false;
    auto temp = writeTempBeside(*target, text);
    if (!temp) return false;
    if (::rename(temp->c_str(), target->c_str()) != 0) {
        ::unlink(temp->c_str());
        return false;
    }
    syncFolder(target->parent_path());
    documentsChanged();
    return true;
}

bool Files::writeDocumentNoReplace(std::string_view rel, std::string_view text) {
    auto target = documentPath(rel);
    if (!target || nameTaken(*target) || !documentsWritable()) return false;
    auto temp = writeTempBeside(*target, text);
    if (!temp) return false;
    if (!renameNoReplace(*temp, *target)) {
        ::unlink(temp->c_str());
        return false;
    }
    syncFolder(target->parent_path());
    documentsChanged();
    return true;
}

bool Files::removeDocument(std::string_view rel) {
    auto p = documentPath(rel);
    std::error_code ec;
    if (!p || !fs::is_regular_file(*p, ec) || !documentsWritable()) return false;
    bool removed = fs::remove(*p, ec);
    if (removed) syncFolder(p->parent_path());
    if (removed) documentsChanged();
    return removed;
}

bool Files::renameDocument(std::string_view from, std::string_view to) {
    auto a = documentPath(from);
    auto b = documentPath(to);
    std::error_code ec;
    if (!a || !b || !fs::is_regular_file(*a, ec) || fs::is_directory(*b, ec) || !documentsWritable())
        return false;
    fs::create_directories(b->parent_path(), ec);
    if (::rename(a->c_str(), b->c_str()) != 0) return false;
    syncFolder(a->parent_path());
    if (a->parent_path() != b->parent_path()) syncFolder(b->parent_path());
    documentsChanged();
    return true;
}

bool Files::renameDocumentNoReplace(std::string_view from, std::string_view to) {
    auto a = documentPath(from);
    auto b = documentPath(to);
    std::error_code ec;
    if (!a || !b || !fs::is_regular_file(*a, ec) || !documentsWritable()) return false;
    fs::create_directories(b->parent_path(), ec);
    if (!renameNoReplace(*a, *b)) return false;
    syncFolder(a->parent_path());
    if (a->parent_path() != b->parent_path()) syncFolder(b->parent_path());
    documentsChanged();
    return true;
}

ScratchFiles::ScratchFiles(fs::path resourceDir)
    : Files(std::move(resourceDir), [] {
          std::random_device rd;
          fs::path dir = fs::temp_directory_path() /
                         ("slots-docs-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
          fs::create_directories(dir);
          return dir;
      }()) {}

ScratchFiles::~ScratchFiles() {
    std::error_code ec;
    fs::remove_all(documentsDir(), ec);
}

}  // namespace engine
