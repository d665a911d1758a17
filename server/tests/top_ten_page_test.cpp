/*
 * Renders the top-ten page from rows built in memory and checks the HTML as plain text, with no
 * server or browser. The tests hand rows to TopTenPage and search the body with count() and
 * between() for escaped names, ranks, links and the page's fixed parts. The last two tie the ETag
 * to the content, and the policy to the hash of the style sheet found in the rendered page.
 */
#include "top_ten_page.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// The arrival time is fixed, so two rows made from the same arguments render alike, which the ETag
// test relies on. The ticks keep their default, which gives a score without a link.
StoredRow row(std::int64_t id, std::string player, std::int64_t score) {
    StoredRow row;
    row.id = id;
    row.player = std::move(player);
    row.score = score;
    row.arrived_at = "2026-12-17T00:29:47.123Z";
    return row;
}

// Each search resumes one character after the last match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// Takes the first match of `open` and looks for `close` only after it. Without `open` the result
// is ""; without `close` it is the rest of the text.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return "";
    const auto end = text.find(close, start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

TEST(TopTenPage, NamesAreTextNeverMarkup) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // A name that already looks escaped is escaped again: the & of "&lt;b&gt;" becomes &amp;, so
    // the browser shows the name just as it was typed.
    const std::vector<Case> cases{
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"Tom & 'Jerry'", "Tom &amp; &#39;Jerry&#39;"},
        {"&lt;b&gt;", "&amp;lt;b&amp;gt;"},
        {"שלום עולם", "שלום עולם"},
        {"🍒👻 Nom", "🍒👻 Nom"},
        {std::string(64, 'W'), std::string(64, 'W')},
    };
    for (const Case& c : cases) {
        const std::string body = TopTenPage::render({row(1, c.name, 10)}).body;
        EXPECT_EQ(between(body, "<bdi>", "</bdi>"), c.shown) << c.name;
        // Counted over the whole body, so a raw name outside the <bdi> element would be found as
        // well.
        EXPECT_EQ(count(body, "<script"), 0u) << c.name;
        EXPECT_EQ(count(body, "<img"), 0u) << c.name;
    }
}

TEST(TopTenPage, RowsInRankOrderWithScoreAndTime) {
    // The ids 7, 3 and 9 differ from the ranks 1, 2 and 3, so a page that printed ids as ranks
    // would fail.
    const std::string body = TopTenPage::render({row(7, "Bob", 80), row(3, "Ann", 70), row(9, "Cid", -5)}).body;
    EXPECT_EQ(count(body, "<tr><td class=\"rank\">"), 3u);
    const auto bob = body.find("<td class=\"rank\">1</td><td class=\"name\"><bdi>Bob</bdi></td><td class=\"score\">80</td>");
    const auto ann = body.find("<td class=\"rank\">2</td><td class=\"name\"><bdi>Ann</bdi></td><td class=\"score\">70</td>");
    const auto cid = body.find("<td class=\"rank\">3</td><td class=\"name\"><bdi>Cid</bdi></td><td class=\"score\">-5</td>");
    ASSERT_NE(bob, std::string::npos) << body;
    EXPECT_LT(bob, ann);
    EXPECT_LT(ann, cid);
    // The attribute keeps the full time, while the reader sees it cut to the minute.
    EXPECT_NE(body.find("<time datetime=\"2026-12-17T00:29:47.123Z\">2026-12-17 00:29</time>"), std::string::npos);
    EXPECT_EQ(count(body, "No scores yet"), 0u);
}

TEST(TopTenPage, AScoreWithAReplayLinksToItsWatchPage) {
    StoredRow replayed = row(7, "Bob", 80);
    // Ticks are what turn the score into a link. The link carries the row's id, 7, not its rank,
    // 1; Ann's row has no ticks set and shows a bare 70.
    replayed.ticks = 600;
    const std::string body = TopTenPage::render({replayed, row(3, "Ann", 70)}).body;
    EXPECT_NE(body.find("<td class=\"score\"><a href=\"/nomnik/watch/7\">80</a></td>"), std::string::npos) << body;
    EXPECT_NE(body.find("<td class=\"score\">70</td>"), std::string::npos) << body;
}

TEST(TopTenPage, EachBoardLinksToPlayingItsLevel) {
    const std::string one = TopTenPage::render({row(1, "Ann", 70)}).body;
    EXPECT_EQ(count(one, "<a href=\"/nomnik/play\">"), 1u) << one;
    // The second board has no rows and must still offer its level to play.
    const std::string two = TopTenPage::render_boards({{"00000000000000aa", {row(1, "Ann", 70)}}, {"00000000000000bb", {}}}).body;
    for (const char* level : {"00000000000000aa", "00000000000000bb"}) {
        EXPECT_EQ(count(two, std::string("<a href=\"/nomnik/play?level=") + level + "\">"), 1u) << two;
    }
}

TEST(TopTenPage, EmptyTableSaysSo) {
    const std::string body = TopTenPage::render({}).body;
    EXPECT_NE(body.find("No scores yet"), std::string::npos);
    EXPECT_EQ(count(body, "<table"), 0u);
}

TEST(TopTenPage, PlainHtml5ThatReloadsItselfAndFitsAPhone) {
    const std::string body = TopTenPage::render({row(1, "Ann", 1)}).body;
    // rfind from position 0 can match only at the very start, so nothing may come before the
    // doctype.
    EXPECT_EQ(body.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    for (const char* part : {"<meta charset=\"utf-8\">", "<meta http-equiv=\"refresh\" content=\"30\">",
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">", "@media"}) {
        EXPECT_EQ(count(body, part), 1u) << part;
    }
    EXPECT_EQ(count(body, "<script"), 0u);
    EXPECT_EQ(count(body, "<style>"), 1u);
    EXPECT_EQ(count(body, " style="), 0u) << "an inline style attribute would be refused by the policy";
}

TEST(TopTenPage, EtagFollowsTheContent) {
    const auto first = TopTenPage::render({row(1, "Ann", 70)});
    EXPECT_EQ(TopTenPage::render({row(1, "Ann", 70)}).etag, first.etag);
    EXPECT_NE(TopTenPage::render({row(1, "Ann", 71)}).etag, first.etag);
    EXPECT_NE(TopTenPage::render({}).etag, first.etag);
    // 16 characters between two double quotes, which are part of an ETag's syntax.
    ASSERT_EQ(first.etag.size(), 18u);
    EXPECT_EQ(first.etag.front(), '"');
    EXPECT_EQ(first.etag.back(), '"');
}

// The policy allows the page's own style sheet by its hash, and nothing else.
TEST(TopTenPage, PolicyAllowsExactlyThePageStyle) {
    // A browser hashes the exact text between the style tags, so the test takes the same bytes
    // from the page. An empty table will do, as the policy takes no rows and is the same for every
    // page.
    const std::string style = between(TopTenPage::render({}).body, "<style>", "</style>");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(style.data(), style.size(), digest, &size, EVP_sha256(), nullptr);
    // The 32 bytes of SHA-256 become 44 characters of base64, and EVP_EncodeBlock adds a closing
    // NUL, so 64 is room enough. It returns the length without the NUL, and the resize cuts the
    // string to that.
    std::string hash(64, '\0');
    hash.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(hash.data()), digest, size)));
    EXPECT_EQ(TopTenPage::content_security_policy(),
              "default-src 'none'; style-src 'sha256-" + hash +
                  "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}
