// Unpacking a zip archive that came from outside, safely: the archive is
// listed first (`unzip -Z -l`) and refused, before anything is written,
// when an entry would land outside the target directory (an absolute name,
// a ".." component, a backslash, a control character), is neither a plain
// file nor a directory (a symlink, a device), or when the entries are too
// many or declare too many bytes. Only then `unzip -o -q` extracts, with a
// bounded wait; only its exit status 0 counts as done. The programs get
// argument vectors, never a shell.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UnzipLimits {
  std::size_t max_entries = 10000;
  std::uint64_t max_total = 1ull << 30;  // declared uncompressed bytes
  std::chrono::milliseconds wait{300000};
  std::string program = "unzip";
};

struct ZipEntry {
  char kind = '?';  // the first letter of the mode: '-' file, 'd' directory, 'l' link, '?' none given
  std::uint64_t size = 0;
  std::string name;
};

// The entries of zipinfo's long listing; lines that are not entries (the
// archive line, the summary) are passed over.
std::vector<ZipEntry> parse_zip_listing(std::string_view listing);

// Why an entry may not be unpacked ("" when it may).
std::string zip_entry_fault(const ZipEntry& entry);

struct UnzipResult {
  bool ok = false;
  std::string message;  // "Eroare dezarhivare: ..." when not ok
};

UnzipResult safe_unzip(const std::string& zip, const std::string& directory, const UnzipLimits& limits = {});

}  // namespace platform
