/*
 * Builds a scratch program root from the checkout and points NOMNIK_ROOT and the working directory
 * at it. The destructor body puts the variable back first; root, being a member, is destroyed
 * after it.
 */
#include "program_root_copy.h"

#include <cstdlib>
#include <filesystem>

#include "build_paths.h"

namespace fs = std::filesystem;

ProgramRootCopy::ProgramRootCopy() {
    const fs::path source = CHECKOUT_PROGRAM_ROOT;
    for (const char* folder : {"images", "sounds", "config", "levels"}) {
        if (fs::exists(source / folder)) fs::copy(source / folder, root / folder, fs::copy_options::recursive);
    }
    fs::create_directories(root / "logic");
    fs::copy_file(source / "logic" / "field", root / "logic" / "field");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv("NOMNIK_ROOT")) {
        had_root_ = true;
        previous_root_ = previous;
    }
    setenv("NOMNIK_ROOT", root.path().c_str(), 1);
    root.enter();
}

ProgramRootCopy::~ProgramRootCopy() {
    if (had_root_) {
        setenv("NOMNIK_ROOT", previous_root_.c_str(), 1);
    } else {
        unsetenv("NOMNIK_ROOT");
    }
}
