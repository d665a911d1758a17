/*
 * Reads whole files and replaces them through POSIX descriptors. FileDescriptor closes on every
 * way out, and a failed system call becomes an exception made from errno. Replacing writes a
 * temporary file, syncs it, closes it and renames it, in that order.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The code arrives by value, so the string work here cannot change the number being reported.
std::runtime_error os_error(int code, const std::filesystem::path& path) {
    std::string text = "[Errno ";
    text.append(std::to_string(code)).append("] ").append(std::strerror(code));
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
    // Negative when open failed or after close(), and then the destructor leaves it alone.
    int fd_;
};

// One write may take only part of the data, so the view shrinks until it is empty. If 4 of 10
// bytes are taken, the next call starts at the fifth byte with 6 left.
void write_all(int fd, std::string_view contents, const std::filesystem::path& path) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno, path);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw os_error(errno, path);
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // Only zero marks the end of the file; a short read just goes round again.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno, path);  // EISDIR for a folder
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

void replace_file(const std::filesystem::path& path, std::string_view contents) {
    // One writer per process at a time, so the process id makes the name unique.
    std::filesystem::path temporary = path;
    // For path a/b and process 42 this gives a/b.42.tmp, in the same folder because rename cannot
    // cross file systems.
    temporary += '.';
    temporary += std::to_string(::getpid());
    temporary += ".tmp";
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    // Errors name the path the caller asked for, not the temporary.
    if (file.get() < 0) throw os_error(errno, path);
    try {
        write_all(file.get(), contents, path);
        // The data has to be on disk before the rename, or a crash could leave path naming an
        // incomplete file.
        if (::fsync(file.get()) != 0) throw os_error(errno, path);
        if (file.close() != 0) throw os_error(errno, path);
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw os_error(errno, path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}
