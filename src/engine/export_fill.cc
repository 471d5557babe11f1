/*
 * Rebuilds an export file by running its formulas over selected source records. fill_export_file
 * empties the target and takes the definitions in turn; fill_from_source first collects the
 * source's record numbers and then has fill_one_record compute and append each result. The private
 * variables declared at the start carry values between formulas, and the record variables are
 * emptied for each record. In this chain false means stop the whole fill, while true also covers
 * records and sources that were skipped.
 */
#include "engine/export_fill.h"

#include <vector>

#include "engine/calculation.h"
#include "engine/catalog_layouts.h"
#include "engine/column_export.h"
#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/export_functions.h"
#include "engine/field_ids.h"
#include "engine/operation_pass.h"
#include "engine/record_variables.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

// filc and filv work as a pair, giving "column=value", and count only when both are set; filt is a
// condition of its own. kind is 'A' for one computed record per source record or 'C' for a column
// export.
struct ExportDefinition {
  std::string source;
  char kind = 'A';
  std::string filc, filv, filt;
};

std::string fill_text(xb::table::WorkArea& a, const char* column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : xb::trim(a.raw(i));
}

std::vector<ExportDefinition> export_definitions(const std::string& number) {
  std::vector<ExportDefinition> out;
  const xb::ArrayPtr state = xb::make_array();
  // The list is read in full and TFL closed before a source is opened. When TFL cannot be opened
  // the list is empty, and the fill then leaves an empty file.
  if (!services::H_USEALIAS(Value(std::string(kTflAlias)), state, "R")) return out;
  xb::table::WorkArea* tfl = xb::table::work_areas().find(kTflAlias);
  for (tfl->go_top(); !tfl->eof(); tfl->skip(1)) {
    if (tfl->deleted() || fill_text(*tfl, "ORD") != std::string(1, kTflExport) || fill_text(*tfl, "NR") != number)
      continue;
    const std::string kind = fill_text(*tfl, "TIPL");
    if (fill_text(*tfl, "DENUM").empty() || (kind != "A" && kind != "C")) continue;
    out.push_back({fill_text(*tfl, "FIS"), kind[0], fill_text(*tfl, "FILC"), fill_text(*tfl, "FILV"),
                   fill_text(*tfl, "FILT")});
  }
  services::H_CLOSEALIAS(Value(), state);
  return out;
}

std::string fill_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One export record (EXP_REC) from the variables the export file's formulas
// compute: a BREAK with 1 skips it, with 2 aborts the export (false), any
// other keeps the values computed so far.
bool fill_one_record(xb::table::WorkArea& target) {
  xb::table::work_areas().select(target.number());
  empty_record_variables();
  initial_values();
  try {
    calculate_record(CalcMode::AfterField, "");
  } catch (const xb::Break& b) {
    xb::table::work_areas().select(target.number());
    const double kind = b.value.num_or(0);
    if (kind == 1) {
      column_value_was_empty();
      return true;
    }
    if (kind == 2) return false;
  }
  xb::table::work_areas().select(target.number());
  if (column_value_was_empty()) return true;
  // The filter is tested after the variables are computed and before append, so a refused record
  // leaves no blank one behind.
  if (!operation_filter_accepts(target, true)) return true;
  target.append();
  write_record_variables(target);
  return true;
}

// The destructor clears the code instead of restoring an earlier one, so these guards must not be
// nested.
struct NoSearchGuard {
  explicit NoSearchGuard(const std::string& code) { set_no_search_code(code); }
  ~NoSearchGuard() { set_no_search_code(""); }
  NoSearchGuard(const NoSearchGuard&) = delete;
  NoSearchGuard& operator=(const NoSearchGuard&) = delete;
};

