/*
 * Runs HTTP requests through libcurl's multi interface without blocking the caller. start() builds
 * a Transfer, which owns an easy handle and the buffers libcurl writes into, and adds it to the
 * multi handle; poll() lets libcurl move the transfers on, turns finished ones into outcomes and
 * then runs their callbacks. A request that cannot be set up goes to a second list and is reported
 * by the next poll(), so start() itself runs no callback. The caller has to keep calling poll(),
 * as replies are collected only there.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <list>
#include <utility>
#include <vector>

namespace {

// CURL and CURLM are the same type to the compiler: each gets a deleter of its own.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

// The static result makes libcurl's global set-up run once; a failure is remembered, so later
// calls throw as well.
void initialise_curl_once() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) throw HttpError(std::string("libcurl: ") + curl_easy_strerror(result));
}

struct Reply {
    std::string body;
    bool too_large = false;
};

// Returning less than was offered makes libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reply = *static_cast<Reply*>(user);
    const std::size_t bytes = size * count;
    // The limit is checked before the piece is stored: with 1,048,000 bytes held, a piece of 600
    // is refused, while one of 576 just fits.
    if (reply.body.size() + bytes > HttpRequests::MAX_REPLY_BYTES) {
        reply.too_large = true;
        return 0;
    }
    reply.body.append(data, bytes);
    return bytes;
}

HeaderList json_headers(bool with_body) {
    curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
    if (with_body && list) {
        curl_slist* longer = curl_slist_append(list, "Content-Type: application/json");
        // A failed append returns null and leaves the old list alone, so it must be freed here.
        if (!longer) curl_slist_free_all(list);
        list = longer;
    }
    if (!list) throw HttpError("libcurl: out of memory");
    return HeaderList(list);
}

// One request in flight: the easy handle and everything it points at.
struct Transfer {
    // libcurl does not copy the POST body, so the request has to live as long as the handle uses
    // it.
    HttpRequest request;
    HttpRequests::Callback done;
    CurlHandle handle;
    HeaderList headers;
    Reply reply;
    // Starts empty so that outcome() can tell whether libcurl wrote a message.
    char error_text[CURL_ERROR_SIZE] = "";

    Transfer(HttpRequest request_, HttpRequests::Callback done_, const std::string& ca_file)
        : request(std::move(request_)), done(std::move(done_)), handle(curl_easy_init()) {
        if (!handle) throw HttpError("libcurl: cannot create a handle");
        headers = json_headers(request.post);
        CURL* curl = handle.get();
        const long milliseconds = static_cast<long>(request.timeout.count());
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        // A URL with another scheme, such as file, fails instead of being fetched.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its time-outs, which would disturb a program with
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
        if (request.post) {
            // The explicit size lets a body contain zero bytes, which would otherwise end it
            // early.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json_body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.json_body.c_str());
        }
    }

    HttpOutcome outcome(CURLcode result) {
        const std::string name = std::string(request.post ? "POST " : "GET ") + request.url;
        HttpOutcome out;
        // Tested first: when collect() aborts the transfer, result is an error too, and its text
        // would hide the reason.
        if (reply.too_large) {
            out.error = name + ": reply larger than " + std::to_string(HttpRequests::MAX_REPLY_BYTES) + " bytes";
        } else if (result != CURLE_OK) {
            out.error = name + ": " + (*error_text ? error_text : curl_easy_strerror(result));
        } else {
            // Any HTTP status counts as a reply, so a 404 arrives with an empty error and callers
            // must check the status.
            curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &out.response.status);
            out.response.body = std::move(reply.body);
        }
        return out;
    }
};

}  // namespace

struct HttpRequests::Impl {
    std::string ca_file;
    MultiHandle multi;
    std::list<Transfer> transfers;  // stable addresses: libcurl holds pointers into them
    std::vector<std::pair<Callback, HttpOutcome>> refused;  // could not start; told at the next poll

    ~Impl() {
        // Easy handles must leave the multi handle before they are cleaned up, which happens when
        // transfers is destroyed after this body.
        for (auto& transfer : transfers) curl_multi_remove_handle(multi.get(), transfer.handle.get());
    }
};

HttpRequests::HttpRequests(std::string ca_file) : impl_(std::make_unique<Impl>()) {
    initialise_curl_once();
    impl_->ca_file = std::move(ca_file);
    impl_->multi.reset(curl_multi_init());
    if (!impl_->multi) throw HttpError("libcurl: cannot create a multi handle");
}

HttpRequests::~HttpRequests() = default;

void HttpRequests::start(HttpRequest request, Callback done) {
    try {
        // done is copied, not moved, because the catch block still needs it if the constructor
        // throws.
        auto& transfer = impl_->transfers.emplace_back(std::move(request), done, impl_->ca_file);
        curl_multi_add_handle(impl_->multi.get(), transfer.handle.get());
    } catch (const HttpError& error) {
        HttpOutcome outcome;  // built in steps: g++ 12 misreads {{}, what()} as uninitialised at -O3
        outcome.error = error.what();
        impl_->refused.emplace_back(std::move(done), std::move(outcome));
    }
}

void HttpRequests::poll() {
    if (!busy()) return;  // called every tick; curl has nothing to do between requests
    int running = 0;
    curl_multi_perform(impl_->multi.get(), &running);
    // Callbacks may start new requests: take the finished ones out first.
    auto finished = std::exchange(impl_->refused, {});
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (auto it = impl_->transfers.begin(); it != impl_->transfers.end(); ++it) {
            if (it->handle.get() != message->easy_handle) continue;
            curl_multi_remove_handle(impl_->multi.get(), it->handle.get());
            finished.emplace_back(std::move(it->done), it->outcome(message->data.result));
            impl_->transfers.erase(it);
            break;
        }
    }
    for (auto& [done, outcome] : finished) done(outcome);
}

void HttpRequests::wait(std::chrono::milliseconds at_most) {
    // This only sleeps; replies are taken in by the next poll().
    curl_multi_poll(impl_->multi.get(), nullptr, 0, static_cast<int>(at_most.count()), nullptr);
}

// Refused requests count too, or poll() would return early and never report them.
bool HttpRequests::busy() const { return !impl_->transfers.empty() || !impl_->refused.empty(); }
