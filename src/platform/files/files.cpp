#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Linux gives up on a chain of links at the same length.
constexpr int MAX_LINK_HOPS = 40;

std::runtime_error os_error(int code, const fs::path& path, std::string_view detail = {}) {
    std::string text = "[Errno ";
    text.append(std::to_string(code)).append("] ").append(std::strerror(code));
    text.append(detail);
    text.append(": '").append(path.string()).append("'");
    return std::runtime_error(text);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closing can report a late write error (NFS, full disk), so it is checked.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// A folder keeps its usual error; any other kind of non-regular file gets its own text.
void require_regular(const struct stat& status, const fs::path& path) {
    if (S_ISREG(status.st_mode)) return;
    if (S_ISDIR(status.st_mode)) throw os_error(EISDIR, path);
    throw std::runtime_error("Not a regular file: '" + path.string() + "'");
}

std::runtime_error too_large(const fs::path& path, std::size_t max_bytes) {
    return os_error(EFBIG, path, " (more than " + std::to_string(max_bytes) + " bytes)");
}

void write_all(int fd, std::string_view contents, const fs::path& path) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno, path);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The file a chain of symbolic links ends at (which need not exist yet), or path itself.
fs::path final_link_target(const fs::path& path) {
    fs::path target = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) return target;
        const fs::path link = fs::read_symlink(target, error);
        if (error) throw os_error(error.value(), path);
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    throw os_error(ELOOP, path);
}

}  // namespace

std::string read_file(const fs::path& path, std::size_t max_bytes) {
    // Checked before opening, so that opening a device has no side effect; checked again
    // on the open file, in case the name was swapped in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw os_error(errno, path);
    require_regular(status, path);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) throw os_error(errno, path);
    if (::fstat(file.get(), &status) != 0) throw os_error(errno, path);
    require_regular(status, path);
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) throw too_large(path, max_bytes);

    std::string contents;
    contents.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno, path);
        }
        // The file may grow while it is read.
        if (contents.size() + static_cast<std::size_t>(got) > max_bytes) throw too_large(path, max_bytes);
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

void replace_file(const fs::path& path, std::string_view contents) {
    const fs::path target = final_link_target(path);
    // The rename would put a regular file in place of a FIFO or a device node.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        require_regular(status, path);
    } else if (errno != ENOENT) {
        throw os_error(errno, path);
    }
    // One writer per process at a time, so the process id makes the name unique; a file
    // left by an earlier crash is removed, and a fresh one is made so that nothing planted
    // under that name (a link) is written through.
    fs::path temporary = target;
    temporary += '.';
    temporary += std::to_string(::getpid());
    temporary += ".tmp";
    ::unlink(temporary.c_str());
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) throw os_error(errno, path);
    try {
        write_all(file.get(), contents, path);
        if (::fsync(file.get()) != 0) throw os_error(errno, path);
        if (file.close() != 0) throw os_error(errno, path);
        if (std::rename(temporary.c_str(), target.c_str()) != 0) throw os_error(errno, path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

std::optional<FileStamp> file_stamp(const fs::path& path) {
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::uint64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}
