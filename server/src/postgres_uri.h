#pragma once

#include <string>

// True for a connection URI (postgresql://... or postgres://...) rather than a SQLite file.
bool is_postgres_uri(const std::string& db);

// The URI with any password replaced by "***", fit for logs and error messages.
std::string redact_uri(const std::string& uri);

// The URI with the client-side limits the service relies on (a connection attempt gives up
// after a few seconds), unless the URI sets them itself.
std::string with_service_defaults(const std::string& uri);
