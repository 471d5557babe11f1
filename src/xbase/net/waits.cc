#include "xbase/net/waits.h"

#include <string_view>

#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace xb::net {

namespace {

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* limits = static_cast<const WaitLimits*>(user);
  return limits->interrupted && limits->interrupted() ? 1 : 0;
}

}  // namespace

void apply_wait_limits(CURL* c, const WaitLimits& limits) {
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // A command answer (SMTP) is awaited no longer either, also the one to
  // the closing QUIT after a failure.
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.low_speed_seconds);
  if (limits.interrupted) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &limits);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
}

std::string wait_failure(CURLcode rc, const char* error_buffer, const WaitLimits& limits) {
  if (rc == CURLE_ABORTED_BY_CALLBACK && limits.interrupted) return "interrupted with Esc";
  // The total and the connect timeouts give the same code with texts of
  // their own ("Operation timed out after ...", "Connection timed out
  // ..."); a stall says "Operation too slow", a command answer awaited in
  // vain (SMTP) "server response timeout".
  const std::string_view text(error_buffer);
  if (rc == CURLE_OPERATION_TIMEDOUT &&
      (text.starts_with("Operation too slow") || text.starts_with("server response timeout"))) {
    return std::string("no answer from the server for ")
        .append(std::to_string(limits.low_speed_seconds))
        .append(" s: the exchange was ended");
  }
  return "";
}

bool esc_typed() {
  Keyboard& kb = keyboard();
  kb.next_key();  // takes in what was typed
  for (std::size_t i = 0; i < kb.pending(); ++i) {
    if (kb.pending_at(i) == key::kEsc) {
      kb.clear();
      return true;
    }
  }
  return false;
}

}  // namespace xb::net
