/*
 * Answers requests for the watch page, the play page and their files from memory. web_page_route
 * decides whether a path belongs here and returns one shared route; its handler answer_web picks
 * an entry from pages() and passes it to answer, which adds the headers and chooses between 200
 * and 304. pages() is built on first use and not changed afterwards, so requests can read it
 * without a lock. level_rows_reply sends its caller's text through the same answer.
 */
#include "web_pages.h"

#include <openssl/evp.h>

#include <map>
#include <string>

#include "entity_tags.h"
#include "web_assets.h"

namespace {

// One answer kept in memory: the bytes and the head fields that go with them.
struct Served {
    std::string body;
    std::string content_type;
    // Kept with its quotes, as the header sends it.
    std::string etag;
    std::string cache_control;
    bool page = false;  // HTML: carries the Content-Security-Policy
};

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

// Every "/nomnik/web/NAME" of a built-in file in the page becomes "/nomnik/web/NAME?v=HASH".
std::string versioned(std::string_view html) {
    std::string text(html);
    for (const WebAsset& asset : web_assets()) {
        // The closing quote is part of the match, so a name matches only whole: "a.js" is not
        // found at the start of "a.json". References that already carry a version are left alone
        // as well.
        const std::string plain = std::string(WEB_PATH_PREFIX) + std::string(asset.name) + '"';
        const std::string tagged =
            std::string(WEB_PATH_PREFIX) + std::string(asset.name) + "?v=" + std::string(asset.hash) + '"';
        for (auto at = text.find(plain); at != std::string::npos; at = text.find(plain, at + tagged.size())) {
            text.replace(at, plain.size(), tagged);
        }
    }
    return text;
}

// watch and play point at entries of files. Map entries keep their address when the map is moved,
// but a copied Pages would still point into the original's map.
struct Pages {
    std::map<std::string, Served, std::less<>> files;  // by their name under /nomnik/web/
    const Served* watch = nullptr;
    const Served* play = nullptr;
};

const Pages& pages() {
    static const Pages built = [] {
        Pages made;
        for (const WebAsset& asset : web_assets()) {
            // Starts as a plain file, cached for long under its own hash; the HTML branch below
            // replaces what differs.
            Served served{std::string(asset.bytes), std::string(asset.content_type),
                          '"' + std::string(asset.hash) + '"', WEB_ASSET_CACHE, false};
            if (asset.name.ends_with(".html")) {
                served.body = versioned(asset.bytes);
                // Hashed after the addresses are versioned: a changed script alters its ?v= in the
                // page, and so the page's tag too, even when the HTML source stayed the same.
                served.etag = '"' + sha256_hex(served.body).substr(0, 16) + '"';
                served.cache_control = WEB_PAGE_CACHE;
                served.page = true;
            }
            made.files.emplace(std::string(asset.name), std::move(served));
        }
        // Called once the map is full. A missing page stays nullptr, which answer_web turns into a
        // 404.
        const auto find = [&made](std::string_view name) -> const Served* {
            const auto found = made.files.find(name);
            return found == made.files.end() ? nullptr : &found->second;
        };
        made.watch = find("watch.html");
        made.play = find("play.html");
        return made;
    }();
    return built;
}

HttpReply text_reply(int status, std::string text) {
    HttpReply reply{status, std::move(text) + '\n', {{"Cache-Control", "no-store"}}, "text/plain; charset=utf-8"};
    return reply;
}

HttpReply answer(const Served& served, const HttpRequest& request) {
    HttpReply reply{200, {}, {{"ETag", served.etag}, {"Cache-Control", served.cache_control}}, served.content_type};
    if (served.page) {
        reply.headers.emplace_back("Content-Security-Policy", WEB_PAGE_CSP);
        reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
        reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    }
    // Checked after the headers are set, so a 304 repeats the ETag and cache lifetime and leaves
    // out just the body.
    if (none_match_hits(request.header("If-None-Match"), served.etag)) {
        reply.status = 304;
    } else {
        reply.body = served.body;
    }
    return reply;
}

// A score id as the service issues them: letters, digits, '-' and '_'.
bool is_score_id(std::string_view id) {
    // Letters, digits and two marks leave no room for a slash or a percent sign, so a longer path
    // such as "/nomnik/watch/1/x" gets a 404.
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        const bool fits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!fits) return false;
    }
    return true;
}

HttpReply answer_web(const HttpRequest& request) {
    const Pages& built = pages();
    if (built.files.empty()) {
        return text_reply(503, "The web pages are not built into this nomnik-scores (it was built without emscripten).");
    }
    const std::string_view path = request.path;
    const Served* served = nullptr;
    if (path == PLAY_PATH) {
        served = built.play;
    } else if (path.starts_with(WATCH_PATH_PREFIX)) {
        if (!is_score_id(path.substr(WATCH_PATH_PREFIX.size()))) return text_reply(404, "No such score.");
        // The same page for every well-formed id: whether such a score exists is not looked up
        // here.
        served = built.watch;
    } else {
        // web_page_route lets through only paths longer than this prefix; substr would throw on a
        // shorter one.
        const auto found = built.files.find(path.substr(WEB_PATH_PREFIX.size()));
        // The pages themselves are served only at their own addresses.
        if (found != built.files.end() && !found->second.page) served = &found->second;
    }
    if (!served) return text_reply(404, "Not found.");
    return answer(*served, request);
}

}  // namespace

// The id becomes the ETag as it stands, and the year-long cache holds only while one id means one
// text.
HttpReply level_rows_reply(std::string_view id, const std::string& rows, const HttpRequest& request) {
    const Served served{rows, "text/plain; charset=utf-8", '"' + std::string(id) + '"', WEB_ASSET_CACHE, false};
    return answer(served, request);
}

const HttpRoutes::Route* web_page_route(std::string_view path) {
    static const HttpRoutes::Route route{"GET", "/nomnik/web/", answer_web, HandlerRuns::at_once, {}};
    // The bare prefixes, with no id or name after them, are not ours.
    const bool ours = path == PLAY_PATH || (path.starts_with(WATCH_PATH_PREFIX) && path.size() > WATCH_PATH_PREFIX.size()) ||
                      (path.starts_with(WEB_PATH_PREFIX) && path.size() > WEB_PATH_PREFIX.size());
    return ours ? &route : nullptr;
}
