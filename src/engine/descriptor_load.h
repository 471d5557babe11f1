// Loading the field descriptors of an engine file from its catalogs (CMPS
// for the fields, CMPF for their formulas) into slot 4 of its entry, where
// they stay for the program run until a catalog editor sets the slot back to
// NIL.
//
// The load opens cmps and cmpf read-only and, in the full program, holds the
// file locks of CMPS and then CMPF while it reads (a lock the caller already
// holds is neither taken again nor given back); a small window
// " Incarcare descrieri " shows meanwhile. Stored texts are translated (field ids of other files become
// imports) and compiled once here; a text that does not compile leaves its
// block NIL and the load warns once "Formula eronata: " + the field ids.
// A load that fails (a catalog or the data table that cannot be opened, a
// lock given up) leaves slot 4 NIL and answers false, so the next use tries
// again; a file without CMPS rows gets an empty list. The caller's work
// area, and the catalogs' order and record when the caller had them open,
// are as they were afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace engine {

// CMPS_BLDCMPLIST for the current file: true when slot 4 holds a list.
bool load_descriptors();
// The same for entry n; the current file is put back.
bool load_descriptors_of(int n);

// BLDINDORD: per index order 1-8 of the current work area, the field (padded
// to six) its key begins with, or "" (NIL for stored expressions).
std::vector<std::string> index_lead_fields();

// BLDCB: NIL for an empty text, else the block of the right-trimmed text;
// a text that does not compile gives NIL and `failed` is set.
xb::Value text_block(std::string_view text, bool* failed = nullptr);

}  // namespace engine
