#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary directory, removed again on destruction.
// enter() makes it the working directory until the TempDir is gone.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void enter();
    // Writes a file (creating its folders), relative to the folder.
    void write(const std::string& relative, const std::string& contents) const;
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_cwd_;
};
