#pragma once

#include <filesystem>
#include <string>

#include "temp_dir.h"

// A copy of the program's images and font aliases in a temporary program root, made once per test process
// and shared by every test that loads images. The resource locator is made once per
// process and moves the working directory to its base, so all such tests must agree on it.
class GameRoot {
public:
    // Points NOMNIK_ROOT and the working directory at the shared root.
    static GameRoot& enter();

    // Replaces the level file "logic/field" of the root.
    void write_level(const std::string& rows) const;
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    GameRoot();
    TempDir dir_;
};

// Copies a folder of the checkout's program root (read only) into `to`.
void copy_program_folder(const std::string& folder, const std::filesystem::path& to);
