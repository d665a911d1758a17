// The systemd unit as shipped, checked by systemd itself with only the binary's path replaced.
// systemd-analyze verify exits 0 on settings it ignores, so any line it prints is a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "build_paths.h"
#include "temp_dir.h"

TEST(DeployFiles, SystemdUnitVerifies) {
    ASSERT_EQ(std::system("command -v systemd-analyze >/dev/null 2>&1"), 0)
        << "systemd-analyze is missing: make test installs it (Debian package systemd)";
    std::ifstream shipped(std::string(DEPLOY_DIR) + "/nomnik-scores.service");
    std::stringstream unit;
    unit << shipped.rdbuf();
    std::string text = unit.str();
    const std::string installed = "/usr/local/bin/nomnik-scores";
    const auto at = text.find("ExecStart=" + installed);
    ASSERT_NE(at, std::string::npos) << "the unit no longer starts " << installed;
    text.replace(at + 10, installed.size(), SCORES_BINARY);
    for (const char* setting : {"DynamicUser=yes", "StateDirectory=nomnik-scores", "ProtectSystem=strict"}) {
        EXPECT_NE(text.find(setting), std::string::npos) << setting;
    }
    EXPECT_EQ(text.find("PASSWORD="), std::string::npos);

    TempDir dir;
    dir.write("nomnik-scores.service", text);
    const std::string command = "systemd-analyze verify '" + (dir / "nomnik-scores.service").string() + "' >'" +
                                (dir / "verify.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("verify.log");
    EXPECT_EQ(dir.read("verify.log"), "");
}
