/*
 * Builds one temporary program root per process, on the first enter(), from copies of the
 * checkout's folders.
 */
#include "game_root.h"

#include <cstdlib>

#include "build_paths.h"

namespace fs = std::filesystem;

void copy_program_folder(const std::string& folder, const fs::path& to) {
    fs::copy(fs::path(CHECKOUT_PROGRAM_ROOT) / folder, to / folder, fs::copy_options::recursive);
}

GameRoot::GameRoot() {
    for (const char* folder : {"images", "config"}) copy_program_folder(folder, dir_.path());
}

GameRoot& GameRoot::enter() {
    static GameRoot root;
    // Set again on each call, so a test that changed either setting gets the shared root back.
    setenv("NOMNIK_ROOT", root.path().c_str(), 1);
    fs::current_path(root.path());
    return root;
}

void GameRoot::write_level(const std::string& rows) const { dir_.write("logic/field", rows); }
