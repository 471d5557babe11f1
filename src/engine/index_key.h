// XINDEXKEY: the key text of an index over some fields of an engine file,
// written with the fields' columns:
//   "C", "T" (and any other type)  SJ_01
//   "N"                            STR(SJ_05, 8, 2)   (each number in two positions)
//   "D"                            DTOS(SJ_07)
// the parts joined by "+".
#pragma once

#include <string>
#include <vector>

#include "engine/field_descriptor.h"

namespace engine {

std::string index_key_text(const std::vector<FieldDescriptor>& fields);

}  // namespace engine
