/*
 * Brings the text of a rate file from an address and hands it to the parser. The running edition
 * decides whether the built-in HTTP client or a wget process does the transfer; both report plain
 * success or failure, so callers see the same two error texts either way. Time limits come from
 * the shared BankFetchLimits, and the size limit is common to both.
 */
#include "reference/rates/bnr_fetch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "framework/services/catalog.h"
#include "framework/services/station.h"
#include "platform/process.h"
#include "platform/workstation.h"
#include "xbase/blanks.h"
#include "xbase/net/http.h"
#include "xbase/runtime.h"

namespace reference {
namespace {

bool fetch_by_http(const std::string& address, std::string& text) {
  const BankFetchLimits& limits = xb::rt().state<BankFetchLimits>();
  xb::net::HttpRequest request;
  request.url = address;
  request.connect_timeout_ms = limits.connect_timeout_ms;
  request.timeout_ms = limits.total_timeout_ms;
  request.max_body = kMaxBankBody;
  if (!xb::net::url_allowed(address)) return false;
  xb::net::HttpResponse response = xb::net::perform(request);
  // The body is handed over after both tests, so a failed request leaves the caller's text as it
  // was.
  if (!response.completed || response.status != 200) return false;
  text = std::move(response.body);
  return true;
}

std::string bank_temp_file() {
  std::string dir = services::alias_path("tmp");
  if (dir.empty()) {
    std::error_code ec;
    dir = std::filesystem::temp_directory_path(ec).string();
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The workstation id in the name keeps two stations that share the directory from writing the
  // same file.
  return dir + "BNRSTRING" + services::H_STATID() + ".TXT";
}

// Erases the temporary file on every way out.
struct BankTempFile {
  // Erasing at the start as well removes a file left by an earlier run, so what is read later was
  // written by this wget.
  explicit BankTempFile(std::string p) : path(std::move(p)) { erase(); }
  ~BankTempFile() { erase(); }
  void erase() const {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::string path;
};

bool fetch_by_wget(const std::string& address, std::string& text) {
  const BankFetchLimits& limits = xb::rt().state<BankFetchLimits>();
  const BankTempFile temp(bank_temp_file());
  platform::ProcessRun run;
  // Milliseconds are rounded up to whole seconds: 20000 gives 20 and 1500 gives 2. The minimum of
  // 1 matters because wget takes a timeout of 0 as no timeout.
  const long timeout_s = std::max(1L, (limits.connect_timeout_ms + 999) / 1000);
  run.argv = {"wget", "-q", "--tries=1", "--timeout=" + std::to_string(timeout_s), "-O", temp.path, address};
  // wget applies its own timeout to single waits such as connecting or reading, so the whole
  // transfer needs this second limit.
  run.limit = std::chrono::milliseconds(limits.total_timeout_ms);
  const platform::ProcessResult result = platform::run_process(run);
  if (!result.started || result.timed_out || result.status != 0) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(temp.path, ec);
  if (ec || size > kMaxBankBody) return false;
  std::ifstream in(temp.path, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::string bank_access_error(const std::string& address) {
  std::string e = "Eroare acces(";
  e += address;
  e += ") !";
  return e;
}

std::string bank_structure_error(const std::string& address) {
  std::string e = "Eroare structura(";
  e += address;
  e += ")!";
  return e;
}

bool fetch_bank_text(const std::string& address, std::string& text, std::string& error) {
  const std::string trimmed = xb::trim(address);
  text.clear();
  const bool utility = xb::rt().state<platform::Edition>().linux_utility;
  const bool fetched = utility ? fetch_by_wget(trimmed, text) : fetch_by_http(trimmed, text);
  // An empty body counts as a failed access, so it never reaches the parser and is not reported as
  // a structure error.
  if (!fetched || text.empty()) {
    text.clear();
    error = bank_access_error(trimmed);
    return false;
  }
  return true;
}

bool H_GETBNRXML(const std::string& address, BankFile& file, std::string& error) {
  std::string text;
  if (!fetch_bank_text(address, text, error)) return false;
  if (!parse_bank_file(text, file)) {
    error = bank_structure_error(xb::trim(address));
    return false;
  }
  return true;
}

}  // namespace reference
