// The banded report generator (H_REPORT): the records of the current work
// area printed over a print object, with nested groups (slot 22, outermost
// first; the last is the detail level), group titles, total bands with
// sums and common values, detail lines of one or several lines per record,
// wrapped texts, records kept whole on a page (up to 10 lines), titles
// repeated on a continued page and a summary mode that prints the totals
// only.
//
// The report streams: one record at a time, every line written through the
// device as it is made; what is kept is the current record's wrapped texts
// (as positions inside them) and the running totals, which stay in the
// groups' slot 5 where stored expressions may read them.
//
// Group keys compare as the runtime does without SET EXACT: a text value
// equals the key when it begins with it, so a key "" matches every record;
// callers with keys of fixed width pad them. Only numbers add to a numeric
// total; a text total compares texts, other values through the column's
// picture. A label entry that is missing or not a block counts as a label
// yielding ""; when the last label reaches past the first total column its
// totals print on a line of their own right after the band.
#pragma once

#include <string>

#include "print/print_object.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace print {

// H_NEWGROUP: title, total label, key, new page, totals, spacing.
xb::Value H_NEWGROUP(const xb::Value& title, const xb::Value& label, const xb::Value& key, const xb::Value& new_page,
                     const xb::Value& totals, const xb::Value& spacing);
// H_REPORT: prints the report inside a begun job; `summary` true prints
// only the totals. An interruption of the device layer ends it quietly.
void H_REPORT(PrintObject& o, const xb::Value& summary);

// X_TRANSFORM: a picture whose function part holds "," formats numbers
// with "." for thousands and "," for decimals; else TRANSFORM.
std::string X_TRANSFORM(const xb::Value& value, const std::string& picture);
// DECPOS: the decimals of a picture.
int DECPOS(const std::string& picture);

void register_report_functions(xb::Registry& r);

}  // namespace print
