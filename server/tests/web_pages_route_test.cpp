// The browser's pages as the service serves them from memory: each path's type and cache, the
// policy on the pages only, files named by version in the pages, revalidation with
// If-None-Match, HEAD, and the paths that are none of them.
#include <gtest/gtest.h>

#include <regex>

#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"
#include "web_assets.h"
#include "web_pages.h"

namespace {

// Runs each test against a real server on its own thread with a score store in a temporary
// directory. GoogleTest builds a new fixture object for each test, so no scores or connections
// carry over from one to the next.
class WebPagesRouteTest : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so a build with no pages inside
    // reports skipped tests instead of failures.
    void SetUp() override {
        if (web_assets().empty()) GTEST_SKIP() << "built without emscripten: no pages inside";
    }

    // The result converts to false when no response came back at all, which is why callers assert
    // it before they read a status.
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        return server_.client().Get(path, headers);
    }

    // Declaration order matters for these three: the store opens its file inside the directory and
    // the server uses the store, and destruction runs in reverse, so the server goes first and the
    // directory last.
    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    ServerInThread server_{store_, 3, 2};
};

}  // namespace

TEST_F(WebPagesRouteTest, EachPathComesWithItsTypeCacheAndPolicy) {
    struct Case {
        std::string path;
        std::string type;
        std::string cache;
        bool policy;
    };
    const Case cases[] = {
        {"/nomnik/play", "text/html; charset=utf-8", WEB_PAGE_CACHE, true},
        {"/nomnik/watch/42", "text/html; charset=utf-8", WEB_PAGE_CACHE, true},
        {"/nomnik/web/play.js", "text/javascript; charset=utf-8", WEB_ASSET_CACHE, false},
        {"/nomnik/web/watch.css", "text/css; charset=utf-8", WEB_ASSET_CACHE, false},
        {"/nomnik/web/nomnik_rules.wasm", "application/wasm", WEB_ASSET_CACHE, false},
        {"/nomnik/web/images/red_ghost.png", "image/png", WEB_ASSET_CACHE, false},
        {"/nomnik/web/levels/shipped.txt", "text/plain; charset=utf-8", WEB_ASSET_CACHE, false},
    };
    for (const Case& c : cases) {
        const auto reply = get(c.path);
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, 200) << c.path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply->get_header_value("Cache-Control"), c.cache) << c.path;
        // An absent header reads as an empty string, so for files the comparison with "" demands
        // that no policy was sent.
        EXPECT_EQ(reply->get_header_value("Content-Security-Policy"), c.policy ? WEB_PAGE_CSP : "") << c.path;
        EXPECT_FALSE(reply->body.empty()) << c.path;

        const std::string etag = reply->get_header_value("ETag");
        // Stops here on a missing tag, since the conditional requests below are built from it.
        ASSERT_FALSE(etag.empty()) << c.path;
        // For a tag "ab" in its quotes these are the tag itself, its weak form W/"ab", a list
        // where it comes second, and the wildcard; each must count as a match.
        for (const std::string& tag : {etag, "W/" + etag, "\"other\", " + etag, std::string("*")}) {
            const auto again = get(c.path, {{"If-None-Match", tag}});
            ASSERT_TRUE(again);
            EXPECT_EQ(again->status, 304) << c.path << ' ' << tag;
            EXPECT_TRUE(again->body.empty());
        }
        // The opposite case: a tag that does not match must bring the whole file, or a server
        // answering 304 to every conditional request would pass.
        EXPECT_EQ(get(c.path, {{"If-None-Match", "\"other\""}})->status, 200) << c.path;
    }
}

TEST_F(WebPagesRouteTest, PagesNameEveryFileOfTheirsByItsVersion) {
    for (const std::string page : {"/nomnik/play", "/nomnik/watch/1"}) {
        const std::string body = get(page)->body;
        // Group 1 is the name, group 2 the whole optional query, group 3 its 16 hex digits:
        // "/nomnik/web/play.js?v=0123456789abcdef" gives play.js and 0123456789abcdef. The query
        // is optional so that a bare name still matches and is reported below.
        const std::regex named("\"/nomnik/web/([^\"?]+)(\\?v=([0-9a-f]{16}))?\"");
        int files = 0;
        for (std::sregex_iterator at(body.begin(), body.end(), named), end; at != end; ++at, ++files) {
            const std::string name = (*at)[1];
            EXPECT_TRUE((*at)[2].matched) << page << " names " << name << " without its version";
            const auto file = get("/nomnik/web/" + name);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->status, 200) << name;
            // The version in the page is the file's ETag without its quotes, so a page always
            // points at the content being served.
            EXPECT_EQ(file->get_header_value("ETag"), "\"" + std::string((*at)[3]) + "\"") << name;
        }
        // Without a lower bound, a page in which the pattern found nothing would pass the loop
        // unchecked.
        EXPECT_GT(files, 10) << body;
    }
}

TEST_F(WebPagesRouteTest, PathsOutsideThePagesAreRefused) {
    struct Case {
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"/nomnik/web/", 404},                // no listing
        {"/nomnik/web/watch.html", 404},      // a page only at its own address
        {"/nomnik/web/../src/main.cpp", 404},
        {"/nomnik/web/images/none.png", 404},
        {"/nomnik/watch/", 404},
        {"/nomnik/watch/a.b", 404},           // not a score id
        {"/nomnik/watch/1/2", 404},
        {"/nomnik/playing", 404},
    };
    for (const Case& c : cases) {
        const auto reply = get(c.path);
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, c.status) << c.path;
    }
    // The path exists but not for this method, so the answer is 405 with the allowed methods, not
    // 404.
    const auto posted = server_.client().Post("/nomnik/play", "{}", "application/json");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    EXPECT_EQ(posted->get_header_value("Allow"), "GET, HEAD");
    const auto head = server_.client().Head("/nomnik/web/nomnik_rules.wasm");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
}
