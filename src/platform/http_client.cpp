/*
 * Runs one blocking libcurl transfer per call, with a new handle each time. get() and post_json()
 * both go through perform(), which gathers the body through collect() and returns it with the
 * status. Only a transfer that fails throws: a 404 comes back as an ordinary response.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <memory>

namespace {

// The pointer type picks the overload, so one deleter serves both handles and header lists.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

// The set-up runs once and its result is kept, so after a failure every request throws.
void initialise_curl_once() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) throw HttpError(std::string("libcurl: ") + curl_easy_strerror(result));
}

// too_large tells perform() that collect() ended the transfer itself.
struct Reply {
    std::string body;
    bool too_large = false;
};

// Returning less than was offered makes libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reply = *static_cast<Reply*>(user);
    const std::size_t bytes = size * count;
    // A reply of exactly the limit passes. With 1,048,000 bytes held, 576 more fit in 1,048,576,
    // but 577 abort the transfer.
    if (reply.body.size() + bytes > HttpClient::MAX_REPLY_BYTES) {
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
        // A failed append returns null and leaves the old list with us, so it is freed here.
        if (!longer) curl_slist_free_all(list);
        list = longer;
    }
    if (!list) throw HttpError("libcurl: out of memory");
    return HeaderList(list);
}

// A null body makes a GET and any other a POST; method only appears in error texts.
HttpResponse perform(const std::string& method, const std::string& url, const std::string* body,
                     std::chrono::milliseconds timeout, const std::string& ca_file) {
    initialise_curl_once();
    CurlHandle handle(curl_easy_init());
    if (!handle) throw HttpError("libcurl: cannot create a handle");
    CURL* curl = handle.get();

    // libcurl is given pointers to reply, error_text and headers, so they must stay in place
    // during the transfer.
    Reply reply;
    char error_text[CURL_ERROR_SIZE] = "";
    const HeaderList headers = json_headers(body != nullptr);
    const long milliseconds = static_cast<long>(timeout.count());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Other schemes that libcurl knows, such as file, are refused.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl takes 0 as no time limit at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host in the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    if (body) {
        // With the size given, a body containing zero bytes is sent whole. libcurl does not copy
        // the body, so it must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }

    const CURLcode result = curl_easy_perform(curl);
    const std::string request = method + " " + url;
    // Tested before result, since the abort also shows up there, as a mere write error.
    if (reply.too_large) {
        throw HttpError(request + ": reply larger than " + std::to_string(HttpClient::MAX_REPLY_BYTES) + " bytes");
    }
    if (result != CURLE_OK) {
        // libcurl's detailed text is preferred; it stays empty when there is none, and the general
        // text for the code is used.
        throw HttpError(request + ": " + (*error_text ? error_text : curl_easy_strerror(result)));
    }
    HttpResponse response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(reply.body);
    return response;
}

}  // namespace

HttpClient::HttpClient(std::string ca_file) : ca_file_(std::move(ca_file)) {}

HttpResponse HttpClient::get(const std::string& url, std::chrono::milliseconds timeout) const {
    return perform("GET", url, nullptr, timeout, ca_file_);
}

HttpResponse HttpClient::post_json(const std::string& url, const std::string& json_body,
                                   std::chrono::milliseconds timeout) const {
    return perform("POST", url, &json_body, timeout, ca_file_);
}