// The records of one source definition; false when the export was aborted.
bool fill_from_source(xb::table::WorkArea& target, const ExportDefinition& def, const Value& condition,
                      const std::string& export_code) {
  xb::rt().vars.assign("FISSURSA", Value(def.source));
  xb::rt().vars.assign("CODCIMP", Value(""));
  xb::rt().vars.assign("DENUMIRECIMP", Value(""));
  const xb::ArrayPtr state = xb::make_array();
  const std::string alias = fill_lower(def.source);
  if (!services::H_USEALIAS(Value(alias), state, "R")) return true;
  struct CloseSource {
    xb::ArrayPtr state;
    ~CloseSource() { services::H_CLOSEALIAS(Value(), state); }
  } close_source{state};
  NoSearchGuard no_search(def.source);
  xb::table::WorkArea* source = xb::table::work_areas().find(alias);
  if (!source) return true;
  std::vector<ColumnEntry> entries;
  if (def.kind == 'C') {
    xb::table::work_areas().select(target.number());
    if (!build_column_entries(def.source, export_code, *source, entries)) return false;
    if (entries.empty()) return true;
  }
  xb::table::work_areas().select(source->number());

  const FileCodes codes = {def.source};
  const auto columns = [&codes](const std::string& text) {
    return translate_ids(text, codes, [](std::string_view id) { return field_column(id); });
  };
  std::vector<std::string> parts;
  if (!source->filter_text().empty()) parts.push_back(source->filter_text());
  if (!def.filc.empty() && !def.filv.empty()) parts.push_back(columns(def.filc) + "=" + def.filv);
  if (!def.filt.empty()) parts.push_back(columns(def.filt));
  Value key;
  if (condition.is_string() && !xb::trimmed(condition.str()).empty()) {
    // Only the type of this first result matters: a logical one, even false, makes the text a
    // filter part that is evaluated again for each record.
    const Value probe = xb::eval_text(xb::trim(condition.str()));
    if (probe.is_logical()) parts.push_back(xb::trim(condition.str()));
    else key = probe;
  }
  std::string filter;
  // Brackets keep an .OR. inside one part from reaching into the next: parts a and b.OR.c give
  // (a).AND.(b.OR.c).
  for (const std::string& p : parts) filter += (filter.empty() ? "(" : ".AND.(") + p + ")";
  const xb::BlockPtr accepts = filter.empty() ? nullptr : xb::compile(filter);

  // Numbers are collected before anything is computed, because the export formulas may move the
  // source and would upset a scan in progress.
  std::vector<std::uint32_t> records;
  const std::string order_key = source->order() > 0 ? source->order_key(source->order()) : std::string();
  // The key counts only when it is text and the source has an active order; otherwise the scan
  // starts at the top and the filter alone decides. With key "AB" it takes AB01 and AB02 and stops
  // at AC01, since equal beginnings lie together in key order.
  const bool by_key = key.is_string() && !order_key.empty();
  if (by_key) source->seek(key, true);
  else source->go_top();
  const xb::BlockPtr key_block = by_key ? xb::compile(order_key) : nullptr;
  for (; !source->eof(); source->skip(1)) {
    if (by_key) {
      const Value here = key_block->call({});
      if (!here.is_string() || here.str().compare(0, key.str().size(), key.str()) != 0) break;
    }
    if (accepts && !accepts->call({}).logical_or(false)) continue;
    records.push_back(source->recno());
  }
  if (def.kind == 'C') return run_column_export(*source, entries, records, [&] { return fill_one_record(target); });
  for (const std::uint32_t recno : records) {
    source->go_to(recno);
    if (!fill_one_record(target)) return false;
  }
  return true;
}

}  // namespace

bool fill_export_file(const std::string& export_code, const Value& condition) {
  const std::string code = xb::trim(export_code);
  xb::table::WorkArea* target = xb::table::work_areas().find(current_slot());
  if (!target || !target->exclusive() || !load_descriptors()) {
    ui::H_MESERR("Fisier export " + code + " inaccesibil !", 0);
    return false;
  }
  // "E3" gives "03". A one-character code gives "0 ", which equals no trimmed NR, so no definition
  // is found.
  const std::string number = std::string("0") + (code.size() > 1 ? code[1] : ' ');
  xb::PrivateFrame frame;
  for (const char* name : {"SAL_NB_UPD", "SECT_NB_UPD", "SECT_DENUM", "GETN_SECT", "PER_NB_UPD", "GETN_PER"})
    frame.declare(name, Value());
  frame.declare("FISSURSA", Value("  "));
  frame.declare("CODCIMP", Value(""));
  frame.declare("DENUMIRECIMP", Value(""));
  declare_record_variables(frame);
  const int previous = xb::table::work_areas().current_number();
  target->zap();
  const int order = target->order();
  target->set_order(0);
  bool done = true;
  for (const ExportDefinition& def : export_definitions(number)) {
    if (!fill_from_source(*target, def, condition, code)) {
      done = false;
      // Leaves the loop rather than the function, so that the records written so far are committed
      // and the order and area restored.
      break;
    }
  }
  target->commit();
  target->set_order(order);
  target->go_top();
  xb::table::work_areas().select(previous);
  return done;
}

}  // namespace engine
