#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

// HAProxy in the foreground on a free port of 127.0.0.1, configured by the repository's own
// server/deploy/haproxy.cfg with only its addresses replaced: the front by that port, the
// instances by `backend_ports` on 127.0.0.1. Throws std::runtime_error when it cannot start.
class HaproxyProcess {
public:
    explicit HaproxyProcess(const std::vector<int>& backend_ports);
    ~HaproxyProcess();
    HaproxyProcess(const HaproxyProcess&) = delete;
    HaproxyProcess& operator=(const HaproxyProcess&) = delete;

    int port() const { return port_; }

private:
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};
