#pragma once

// Included by every header in a platform/<service>/internal/ folder: those are the services'
// own parts, for src/platform/ and the tests of those parts. CMake defines the guard for them
// alone; everything else includes a service's public headers.
#ifndef NOMNIK_PLATFORM_INTERNALS
#error "a header of src/platform/*/internal/: include the service's public header instead"
#endif
