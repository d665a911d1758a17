#pragma once

#include <string>

#include "temp_dir.h"

// A private copy of the program root (images, sounds, config and the level) that the run
// is pointed at through NOMNIK_ROOT and that is made the working directory, so whatever the
// game writes lands in a temporary folder.
class ProgramRootCopy {
public:
    ProgramRootCopy();
    ~ProgramRootCopy();

    TempDir root;

private:
    std::string previous_root_;
    bool had_root_ = false;
};
