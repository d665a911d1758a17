#pragma once

#include <string>
#include <utility>
#include <vector>

// One reply as the service sends it: a status, extra header fields and a JSON body.
struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The bytes on the wire; a reply to HEAD keeps the head (and its Content-Length) only.
std::string serialize_reply(const HttpReply& reply, bool head_only, bool keep_alive);
