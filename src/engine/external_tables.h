// External tables in stored formulas: catalog tables that are not engine
// files, read and written by EXT_CIT, EXT_SCR, EXT_EXISTA, EXT_STERGERE,
// EXT_ADAUGA and EXT_COPIERE.
//
// An alias must have a catalog slot (fil_<alias>), else the stop "fisier
// inexistent <alias>". A table not open yet is opened here (in its catalog
// mode for reading, exclusively for the writing procedures), stays open and
// takes the next of the slots ext1-ext4 (its work area number in fil_ext1 to
// fil_ext4); a fifth stops with "fisier extern in plus: <alias>". The end of
// an operation closes them (close_external_tables).
//
// The key or condition is a text that must compile; its value decides: a
// logical value is a condition (the current row when it satisfies it, else
// the first from the top that does), anything else a key sought in order 1
// (a table without an index stops with "cheie eronata sau fisier extern
// fara index !"). Targets and sources are an array of pairs {target, source
// text} or one target and one source text.
//
// Every row written gets NB_UPD + 1 where the table has it; a table open
// shared is written under a record lock (H_RECLOCK) or appended with
// H_ADDREC, with their retries.
//
// A number kept as asterisks (too wide for its column) reads as 0. Passed on
// unchanged it stays the mark: a source that only names a marked column, or
// a variable still holding the 0 such a column was read as, writes the mark
// into a number column, named in the engine's message ("Valoare prea mare
// pentru cimp, marcat cu *: ..."); EXT_CIT into a variable notes the
// variable, so the record's write (or a later EXT_SCR) puts the mark while
// it keeps that 0. A source that computes anything is written as usual.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace engine {

struct ExternalPair {
  std::string target;  // "" = the value is read, not assigned
  xb::BlockPtr source;
  std::string text;  // the source as written, trimmed
};

// The area of an external table, opened when needed ("E" for writing, ""
// for its catalog mode). Stops as described above.
xb::table::WorkArea& external_table(const std::string& alias, bool for_writing);
// The table file of the alias's catalog slot, with its directory ("" when
// it has none).
std::string external_file_name(const std::string& alias);
// The pairs of a procedure: a stop with `fault` when they are not well formed.
std::vector<ExternalPair> external_pairs(const xb::Value& targets, const xb::Value& source, const std::string& fault);
// A condition or key text: compiled, the stop `fault` when it does not.
xb::BlockPtr external_condition(const xb::Value& text, const std::string& fault);
// Assigns to a column of `area` named `target`, else to the variable.
void assign_target(xb::table::WorkArea* area, const std::string& target, const xb::Value& value);

// Closes the tables opened here and forgets the slots ext1-ext4.
void close_external_tables();

void register_external_functions(xb::Registry& r);

}  // namespace engine
