// The top-ten page as the service serves it: the redirect from "/", HEAD, the cache headers and
// revalidation with If-None-Match, hidden rows left out.
#include <gtest/gtest.h>

#include "raw_connection.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"
#include "top_ten_page.h"

using namespace std::chrono_literals;

namespace {

class PageRouteTest : public testing::Test {
protected:
    PageRouteTest() {
        store_.add("<b>Ann</b>", 70);
        store_.add("Bob", 50);
    }

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        return server_.client().Get(path, headers);
    }

    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    // The JSON GET gives 3 rows; the page is always the top ten.
    ServerInThread server_{store_, 3, 2};
};

}  // namespace

TEST_F(PageRouteTest, PageComesWithItsCacheAndPolicyHeaders) {
    const auto page = get(PAGE_PATH);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), TopTenPage::CONTENT_TYPE);
    EXPECT_EQ(page->get_header_value("Cache-Control"), TopTenPage::CACHE_CONTROL);
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), TopTenPage::content_security_policy());
    EXPECT_EQ(page->body, TopTenPage::render(store_.ranked(10)).body);
    EXPECT_EQ(page->get_header_value("ETag"), TopTenPage::render(store_.ranked(10)).etag);
    EXPECT_NE(page->body.find("&lt;b&gt;Ann&lt;/b&gt;"), std::string::npos);

    const auto head = server_.client().Head(PAGE_PATH);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
    EXPECT_EQ(head->get_header_value("ETag"), page->get_header_value("ETag"));
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(page->body.size()));
}

TEST_F(PageRouteTest, RootSendsBrowsersToThePage) {
    for (const std::string target : {"/", "/?from=bookmark"}) {
        const auto result = get(target);
        ASSERT_TRUE(result) << target;
        EXPECT_EQ(result->status, 301) << target;
        EXPECT_EQ(result->get_header_value("Location"), PAGE_PATH) << target;
    }
    for (const std::string target : {"/nomnik", "/index.html", "/nomnik/index.html"}) {
        const auto result = get(target);
        ASSERT_TRUE(result) << target;
        EXPECT_EQ(result->status, 404) << target;
    }
}

TEST_F(PageRouteTest, UnchangedPageIsConfirmedWith304) {
    const std::string etag = get(PAGE_PATH)->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    struct Case {
        std::string if_none_match;
        int status;
    };
    const std::vector<Case> cases{
        {etag, 304},
        {"W/" + etag, 304},
        {"\"other\", " + etag, 304},
        {"*", 304},
        {"\"other\"", 200},
        {etag.substr(0, etag.size() - 1), 200},
        {"", 200},
    };
    for (const Case& c : cases) {
        const auto result = get(PAGE_PATH, {{"If-None-Match", c.if_none_match}});
        ASSERT_TRUE(result) << c.if_none_match;
        EXPECT_EQ(result->status, c.status) << c.if_none_match;
        EXPECT_EQ(result->get_header_value("ETag"), etag) << c.if_none_match;
        EXPECT_EQ(result->get_header_value("Cache-Control"), TopTenPage::CACHE_CONTROL) << c.if_none_match;
        EXPECT_EQ(result->body.empty(), c.status == 304) << c.if_none_match;
    }

    // A new row or a hidden one makes a new page with a new tag.
    store_.add("Cy", 60);
    const auto changed = get(PAGE_PATH, {{"If-None-Match", etag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), etag);
    const std::int64_t ann = store_.ranked(1).front().id;
    ASSERT_EQ(store_.set_hidden(ann, true, "markup in the name"), Moderation::changed);
    const auto hidden = get(PAGE_PATH);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->body.find("Ann"), std::string::npos);
    EXPECT_NE(hidden->body.find("Cy"), std::string::npos);
}

// A 304 carries no body and no length, and the connection goes on to the next request.
TEST_F(PageRouteTest, ConnectionOutlives304) {
    const std::string etag = get(PAGE_PATH)->get_header_value("ETag");
    RawConnection connection(server_.port());
    ASSERT_TRUE(connection.connected());
    connection.send("GET /nomnik/ HTTP/1.1\r\nHost: x\r\nIf-None-Match: " + etag + "\r\n\r\n");
    const std::string not_modified = connection.read_reply(5s, true);
    EXPECT_EQ(not_modified.rfind("HTTP/1.1 304 ", 0), 0u) << not_modified;
    EXPECT_EQ(not_modified.find("Content-Length"), std::string::npos) << not_modified;
    EXPECT_NE(not_modified.find("ETag: " + etag), std::string::npos) << not_modified;
    connection.send("GET /nomnik/api/health HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string health = connection.read_reply(5s);
    EXPECT_EQ(health.rfind("HTTP/1.1 200 ", 0), 0u) << health;
    EXPECT_NE(health.find(R"({"ok":true})"), std::string::npos) << health;
}
