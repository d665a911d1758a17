// The top-ten page in a real browser: headless Chromium loads it over HTTP with the headers the
// service sends, and what it built from the page (--dump-dom) must hold every row, with every
// name as text. The screenshots stay beside the test (or in $NOMNIK_E2E_KEEP) to be looked at.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "temp_dir.h"
#include "top_ten_page.h"

namespace {

bool have_chromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// Runs headless Chromium on `url`; returns its standard output, its log in `log`.
std::string chromium(const std::string& url, const std::string& extra, const TempDir& dir, std::string& log) {
    const std::string out = (dir / "chromium.out").string();
    const std::string err = (dir / "chromium.err").string();
    const std::string command = "timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run "
                                "--user-data-dir='" + (dir / "profile").string() +
                                "' --enable-logging=stderr --v=0 " + extra + " '" + url + "' >'" + out + "' 2>'" +
                                err + "'";
    std::system(command.c_str());
    log = dir.read("chromium.err");
    return dir.read("chromium.out");
}

// A text node as the browser writes it back: only &, < and > are references.
std::string as_dom_text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

TEST(TopTenPageInBrowser, EveryNameIsTextAndThePolicyKeepsTheStyle) {
    if (!have_chromium()) GTEST_SKIP() << "chromium is not installed (make deps installs it)";
    const std::vector<std::string> names{
        "<script>document.title='owned'</script>", "\"><img src=x onerror=alert(1)>", "שלום עולם",
        "مرحبا بالعالم", "🍒👻🎮 Nomnik", std::string(64, 'W'), "Tom & Jerry", "plain"};
    std::vector<StoredRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rows.push_back({static_cast<std::int64_t>(i + 1), names[i], 1000 - static_cast<std::int64_t>(i) * 10,
                        "2026-12-17T00:29:47.123Z", false});
    }
    const TopTenPage page = TopTenPage::render(rows);

    httplib::Server server;
    server.Get("/nomnik/", [&page](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Security-Policy", TopTenPage::content_security_policy());
        response.set_header("Cache-Control", TopTenPage::CACHE_CONTROL);
        response.set_header("ETag", page.etag);
        response.set_content(page.body, TopTenPage::CONTENT_TYPE);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/nomnik/";

    TempDir dir;
    std::string log;
    const std::string dom = chromium(url, "--dump-dom", dir, log);
    // The page's one style sheet was allowed by the policy, and nothing was refused.
    EXPECT_EQ(log.find("Content Security Policy"), std::string::npos) << log;
    EXPECT_NE(dom.find("<title>Nomnik top ten</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << "a name became markup:\n" << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << "a name became markup:\n" << dom;
    const std::regex row(R"(<td class="rank">(\d+)</td><td class="name"><bdi>([^<]*)</bdi></td><td class="score">(-?\d+)</td>)");
    std::vector<std::string> shown;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1], std::to_string(shown.size() + 1));
        shown.push_back((*it)[2]);
    }
    ASSERT_EQ(shown.size(), names.size()) << dom;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(shown[i], as_dom_text(names[i]));

    const char* keep = std::getenv("NOMNIK_E2E_KEEP");
    const std::filesystem::path shots = keep != nullptr ? keep : std::filesystem::current_path();
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::string>>{{"phone", "412,915"},
                                                                                      {"wide", "1600,900"}}) {
        const std::string shot = (shots / ("top_ten_page_" + name + ".png")).string();
        std::filesystem::remove(shot);
        chromium(url, "--hide-scrollbars --window-size=" + size + " --screenshot='" + shot + "'", dir, log);
        EXPECT_TRUE(std::filesystem::exists(shot)) << log;
    }
    server.stop();
    serving.join();
}
