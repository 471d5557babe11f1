// One HTTP or HTTPS exchange through libcurl.
//
// Every exchange has a connect timeout, a total timeout and the wait limits
// of waits.h (a server that stalls, Esc); redirects are
// followed (at most kMaxRedirects, http and https only, so a redirect loop
// ends); nothing is retried. Only http:// and https:// addresses are
// accepted, the schemes compared without case. Bodies are bytes as sent.
// The answer's body is bounded by `max_body`; a larger one ends the
// exchange as a failure.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/net/waits.h"

namespace xb::net {

inline constexpr long kDefaultConnectTimeoutMs = 20000;
inline constexpr long kDefaultTimeoutMs = 300000;
inline constexpr std::size_t kDefaultMaxBody = 512u << 20;
inline constexpr long kMaxRedirects = 10;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string url;
  bool post = false;
  std::string body;  // sent with a POST
  Headers headers;
  long connect_timeout_ms = kDefaultConnectTimeoutMs;
  long timeout_ms = kDefaultTimeoutMs;
  std::size_t max_body = kDefaultMaxBody;
  WaitLimits waits;  // a stalled server, Esc
};

struct HttpResponse {
  bool completed = false;  // an answer came whole (of any status)
  int status = 0;
  std::string status_line;  // "HTTP/1.1 200 OK"
  Headers headers;          // of the last answer, after redirects
  std::string body;         // unless a sink took it
  std::string error;        // why the exchange failed, in English
  bool success() const { return completed && status >= 200 && status < 300; }
};

// True for an http:// or https:// address.
bool url_allowed(std::string_view url);

// Performs the request. With a sink the body goes to it piece by piece (the
// sink returns false to stop the exchange, which then fails).
HttpResponse perform(const HttpRequest& request, const std::function<bool(std::string_view)>& sink = {});

// Opens a connection to the address's host (and its TLS session for https)
// and closes it again: whether the server can be reached. `error` says why
// not.
bool can_connect(const std::string& url, long connect_timeout_ms, std::string& error);

}  // namespace xb::net
