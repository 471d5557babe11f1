// Fetching a national-bank rate file (H_GETBNRXML): one helper, two
// back-ends chosen by the program that runs (platform::Edition), never by a
// display text:
//   - the full program: the runtime's HTTP client, a connect timeout and a
//     total timeout, no retries, at most kMaxBankBody bytes, status 200 only
//     (an error page is never read as a rate file);
//   - the utility edition: wget run without a shell, its arguments
//     -q --tries=1 --timeout=<s> -O <temp file> <address>, its exit status
//     checked, the temporary file ("BNRSTRING" + workstation id + ".TXT" in
//     the directory of catalog entry "tmp", else the system's) erased
//     after reading and after a failure.
// An address reaches either back-end as one argument, as typed (trimmed).
//
// Errors, as shown on the message row:
//   "Eroare acces(" + address + ") !"   nothing usable came back
//   "Eroare structura(" + address + ")!"  not a rate file (bnr_file.h)
#pragma once

#include <string>

#include "reference/rates/bnr_file.h"

namespace reference {

inline constexpr std::size_t kMaxBankBody = 16u << 20;

// The waits of a fetch. Module state of the runtime (tests shorten them).
struct BankFetchLimits {
  long connect_timeout_ms = 20000;
  long total_timeout_ms = 120000;
};

std::string bank_access_error(const std::string& address);
std::string bank_structure_error(const std::string& address);

// The body at the address; false with the access error.
bool fetch_bank_text(const std::string& address, std::string& text, std::string& error);

// H_GETBNRXML: the rate file at the address; false with its error.
bool H_GETBNRXML(const std::string& address, BankFile& file, std::string& error);

}  // namespace reference
