// Zip archives made by code for the tests: stored (uncompressed) entries
// with any name and any Unix mode, so hostile archives ("../x", absolute
// names, symlinks) need no tool that would refuse to write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updates::testing {

struct ZipMember {
  std::string name;
  std::string data;
  std::uint32_t mode = 0100644;  // 0120777 a symlink (data: its target), 040755 a directory
};

std::string make_zip(const std::vector<ZipMember>& members);

}  // namespace updates::testing
