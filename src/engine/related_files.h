// The tables an engine file works with, opened by OP_SAL into its
// services::TableUse (so its common exit closes them and puts back what was
// open before):
//
// open_related_files:
//   1. the other engine files: with slot 8 of the entry, exactly the codes
//      listed there; otherwise every other entry with a code, except those
//      that have their own slot 8, "J_", and export files ("E...") unless
//      the current file is one. Read-write when slot 6 of the entry lists
//      the code, else read-only; each on its first record. Related files
//      with a period field stay unfiltered.
//   2. the tables its open fields refer to (reference kind "N") that are
//      not declared engine files, once each, shared; with "cont" among
//      them the host's version check PELDAVER must pass.
//   Files without a catalog slot are skipped (a catalog row never stops
//   the program). False when an open or the version check failed.
//
// The tables the formulas' procedures opened (fil_ext1 ... fil_ext4) are
// closed by close_external_tables (external_tables.h).
#pragma once

#include "framework/services/table_access.h"

namespace engine {

bool open_related_files(services::TableUse& use);

}  // namespace engine
