// EXT_FIS_ADAUGARE and EXT_FIST_ADAUGARE: the current engine file filled
// again from an external table or from a text file (the alias's table file
// name, ".TXT" when it has none), one record per source row or line that
// satisfies the condition; each pair {target field, source text} gives a
// field its value (a text import reads the line's pieces with TFLD).
//
// The source is opened before anything is emptied: a missing table or
// text file leaves the engine file as it was (false). A text file's lines
// are read as they are taken; a read that fails on the way stops the
// import there (false). With lEmpty
// (the default) the file is zapped when it is open exclusively, else every
// record is marked deleted; deleted records are taken again (recalled) in
// physical order before new ones are appended. The text variant holds the
// file lock. Every record written gets NB_UPD + 1. Result: true when every
// row was processed.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace engine {

struct RefillRequest {
  std::string alias;
  xb::Value condition, targets, source;
  bool empty_first = true;
};

bool refill_from_table(const RefillRequest& r);
bool refill_from_text(const RefillRequest& r);

void register_refill_functions(xb::Registry& r);

}  // namespace engine
