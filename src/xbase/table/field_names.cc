#include "xbase/table/field_names.h"

#include <cstring>

#include "xbase/names.h"

namespace xb::table {

namespace {

constexpr std::size_t kFewestSlots = 4;

// The eight bytes of `word` with 'a'..'z' made upper case, every other byte
// (those from 0x80 included) as it is. Each byte's low seven bits plus 0x1F
// and plus 0x05 stay inside the byte: the top bit of the first sum says
// ">= 'a'", of the second "> 'z'".
std::uint64_t upper_bytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = word & (0x7F * kOnes);
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kOnes;
  const std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = from_a & ~past_z & ~word & (0x80 * kOnes);
  return word ^ (lower >> 2);  // 0x80 >> 2: the 0x20 that makes a letter lower case
}

}  // namespace

FieldNames::FieldNames() : slots_(kFewestSlots), shift_(64 - 2) {}

FieldNames::FieldNames(const std::vector<dbf::Field>& fields) {
  std::size_t count = kFewestSlots;
  int bits = 2;
  while (count < 2 * fields.size()) {
    count *= 2;
    ++bits;
  }
  slots_.resize(count);
  shift_ = 64 - bits;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& name = fields[i].name;
    const int index = static_cast<int>(i);
    if (name.size() > kPackedBytes) {
      bool seen = false;
      for (const auto& named : long_names_) seen = seen || iequals(named.first, name);
      if (!seen) long_names_.emplace_back(name, index);
      continue;
    }
    const Packed p = pack(name);
    for (std::size_t s = home(p);; s = (s + 1) & (count - 1)) {
      Slot& slot = slots_[s];
      if (slot.index < 0) {
        slot = Slot{p, index};
        break;
      }
      if (slot.name.head == p.head && slot.name.tail == p.tail) break;  // the first of the name stays
    }
  }
}

FieldNames::Packed FieldNames::pack(std::string_view name) {
  unsigned char bytes[16] = {};
  if (!name.empty()) std::memcpy(bytes, name.data(), name.size());
  bytes[15] = static_cast<unsigned char>(name.size());  // below 'a': no letter
  Packed p;
  std::memcpy(&p.head, bytes, 8);
  std::memcpy(&p.tail, bytes + 8, 8);
  p.head = upper_bytes(p.head);
  p.tail = upper_bytes(p.tail);
  return p;
}

std::size_t FieldNames::home(const Packed& p) const {
  const std::uint64_t mixed = (p.head * 0x9E3779B97F4A7C15ull + p.tail) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(mixed >> shift_);
}

int FieldNames::find(std::string_view name) const {
  if (name.size() > kPackedBytes) {
    for (const auto& named : long_names_) {
      if (iequals(named.first, name)) return named.second;
    }
    return -1;
  }
  const Packed p = pack(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = home(p);; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.index < 0) return -1;
    if (slot.name.head == p.head && slot.name.tail == p.tail) return slot.index;
  }
}

}  // namespace xb::table
