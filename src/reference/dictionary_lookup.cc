/*
 * Finds rubrics and terms in the "dict" table and reports their names, widths and use. The public
 * look-ups pass through with_dictionary, which works on the table already open or opens it just
 * for the call, and then through dict_find, which does the search. On a table that was already
 * open, a search moves the current record on purpose, and callers read further fields from it. The
 * order is put back after each search, and VF_DICT and dict_rubric_term also restore the selected
 * work area.
 */
#include "reference/dictionary_lookup.h"

#include <algorithm>

#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "reference/cf_layouts.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using xb::table::WorkArea;

// The key is the whole rubric followed by the term cut to the rubric's own width: with a LUNG of
// 4, the term "ABC" contributes "ABC ". RUB and TERM must exist in the table.
std::string dict_key_of(WorkArea& dict) {
  std::string key(dict.raw(dict.field_index("RUB")));
  const std::string_view term = dict.raw(dict.field_index("TERM"));
  key += term.substr(0, std::min<std::size_t>(term.size(), static_cast<std::size_t>(dict_term_width(dict))));
  return key;
}

// A missing field counts as width 0, which lets DICT_LDEN take a maximum without asking whether
// DEN2 exists.
int dict_field_width(WorkArea& dict, std::string_view field) {
  const int i = dict.field_index(field);
  return i < 0 ? 0 : dict.fields()[static_cast<std::size_t>(i)].length;
}

// Tries the current record first, then goes to the rubric and walks its terms. A hit leaves the
// table on the record found, a missing term on the rubric's first record, and a missing rubric on
// the record where the search began.
DictLookup dict_find(WorkArea& dict, std::string_view key) {
  const std::uint32_t saved_record = dict.recno();
  const int saved_order = dict.order();
  const int rub_field = dict.field_index("RUB");
  bool found = !dict.eof() && !dict.deleted() && dict_key_of(dict) == key;
  if (!found) {
    const std::string rubric = xb::padded(key.substr(0, std::min<std::size_t>(key.size(), kRubricWidth)),
                                          kRubricWidth);
    if (dict.order_count() > 0) {
      dict.set_order(1);
      dict.seek(xb::Value(rubric), false);
    } else {
      // Without an index the rubric is searched from the top, passing over deleted records.
      dict.go_top();
      while (!dict.eof() && (dict.deleted() || dict.raw(rub_field) != rubric)) dict.skip(1);
    }
    if (dict.eof() || dict.raw(rub_field) != rubric) {
      dict.go_to(saved_record);
    } else {
      const std::uint32_t first_term = dict.recno();
      // Stops at the first record of another rubric, so the records of one rubric must stand
      // together.
      for (; !dict.eof() && dict.raw(rub_field) == rubric; dict.skip(1)) {
        if (dict.deleted()) continue;
        const std::string k = dict_key_of(dict);
        // A key may be shorter than the record's: the rubric alone finds its first live term, and
        // a partial term finds the first one it begins.
        if (k.compare(0, key.size(), key) == 0 && k.size() >= key.size()) {
          found = true;
          break;
        }
      }
      if (!found) dict.go_to(first_term);
    }
  }
  dict.set_order(saved_order);

  DictLookup result;
  result.found = found;
  // With softseek on, a failed search still reports the name of the record it stopped on, so
  // callers must go by `found` and not by the name.
  if ((found || xb::rt().settings.softseek) && !dict.eof()) {
    result.name = std::string(dict.raw(dict.field_index("DEN")));
    const int counter = dict.field_index("NB_UPD");
    if (counter >= 0) result.counter = static_cast<int>(dict.get(counter).num_or(0));
  } else {
    // Blanks of the field's width keep the layout of whatever displays the name.
    result.name.assign(static_cast<std::size_t>(dict_field_width(dict, "DEN")), ' ');
  }
  return result;
}

// Runs `work` on the open dictionary, opening it for the call when needed.
template <class Work, class Result>
Result with_dictionary(Work work, Result none) {
  // A table that was already open is left open and keeps the position the work gave it.
  if (WorkArea* open = xb::table::work_areas().find("dict")) return work(*open);
  if (!services::slot_of("dict")) return none;
  services::TableUse use;
  if (!use.open(xb::Value("dict"))) return none;
  WorkArea* dict = xb::table::work_areas().find("dict");
  Result result = dict ? work(*dict) : none;
  // Closed before returning, so results must own their texts and not refer to the table's buffer.
  use.close();
  return result;
}

}  // namespace

// The result is always between 1 and kTermWidth: a missing LUNG, a 0 or a larger number gives
// kTermWidth.
int dict_term_width(WorkArea& dict) {
  const int i = dict.field_index("LUNG");
  const int lung = i < 0 ? kTermWidth : static_cast<int>(dict.get(i).num_or(0));
  return lung >= 1 && lung <= kTermWidth ? lung : kTermWidth;
}

DictLookup VF_DICT(std::string_view key) {
  const int area = xb::table::work_areas().current_number();
  DictLookup result = with_dictionary([&](WorkArea& dict) { return dict_find(dict, key); }, DictLookup{});
  xb::table::work_areas().select(area);
  return result;
}

RubricTerm dict_rubric_term(std::string_view rubric, std::string_view value) {
  const int area = xb::table::work_areas().current_number();
  RubricTerm result = with_dictionary(
      [&](WorkArea& dict) {
        RubricTerm r;
        const std::string rub = xb::padded(rubric, kRubricWidth);
        // This first search also places the table on a record of the rubric, from which the term
        // width is read next.
        if (!dict_find(dict, rub).found) return r;
        r.rubric = true;
        // A value longer than the rubric allows is not cut to fit. With a width of 4, "ABCDE" is
        // sought with all 5 characters and cannot pass for "ABCD", while "AB" with trailing blanks
        // is cut to "AB  ".
        const std::size_t width = std::max<std::size_t>(static_cast<std::size_t>(dict_term_width(dict)),
                                                        xb::rtrim(value).size());
        r.term = std::string(value.substr(0, std::min(width, value.size())));
        r.lookup = dict_find(dict, rub + r.term);
        // Under softseek the failed search may carry another term's name, so it is replaced by
        // blanks.
        if (!r.lookup.found) r.lookup.name.assign(static_cast<std::size_t>(dict_field_width(dict, "DEN")), ' ');
        return r;
      },
      RubricTerm{});
  xb::table::work_areas().select(area);
  return result;
}

// False also when the dictionary cannot be opened.
bool DICT_NDEN() {
  return with_dictionary([](WorkArea& dict) { return dict.field_index("DEN2") >= 0; }, false);
}

int DICT_LDEN() {
  return with_dictionary(
      [](WorkArea& dict) { return std::max(dict_field_width(dict, "DEN"), dict_field_width(dict, "DEN2")); }, 0);
}

xb::table::WorkArea& dict_area() { return xb::table::aliased_table("dict"); }

std::string dict_column(const char* name) {
  xb::table::WorkArea& a = dict_area();
  const int i = a.field_index(name);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

std::string dict_application() { return xb::trim(xb::rt().vars.get("H_APPLCODE").str_or()); }

// An empty code is excluded first, since an empty text would be found in any TIP.
bool rubric_used_here(const std::string& tip) {
  const std::string code = dict_application();
  return !code.empty() && tip.find(code) != std::string::npos;
}

}  // namespace reference
