#pragma once

// Makes SDL use its dummy video and audio drivers (unit tests, benchmarks).
void use_headless_drivers();
