#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <optional>
#include <string>

// The most a request line and its headers may take, and how many header fields they may have.
constexpr std::size_t MAX_HEAD_BYTES = 8192;
constexpr std::size_t MAX_HEADER_FIELDS = 64;

// Why a request is refused before its body is read.
struct HeadRefusal {
    int status;
    std::string error;
};

using RequestHeader = boost::beast::http::request_header<>;

// What Beast's parser lets through but the service refuses: an unknown method, a missing or
// repeated Host, control characters in a field, a transfer coding other than chunked (or any on
// HTTP/1.0), an expectation other than 100-continue, too many fields, an unusable target.
std::optional<HeadRefusal> check_head(const RequestHeader& head);

// The path of an origin-form or absolute-form target, without its query; nullopt for any other form.
std::optional<std::string> target_path(std::string_view target);
