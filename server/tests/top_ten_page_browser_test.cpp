// The top-ten page in a real browser: headless Chromium loads it from the real service over
// HTTP, and what it built from the page (--dump-dom) must hold every row, with every name as
// text. Its screenshots stay in a folder of their own (or $NOMNIK_E2E_KEEP) to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <regex>

#include "score_clients.h"
#include "score_http_server.h"
#include "scores_process.h"
#include "temp_dir.h"

namespace {

bool have_chromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// Runs headless Chromium on `url` with a profile of its own; returns its standard output, its
// log and exit status in `log` (the callers judge the output; the status explains a failure).
std::string chromium(const std::string& url, const std::string& extra, const TempDir& dir, std::string& log) {
    const std::string out = (dir / "chromium.out").string();
    const std::string err = (dir / "chromium.err").string();
    // Chromium's sandbox refuses to run as root; anyone else keeps it.
    const std::string sandbox = ::geteuid() == 0 ? "--no-sandbox " : "";
    const std::string command = "timeout 120 chromium --headless " + sandbox +
                                "--disable-gpu --no-first-run --user-data-dir='" + (dir / "profile").string() +
                                "' --enable-logging=stderr --v=0 " + extra + " '" + url + "' >'" + out + "' 2>'" +
                                err + "'";
    const int status = std::system(command.c_str());
    log = dir.read("chromium.err") + "\nexit status " + std::to_string(status) + "\n";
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

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Where the screenshots go: a folder kept after the test.
std::filesystem::path screenshot_folder() {
    if (const char* keep = std::getenv("NOMNIK_E2E_KEEP")) return keep;
    std::string folder = (std::filesystem::temp_directory_path() / "nomnik-top-ten-page-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return std::filesystem::current_path();
    return folder;
}

}  // namespace

TEST(TopTenPageInBrowser, EveryNameIsTextAndThePolicyKeepsTheStyle) {
    if (!have_chromium()) GTEST_SKIP() << "chromium is not installed (make deps-test installs it)";
    const std::vector<std::string> names{
        "<script>document.title='owned'</script>", "\"><img src=x onerror=alert(1)>", "שלום עולם",
        "مرحبا بالعالم", "🍒👻🎮 Nomnik", std::string(64, 'W'), repeated("ש", 64), "Tom & Jerry", "plain"};
    TempDir dir;
    ScoresProcess service(local_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(service.port(), 0) << service.output();
    auto client = client_for(service.port());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(submit(client, names[i], 1000 - static_cast<std::int64_t>(i) * 10)) << names[i];
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(service.port()) + PAGE_PATH;

    // One start of the browser dumps what it built and takes the phone-sized screenshot; a
    // second takes the wide one.
    const std::filesystem::path shots = screenshot_folder();
    const auto shot_of = [&](const std::string& name) {
        const std::string shot = (shots / ("top_ten_page_" + name + ".png")).string();
        std::filesystem::remove(shot);
        return shot;
    };
    const auto screenshot = [](const std::string& shot, const std::string& size) {
        return "--hide-scrollbars --window-size=" + size + " --screenshot='" + shot + "'";
    };
    const std::string phone = shot_of("phone");
    std::string log;
    const std::string dom = chromium(url, "--dump-dom " + screenshot(phone, "412,915"), dir, log);
    // The page's one style sheet was allowed by the policy, and nothing was refused.
    EXPECT_EQ(log.find("Content Security Policy"), std::string::npos) << log;
    EXPECT_NE(dom.find("<title>Nomnik top ten</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << "a name became markup:\n" << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << "a name became markup:\n" << dom;
    const std::regex row(R"(<td class="rank">(\d+)</td><td class="name"><bdi>([^<]*)</bdi></td><td class="score">(-?\d+)</td>)");
    std::vector<std::string> shown;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1], std::to_string(shown.size() + 1));
        EXPECT_EQ((*it)[3], std::to_string(1000 - 10 * static_cast<int>(shown.size())));
        shown.push_back((*it)[2]);
    }
    ASSERT_EQ(shown.size(), names.size()) << dom;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(shown[i], as_dom_text(names[i]));

    EXPECT_TRUE(std::filesystem::exists(phone)) << log;
    const std::string wide = shot_of("wide");
    chromium(url, screenshot(wide, "1600,900"), dir, log);
    EXPECT_TRUE(std::filesystem::exists(wide)) << log;
    for (const auto& shot : {phone, wide}) std::cout << "screenshot: " << shot << '\n';
}
