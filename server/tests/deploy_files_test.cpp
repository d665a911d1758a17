// The systemd template unit as shipped, checked by systemd itself with only the binary's path
// replaced. systemd-analyze verify exits 0 on settings it ignores, so any line it prints is a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "build_paths.h"
#include "temp_dir.h"

namespace {

// The exposure systemd-analyze security gives a unit, 0 (sealed) to 10 (open); -1 when unread.
double exposure(const std::string& report) {
    std::smatch found;
    static const std::regex overall(R"(Overall exposure level for [^:]+: ([0-9.]+))");
    return std::regex_search(report, found, overall) ? std::stod(found[1]) : -1;
}

}  // namespace

TEST(DeployFiles, TemplateUnitVerifiesAndIsSealed) {
    ASSERT_EQ(std::system("command -v systemd-analyze >/dev/null 2>&1"), 0)
        << "systemd-analyze is missing: make test installs it (Debian package systemd)";
    std::ifstream shipped(std::string(DEPLOY_DIR) + "/nomnik-scores@.service");
    std::stringstream unit;
    unit << shipped.rdbuf();
    std::string text = unit.str();
    const std::string installed = "/usr/bin/nomnik-scores";
    const auto at = text.find("ExecStart=" + installed);
    ASSERT_NE(at, std::string::npos) << "the unit no longer starts " << installed;
    text.replace(at + 10, installed.size(), SCORES_BINARY);
    for (const char* setting : {"--port %i", "EnvironmentFile=-/etc/nomnik-scores/nomnik-scores.conf",
                                "EnvironmentFile=-/etc/nomnik-scores/%i.conf", "User=nomnik-scores",
                                "StateDirectory=nomnik-scores", "ProtectSystem=strict",
                                "\"NOMNIK_OPTIONS=--trusted-proxy 127.0.0.1\""}) {
        EXPECT_NE(text.find(setting), std::string::npos) << setting;
    }
    EXPECT_EQ(text.find("PASSWORD="), std::string::npos);

    // One instance of the template, as systemctl enable nomnik-scores@8081 makes it.
    TempDir dir;
    dir.write("nomnik-scores@8081.service", text);
    const std::string unit_file = (dir / "nomnik-scores@8081.service").string();
    const std::string verify = "systemd-analyze verify --man=no '" + unit_file + "' >'" +
                               (dir / "verify.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0) << dir.read("verify.log");
    EXPECT_EQ(dir.read("verify.log"), "");

    const std::string security = "systemd-analyze security --offline=yes --no-pager '" + unit_file + "' >'" +
                                 (dir / "security.log").string() + "' 2>&1";
    // Its status says only whether the level passed a threshold; the level itself is what counts.
    [[maybe_unused]] const int status = std::system(security.c_str());
    const double level = exposure(dir.read("security.log"));
    EXPECT_GE(level, 0) << dir.read("security.log");
    EXPECT_LE(level, 2.0) << dir.read("security.log");
}
