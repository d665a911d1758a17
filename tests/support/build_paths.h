#pragma once

// Where this build found its checkout and put its programs. Only the generated
// build_paths.cpp holds these absolute paths, so every other file compiles to the same bytes
// in any clone of the repository and ccache can reuse it.
extern const char* const CHECKOUT_PROGRAM_ROOT;
extern const char* const SCORES_BINARY;
extern const char* const DEPLOY_DIR;
extern const char* const REPLAY_TOOL;
extern const char* const TEST_DATA_DIR;
