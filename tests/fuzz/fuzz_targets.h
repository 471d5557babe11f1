// The fuzz targets of the replay program, by name: each entry is a target's
// LLVMFuzzerTestOneInput, renamed fuzz_target_NAME around its file in
// fuzz_targets.cc, which the build generates with this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

const std::vector<FuzzTarget>& fuzz_targets();
