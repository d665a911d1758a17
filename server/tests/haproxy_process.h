#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

// HAProxy in the foreground on a free port of 127.0.0.1, configured by the repository's own
// server/deploy/haproxy.cfg with only its addresses replaced: the front by that port, the
// instances by `backend_ports` on 127.0.0.1, the stats page and socket by a free port and a
// temporary folder, the TLS front by another free port with a self-signed certificate made for
// it; without root, also without Debian's chroot and user switch.
// Throws std::runtime_error when it cannot start.
class HaproxyProcess {
public:
    // Load tests send from one address: they lift the shipped per-client submission limit.
    enum class SubmissionLimit { as_shipped, lifted };

    explicit HaproxyProcess(const std::vector<int>& backend_ports, SubmissionLimit limit = SubmissionLimit::as_shipped);
    ~HaproxyProcess();
    HaproxyProcess(const HaproxyProcess&) = delete;
    HaproxyProcess& operator=(const HaproxyProcess&) = delete;

    int port() const { return port_; }
    // The same front over TLS.
    int tls_port() const { return tls_port_; }

private:
    TempDir dir_;
    int port_ = 0;
    int tls_port_ = 0;
    pid_t pid_ = -1;
};
