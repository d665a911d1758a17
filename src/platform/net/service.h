#pragma once

// HTTP and HTTPS over libcurl. Provides:
//   HttpRequests                 requests beside the caller's loop, polled (http_client.h)
//   HttpRequest, HttpOutcome,
//   HttpResponse, HttpError      a request, its outcome, a reply, a failure (http_client.h)

#include "platform/net/http_client.h"
