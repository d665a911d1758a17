/*
 * Swaps std::cout's stream buffer for its own and puts the old one back on destruction, so nested
 * captures must end in reverse order.
 */
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Collects what std::cout receives while it lives.
class CaptureStdout {
public:
    CaptureStdout() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CaptureStdout() { std::cout.rdbuf(previous_); }
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    std::string text() const { return buffer_.str(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(buffer_.str());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

private:
    // Declared before previous_, whose initialiser already needs this buffer to exist.
    std::ostringstream buffer_;
    std::streambuf* previous_;
};
