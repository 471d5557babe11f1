// The general-command table `gcmd`: rows {COD, NUME, EXPL1..EXPL4, CMD,
// DESCH, APLIC, NB_UPD}. A command is visible when it is enabled (DESCH)
// and its APLIC is empty or holds the application code (H_APPLCODE). Codes
// compare after upper-casing and padding to 6. The table is opened
// read-only and shared for each look-up and closed again (a table that was
// already open gets its order and record back). Without a `gcmd` slot in
// the catalog (FIL_GCMD) there is no table and nothing is found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct GeneralCommand {
  std::string code;  // padded to 6, upper case
  std::string name;  // trimmed
  std::array<std::string, 4> explanation;  // trimmed
  std::string script;
};

// The code as the table keeps it: upper case, padded (or cut) to 6.
std::string command_code(std::string_view code);

// Whether the catalog has a `gcmd` slot.
bool has_command_table();
// Whether that slot's table file is there (so that opening it cannot end
// the program for a missing file).
bool command_table_exists();

// The first visible command with that code; nothing when there is none or
// the table does not open.
std::optional<GeneralCommand> find_command(std::string_view code);

// GCMD_LIST: the visible commands whose code begins with the prefix, sorted
// by code (the code compared trimmed, so "" lists them all).
std::vector<GeneralCommand> list_commands(std::string_view prefix);

// GCMD_GETCMD: the script text of a visible command; none ends the program
// (code + " - comanda generala inexistenta sau inchisa !").
std::string GCMD_GETCMD(const std::string& code);

// VF_GCMD: looks a code up in the `gcmd` work area (open by the caller):
// with an order, sought in order 1 (a hit whose COD does not begin with the
// code, or that is deleted, ends the program: damaged indexes); without, the
// first live record whose COD begins with the code. Found (or a near miss
// with soft seek): the name, counter and record number; else the record is
// put back and the name is "" and the counter 0. The selected area and the
// order are put back.
struct CommandLookup {
  bool found = false;
  std::string name;
  double counter = 0;
  std::uint32_t record = 0;
};
CommandLookup VF_GCMD(const std::string& code);

void register_gcmd_table_functions(xb::Registry& r);

}  // namespace services
