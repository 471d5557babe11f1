// Fetching an update file or a package from where the user points: a local
// file (copied), or an http/https address (any case of the scheme), read by
// wget in the utility edition and by the HTTP client in the full program.
// Every failure erases what was partly written and names why, in the
// program's own texts.
//
// UP_DOWNL_UPACK fetches a package and, with "u" in its mode, unpacks it
// into a directory through X_UNPACK, which lists the archive and refuses
// entries that would land outside it (platform/unzip.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb {
class Registry;
}

namespace updates {

struct FetchResult {
  bool ok = false;
  std::string message;
};

// The wget the utility edition runs ("wget" on PATH unless a test sets it).
struct FetchSettings {
  std::string wget = "wget";
  long connect_timeout_ms = 20000;
  std::size_t max_bytes = std::size_t{1} << 30;
};
FetchSettings& fetch_settings();

bool is_address(std::string_view source);

// The source cut from the left to `width` characters (its last ones).
std::string cut_left(std::string_view text, std::size_t width);

FetchResult fetch_source(const std::string& source, const std::string& file);

// X_UNPACK: false with the message when unzip is not on PATH or the archive
// is refused.
FetchResult X_UNPACK(const std::string& zip, const std::string& directory);

// UP_DOWNL_UPACK: `mode` containing "u" unpacks into `target`; else
// `target` is the file written.
FetchResult UP_DOWNL_UPACK(const std::string& source, const std::string& target, std::string_view mode);

void register_fetch_functions(xb::Registry& r);

}  // namespace updates
