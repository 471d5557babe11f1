/*
 * Brings a file from a directory or an http/https address to a local path and, for packages,
 * unpacks it. fetch_source picks the way: a copy for a local path, otherwise wget or the HTTP
 * client according to the edition. UP_DOWNL_UPACK wraps it, clearing an old target first and
 * handing a package on to X_UNPACK. Results travel as a FetchResult, and the two wrappers at the
 * end pass it to scripts as a logical value and an optional error argument.
 */
#include "linux/update_fetch.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "framework/services/catalog.h"
#include "framework/services/directories.h"
#include "framework/services/paths.h"
#include "framework/services/station.h"
#include "framework/ui/messages.h"
#include "platform/process.h"
#include "platform/unzip.h"
#include "platform/workstation.h"
#include "xbase/blanks.h"
#include "xbase/io/files.h"
#include "xbase/net/http.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace updates {

namespace {

// Five minutes for the whole wget process, apart from the 20-second network timeout given on its
// command line.
constexpr std::chrono::milliseconds kWgetWait{300000};

// Only s is lowered, so the prefix must be passed in lower case.
bool fetch_starts_no_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool file_is_regular(const std::string& path) { return xb::rt().fs().exists(path) && !xb::rt().fs().is_dir(path); }

// Opening at the end makes tellg() the size. A file that cannot be opened gives -1, so the
// callers' test for more than 0 refuses missing and empty files alike.
long file_length(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

FetchResult fetch_failed(const std::string& file, std::string message) {
  std::remove(file.c_str());
  return {false, std::move(message)};
}

FetchResult fetch_with_wget(const std::string& address, const std::string& file) {
  platform::ProcessRun run;
  // With -O wget may leave an empty or partial file after an error, which is why the length is
  // checked and failures go through fetch_failed. The "--" ends the options, so the address can
  // only be read as an address.
  run.argv = {fetch_settings().wget, "-q", "--tries=1", "--timeout=20", "-O", file, "--", address};
  run.limit = kWgetWait;
  const platform::ProcessResult r = platform::run_process(run);
  if (!r.started) return fetch_failed(file, "Programul wget nu este accesibil");
  if (r.timed_out || r.status != 0 || file_length(file) <= 0)
    return fetch_failed(file, "Eroare descarcare pachet update!");
  return {true, ""};
}

FetchResult fetch_with_client(const std::string& address, const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return fetch_failed(file, "Eroare descarcare pachet update!");
  xb::net::HttpRequest request;
  request.url = address;
  request.connect_timeout_ms = fetch_settings().connect_timeout_ms;
  request.max_body = fetch_settings().max_bytes;
  // The body goes to disk piece by piece instead of being collected in memory; the callback
  // returns false once a write has failed.
  const xb::net::HttpResponse answer = xb::net::perform(request, [&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return static_cast<bool>(out);
  });
  // Closing flushes the buffered bytes, so it must come before the length is measured; a failed
  // flush also shows in the state of out.
  out.close();
  if (answer.success() && out && file_length(file) > 0) return {true, ""};
  std::string why;
  // The extra connection is tried only when the request did not complete, to tell an unreachable
  // server from a download that failed.
  if (!answer.completed && !xb::net::can_connect(address, fetch_settings().connect_timeout_ms, why))
    return fetch_failed(file, "Nu exista conexiune la pagina de update !");
  return fetch_failed(file, "Nu se poate descarca pachetul update !");
}

}  // namespace

FetchSettings& fetch_settings() {
  static FetchSettings settings;
  return settings;
}

bool is_address(std::string_view source) {
  const std::string s = xb::trim(source);
  return fetch_starts_no_case(s, "http://") || fetch_starts_no_case(s, "https://");
}

std::string cut_left(std::string_view text, std::size_t width) {
  // "/srv/updates" cut to 7 gives "updates"; a text that already fits is returned whole.
  return std::string(text.size() > width ? text.substr(text.size() - width) : text);
}

FetchResult fetch_source(const std::string& source, const std::string& file) {
  if (!is_address(source)) {
    // Nothing has been written yet, so this returns directly instead of going through
    // fetch_failed, which would erase the target.
    if (!file_is_regular(source)) return {false, "Fisier inexistent: " + cut_left(source, 55)};
    const xb::io::CopyResult copied = xb::io::copy_file(source, file);
    if (copied.stage != xb::io::CopyResult::Done) return fetch_failed(file, "Eroare descarcare pachet update!");
    return {true, ""};
  }
  const std::string address = xb::trim(source);
  if (xb::rt().state<platform::Edition>().linux_utility) return fetch_with_wget(address, file);
  return fetch_with_client(address, file);
}

FetchResult X_UNPACK(const std::string& zip, const std::string& directory) {
  const std::string unzip = services::H_FILEONPATH("unzip");
  if (unzip.empty()) return {false, "Programul unzip nu este accesibil"};
  platform::UnzipLimits limits;
  limits.program = unzip;
  const platform::UnzipResult r = platform::safe_unzip(zip, directory, limits);
  return {r.ok, r.message};
}

FetchResult UP_DOWNL_UPACK(const std::string& source, const std::string& target, std::string_view mode) {
  const bool unpack = mode.find_first_of("uU") != std::string_view::npos;
  // A package is first saved in the temporary directory under a name with the station id; without
  // unpacking, the target itself is the download.
  const std::string download =
      unpack ? services::H_ADDSL(services::alias_path("tmp")) + "UP_" + xb::trim(services::H_STATID()) + "_PACK__.ZIP" : target;
  // An old file has to go first, or the check after the fetch could take it for the new one.
  if (xb::rt().fs().exists(download) && std::remove(download.c_str()) != 0)
    return {false, "Fisierul destinatie vech nu poate fi sters!"};
  FetchResult got = fetch_source(source, download);
  if (!got.ok) return got;
  if (!file_is_regular(download)) return {false, "Eroare descarcare pachet update!"};
  if (!unpack) return got;
  FetchResult r;
  int depth = 0;
  // The target must be valid, at least one level deep and creatable before anything is unpacked.
  // Each failure only sets r, so the archive is erased below in every case.
  if (!services::H_PATHVALID(target, &depth) || depth < 1) r = {false, "Catalog destinatie incorect"};
  else if (!services::H_MD(target)) r = {false, "Catalogul destinatie nu poate fi creat"};
  else r = X_UNPACK(download, target);
  std::remove(download.c_str());
  return r;
}

namespace {

// UP_DOWNL_UPACK(source, target[, mode[, @error]])
xb::Value up_downl_upack(xb::Args& a) {
  // A mode that is missing or not a string means "u", so a script call with two arguments unpacks.
  const std::string mode = a[2].is_string() ? a[2].str() : "u";
  const FetchResult r = UP_DOWNL_UPACK(a[0].str_or(), a[1].str_or(), mode);
  // The message is written back on success too, so a text left over from an earlier call is
  // overwritten.
  if (a.count() > 3) a.set(3, xb::Value(r.message));
  return xb::Value(r.ok);
}

// X_UNPACK(zip, directory[, @error]): without the error argument a failure
// is shown as an error message.
xb::Value x_unpack(xb::Args& a) {
  const FetchResult r = X_UNPACK(a[0].str_or(), a[1].str_or());
  if (a.count() > 2) {
    a.set(2, xb::Value(r.message));
  } else if (!r.ok) {
    ui::H_MESERR(r.message, 0.0);
  }
  return xb::Value(r.ok);
}

}  // namespace

void register_fetch_functions(xb::Registry& r) {
  r.add("UP_DOWNL_UPACK", up_downl_upack);
  r.add("X_UNPACK", x_unpack);
}

}  // namespace updates
