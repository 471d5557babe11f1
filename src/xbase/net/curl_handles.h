// The transfer library's handles as owned pointers, and its one-time global
// start, shared by the HTTP and the mail clients.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace xb::net {

// Starts the transfer library once per process, before the first handle.
inline void curl_start() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

}  // namespace xb::net
