#pragma once

// Files and where they are. Provides:
//   read_file(), replace_file(), file_stamp()  whole-file reads and writes (files.h)
//   program_root(), installed_program_root() where the program's data is (paths.h)
//   unpack_directory(), base_directory()     a packaged run's folders (packaging.h)

#include "platform/files/files.h"
#include "platform/files/packaging.h"
#include "platform/files/paths.h"
