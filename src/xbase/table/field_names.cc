/*
 * Turns a field list into an open-addressed hash table with linear probing and answers look-ups
 * from it. The constructor and find() must agree on the packing, the home slot and the step to the
 * next slot with its wrap-around, or a stored name is missed. Names past 15 bytes bypass the table
 * on both sides and are compared one by one.
 */
#include "xbase/table/field_names.h"

#include <cstring>

#include "xbase/names.h"

namespace xb::table {

namespace {

constexpr std::size_t kFewestSlots = 4;

}  // namespace

FieldNames::FieldNames() : slots_(kFewestSlots), shift_(64 - 2) {}

FieldNames::FieldNames(const std::vector<dbf::Field>& fields) {
  std::size_t count = kFewestSlots;
  int bits = 2;
  // Two slots or more per field leave empty ones, and an empty slot is what ends a probe for an
  // absent name. 5 fields give 16 slots and a shift of 60.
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
  // Byte by byte: cheaper for names this short than a copy and word-wise
  // upper-casing (measured).
  unsigned char bytes[16] = {};
  for (std::size_t i = 0; i < name.size(); ++i) bytes[i] = static_cast<unsigned char>(ascii_upper(name[i]));
  // Needs a name of at most 15 bytes, or the length would overwrite one. It keeps apart names that
  // differ only in trailing zero bytes.
  bytes[15] = static_cast<unsigned char>(name.size());
  Packed p;
  std::memcpy(&p.head, bytes, 8);
  std::memcpy(&p.tail, bytes + 8, 8);
  return p;
}

std::size_t FieldNames::home(const Packed& p) const {
  const std::uint64_t mixed = (p.head * 0x9E3779B97F4A7C15ull + p.tail) * 0xC2B2AE3D27D4EB4Full;
  // The top bits pick the slot, so a shift of 60 gives 0 to 15.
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
