/*
 * Runs HTTP exchanges through libcurl and reports failures as text in the result. perform checks
 * the address and the header fields before it creates a handle, then blocks in curl_easy_perform,
 * which calls on_header and on_body as data arrives; both work on an Exchange that lives on
 * perform's stack. can_connect takes the same address check and common options but stops once the
 * connection stands.
 */
#include "xbase/net/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "xbase/blanks.h"
#include "xbase/net/curl_handles.h"

namespace xb::net {

namespace {


// Only `s` is folded, so `prefix` has to be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A header line's value without its surrounding white space and line end.
std::string trimmed(std::string_view s) { return xb::trim(s, " \t\r\n"); }

// Points at perform's response and sink, so it is valid only during that call.
struct Exchange {
  HttpResponse* response;
  const std::function<bool(std::string_view)>* sink;
  std::size_t max_body;
  std::size_t received = 0;
  bool too_large = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  x->received += n;
  // Checked before the piece is stored or passed on, so neither the body nor the sink gets more
  // than max_body bytes.
  if (x->received > x->max_body) {
    x->too_large = true;
    // libcurl takes a count other than the one it offered as a write error and ends the transfer;
    // too_large lets perform name the real cause.
    return 0;
  }
  if (*x->sink) return (*x->sink)(std::string_view(data, n)) ? n : 0;
  x->response->body.append(data, n);
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {  // a new answer (after a redirect or a 100 Continue)
    x->response->status_line = trimmed(line);
    // Drops the headers of the earlier answer, so after a redirect only those of the last one
    // remain.
    x->response->headers.clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    // Cuts at the first colon, so "Host: a:80" gives "Host" and "a:80". Lines without a colon,
    // such as the blank one that ends the headers, are passed over.
    x->response->headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  }
  return n;
}

// The options every exchange carries.
void common_options(CURL* c, const std::string& url, long connect_timeout_ms, long timeout_ms) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms > 0 ? connect_timeout_ms : kDefaultConnectTimeoutMs);
  // Zero or less becomes the default, because libcurl reads a timeout of 0 as no limit at all.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms > 0 ? timeout_ms : kDefaultTimeoutMs);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // url_allowed sees only the first address, so redirects need this limit of their own.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Local addresses are reached directly even when the environment names a proxy.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
}

}  // namespace

bool url_allowed(std::string_view url) {
  return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://");
}

HttpResponse perform(const HttpRequest& request, const std::function<bool(std::string_view)>& sink) {
  HttpResponse response;
  if (!url_allowed(request.url)) {
    response.error = "only http and https addresses are allowed";
    return response;
  }
  // A line break in a header field would add header lines of its own.
  for (const auto& [name, value] : request.headers) {
    // A colon in a name is refused too, since it would end the name early and move the rest into
    // the value.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
      response.error = "a header field holds a line break: " + name.substr(0, name.find_first_of("\r\n"));
      return response;
    }
  }
  curl_start();
  Easy easy(curl_easy_init());
  if (!easy) {
    response.error = "the HTTP client could not start";
    return response;
  }
  CURL* c = easy.get();
  Exchange x{&response, &sink, request.max_body};
  char error[CURL_ERROR_SIZE] = {};
  common_options(c, request.url, request.connect_timeout_ms, request.timeout_ms);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Stops early when the server announces too large a size; the count in on_body covers answers
  // that announce none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
  apply_wait_limits(c, request.waits);
  List headers;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    // libcurl copies the line, so a local string will do. The result is normally the same list
    // head, so it is released before reset, which would otherwise free the list it is about to
    // own. On null the old list stays owned.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown) {
      (void)headers.release();
      headers.reset(grown);
    }
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.post) {
    // The explicit size lets a body with zero bytes go out whole. libcurl does not copy the data,
    // so request.body has to stay unchanged until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
  }
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  // Asked for even after a failure; the status stays 0 when no answer came.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  if (rc == CURLE_OK) {
    response.completed = true;
  } else if (std::string ended = wait_failure(rc, error, request.waits); !ended.empty()) {
    response.error = std::move(ended);
  } else if (x.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    response.error = "the answer is larger than " + std::to_string(request.max_body) + " bytes";
  } else {
    // The buffer may stay empty, in which case the general text for the code is used.
    response.error = error[0] ? error : curl_easy_strerror(rc);
  }
  return response;
}

bool can_connect(const std::string& url, long connect_timeout_ms, std::string& error) {
  if (!url_allowed(url)) {
    error = "only http and https addresses are allowed";
    return false;
  }
  curl_start();
  Easy easy(curl_easy_init());
  if (!easy) {
    error = "the HTTP client could not start";
    return false;
  }
  char buffer[CURL_ERROR_SIZE] = {};
  // The connect timeout serves as the limit for the whole call too, as connecting is all it does.
  common_options(easy.get(), url, connect_timeout_ms, connect_timeout_ms);
  curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, buffer);
  // Connects, with the TLS handshake for https, but sends no request, so success says nothing
  // about the page itself.
  curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
  const CURLcode rc = curl_easy_perform(easy.get());
  if (rc != CURLE_OK) error = buffer[0] ? buffer : curl_easy_strerror(rc);
  return rc == CURLE_OK;
}

}  // namespace xb::net
