#pragma once

// Makes SDL use its dummy video and audio drivers (unit tests, benchmarks), with no display or
// session bus of the user's in reach.
void use_headless_drivers();
