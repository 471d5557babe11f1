// How long an exchange may stall, and how the user breaks it off: shared by
// the HTTP and the mail clients. A server that sends (or takes) fewer than
// `low_speed_bytes` a second for `low_speed_seconds` ends the exchange, as
// does the `interrupted` check, asked about once a second while the
// exchange waits (the program's check is Esc on its keyboard). Each ending
// has its own failure text.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <string>

namespace xb::net {

inline constexpr long kDefaultLowSpeedBytes = 1;
inline constexpr long kDefaultLowSpeedSeconds = 30;

struct WaitLimits {
  long low_speed_bytes = kDefaultLowSpeedBytes;
  long low_speed_seconds = kDefaultLowSpeedSeconds;
  std::function<bool()> interrupted;  // none: nothing breaks the wait off
};

// Sets the limits on a handle; `limits` must outlive the exchange.
void apply_wait_limits(CURL* c, const WaitLimits& limits);

// The failure text of an exchange the limits ended ("interrupted with Esc",
// "no answer from the server for 30 s: the exchange was ended"), or "" when
// `rc` is another ending.
std::string wait_failure(CURLcode rc, const char* error_buffer, const WaitLimits& limits);

// Esc among the keys typed on the program's keyboard (the keys typed ahead
// go with it).
bool esc_typed();

}  // namespace xb::net
