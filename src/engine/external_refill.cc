#include "engine/external_refill.h"

#include <filesystem>
#include <optional>

#include "engine/descriptor_load.h"
#include "engine/calculation.h"
#include "engine/calculation_plan.h"
#include "engine/engine_files.h"
#include "engine/external_tables.h"
#include "engine/record_fields.h"
#include "engine/piece_pairs.h"
#include "engine/record_variables.h"
#include "framework/ui/messages.h"
#include "engine/text_pieces.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/table_access.h"
#include "xbase/blanks.h"
#include "xbase/io/text_line_reader.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_append.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Value;

struct RefillTexts {
  const char* condition;
  const char* pairs;
};

constexpr RefillTexts kTableTexts{"parametru conditie din ext_fis_adaugare() !",
                                  "lista de parametri incorecta pentru functia ext_fis_adaugare !"};
constexpr RefillTexts kTextTexts{"parametru conditie din ext_fisT_adaugare() !",
                                 "lista de parametri incorecta pentru functia ext_fisT_adaugare !"};

// Where the next record of the engine file comes from: the next deleted
// record in physical order, else a new one (once past the last, every
// later record is new: batched appends count theirs a batch at a time).
class RefillTarget {
 public:
  explicit RefillTarget(xb::table::WorkArea& area) : area_(area) {}
  bool next() {
    if (appending_) return area_.append(false);
    const std::uint32_t last = area_.lastrec();
    for (; scan_ <= last; ++scan_) {
      area_.go_to(scan_);
      if (area_.deleted()) {
        area_.recall();
        ++scan_;
        return true;
      }
    }
    appending_ = true;
    return area_.append(false);
  }

 private:
  xb::table::WorkArea& area_;
  std::uint32_t scan_ = 1;
  bool appending_ = false;
};

// The variables each row starts from, their cells found once per run: every
// record variable at its field's empty value and SAL_NB_UPD at 0, as
// init_fields() sets them (then the fields' initial values), and the cells
// the pairs assign. A name not declared yet is declared here as the first
// row's assignment would declare it (in the run's frame).
class RefillCells {
 public:
  explicit RefillCells(const std::vector<ExternalPair>& pairs) {
    for (const FieldDescriptor& d : current_fields()) {
      Value empty = empty_field_value(d);
      empties_.emplace_back(cell(xb::trim(d.id()), empty), std::move(empty));
    }
    counter_ = cell("SAL_NB_UPD", Value(0));
    if (const std::shared_ptr<const CalculationPlan> plan = calculation_plan())
      for (const PlannedField& f : plan->fields) initial_ = initial_ || (f.open && f.initial.is_block());
    for (const ExternalPair& p : pairs) targets_.push_back(p.target.empty() ? nullptr : xb::rt().vars.find(p.target));
  }
  void start_row() {
    for (const auto& [c, empty] : empties_) *c = empty;
    *counter_ = Value(0);
    if (initial_) initial_values();
  }
  void assign(std::size_t i, const ExternalPair& p, Value v) {
    if (targets_[i]) {
      *targets_[i] = std::move(v);
    } else if (!p.target.empty()) {
      xb::rt().vars.assign(p.target, std::move(v));
    }
  }
  // A piece pair's value, into its variable's own storage.
  void take(std::size_t i, const ExternalPair& p, const PiecePair& piece, TextLineCursor& cursor) {
    if (targets_[i]) {
      take_piece(piece, cursor, *targets_[i]);
      return;
    }
    Value v;
    take_piece(piece, cursor, v);
    assign(i, p, std::move(v));
  }

 private:
  static std::shared_ptr<Value> cell(const std::string& name, const Value& initial) {
    xb::VariableStore& vars = xb::rt().vars;
    if (auto c = vars.find(name)) return c;
    vars.assign(name, initial);
    return vars.find(name);
  }
  std::vector<std::pair<std::shared_ptr<Value>, Value>> empties_;
  std::shared_ptr<Value> counter_;
  std::vector<std::shared_ptr<Value>> targets_;
  bool initial_ = false;  // some field has an initial value
};

void refill_empty(xb::table::WorkArea& area) {
  if (area.exclusive()) {
    area.zap();
    return;
  }
  for (area.go_top(); !area.eof(); area.skip(1)) area.remove();
  area.flush();
}

bool refill_always(const Value& text) {
  if (!text.is_string()) return false;
  const std::string t = xb::trim(text.str());
  return t == ".T." || t == ".t.";
}

// The condition, with the constant '.T.' (every row) known once per run.
class RefillCondition {
 public:
  RefillCondition(const Value& text, const xb::BlockPtr& block)
      : block_(block), always_(refill_always(text)) {}
  bool holds() const {
    if (always_) return true;
    const Value v = block_->call({});
    return v.is_logical() && v.logical();
  }

 private:
  xb::BlockPtr block_;
  bool always_;
};

// The source text of each pair, in the order external_pairs() reads them.
std::vector<std::string> refill_pair_texts(const RefillRequest& r) {
  std::vector<std::string> out;
  const auto text = [](const Value& v) { return v.is_string() ? xb::trim(v.str()) : std::string(); };
  if (r.targets.is_array()) {
    for (const Value& item : r.targets.arr().items)
      out.push_back(item.is_array() && item.arr().size() >= 2 ? text(item.arr().items[1]) : std::string());
  } else {
    out.push_back(text(r.source));
  }
  return out;
}

// The pairs of a run; in a text import, those that only take a piece of
// the line are taken without their formulas.
struct RefillPairs {
  std::vector<ExternalPair> pairs;
  std::vector<std::optional<PiecePair>> pieces;  // empty outside a text import
  TextLineCursor* cursor = nullptr;
};

// Fills the engine file from the rows `each_row` walks: it calls its
// callback once per source row with the source's area selected (or none).
template <class Rows>
bool refill_run(xb::table::WorkArea& area, const RefillRequest& r, const RefillCondition& condition,
                const RefillPairs& run, xb::table::WorkArea* source, Rows&& each_row) {
  const std::vector<ExternalPair>& pairs = run.pairs;
  const int order = area.order();
  area.set_order(0);
  if (r.empty_first) refill_empty(area);
  RefillTarget target(area);
  // New records go in batches, their index keys added a batch at a time,
  // where the file is held whole (exclusive use or its file lock).
  std::optional<xb::table::BulkAppend> bulk;
  if (!area.readonly() && (area.exclusive() || area.file_locked())) bulk.emplace(area);
  RecordColumns columns = record_columns(area);  // found once for the whole run
  RefillCells cells(pairs);
  bool all = true;
  std::vector<std::string> too_wide;  // said once, at the end
  xb::table::WorkAreas& areas = xb::table::work_areas();
  each_row([&]() {
    if (source) areas.select(source->number());
    if (!condition.holds()) return true;
    areas.select(area.number());
    if (!target.next()) {
      all = false;
      return false;
    }
    cells.start_row();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (source) areas.select(source->number());
      if (i < run.pieces.size() && run.pieces[i]) cells.take(i, pairs[i], *run.pieces[i], *run.cursor);
      else cells.assign(i, pairs[i], pairs[i].source->call({}));
    }
    areas.select(area.number());
    write_record_variables_of_run(area, columns, RecordWrite{true, &too_wide});
    return true;
  });
  if (bulk) bulk->finish();
  area.flush();
  if (const std::string said = too_wide_message(too_wide); !said.empty()) ui::H_MESERR(said, 0);
  area.set_order(order);
  return all;
}

xb::table::WorkArea* refill_engine_area() {
  if (!load_descriptors()) return nullptr;
  return xb::table::work_areas().find(current_slot());
}

}  // namespace

bool refill_from_table(const RefillRequest& r) {
  const RefillCondition condition(r.condition, external_condition(r.condition, kTableTexts.condition));
  RefillPairs run{external_pairs(r.targets, r.source, kTableTexts.pairs), {}, nullptr};
  const int slot = services::slot_of(r.alias);
  if (slot <= 0) services::H_END(1, "fisier inexistent " + r.alias);
  xb::table::WorkArea* area = refill_engine_area();
  if (!area) return false;
  xb::PrivateFrame frame;
  declare_record_variables(frame);
  // The source first: a table that cannot be opened leaves the file as it is.
  services::TableUse source_tables;
  xb::table::WorkArea* source = xb::table::work_areas().find(slot);
  std::optional<xb::AreaGuard> keep_source;
  if (source) keep_source.emplace(*source);
  else if (source_tables.open(Value(r.alias), "")) source = xb::table::work_areas().find(slot);
  if (!source) return false;
  const bool done = refill_run(*area, r, condition, run, source, [&](auto&& row) {
    for (source->go_top(); !source->eof(); source->skip(1))
      if (!row()) break;
  });
  xb::table::work_areas().select(area->number());
  area->go_top();
  return done;
}

bool refill_from_text(const RefillRequest& r) {
  const RefillCondition condition(r.condition, external_condition(r.condition, kTextTexts.condition));
  RefillPairs run{external_pairs(r.targets, r.source, kTextTexts.pairs), {}, nullptr};
  std::string path = external_file_name(r.alias);
  if (path.empty()) services::H_END(1, "fisier inexistent " + r.alias);
  if (std::filesystem::path(path).extension().empty()) path += ".TXT";
  xb::table::WorkArea* area = refill_engine_area();
  if (!area) return false;
  // Opened before anything is emptied: a file that cannot be read leaves
  // the engine file as it is. Its lines are read as they are taken.
  xb::io::TextLineReader lines(path);
  if (!lines.is_open()) return false;
  const bool had_lock = area->exclusive() || area->file_locked();
  if (!had_lock && !area->lock_file()) return false;
  struct RefillUnlock {
    xb::table::WorkArea& a;
    bool own;
    ~RefillUnlock() {
      if (own) a.unlock();
    }
  } unlock{*area, !had_lock};
  xb::PrivateFrame frame;
  declare_record_variables(frame);
  TextLineCursor cursor;
  ActiveTextLine active(cursor);
  run.cursor = &cursor;
  for (const std::string& source : refill_pair_texts(r)) run.pieces.push_back(piece_pair(source));
  return refill_run(*area, r, condition, run, nullptr, [&](auto&& row) {
    std::string_view line;
    while (lines.next(line)) {
      cursor.start(line);
      if (!row()) break;
    }
  }) && !lines.failed();
}

void register_refill_functions(xb::Registry& r) {
  const auto request = [](xb::Args& a) {
    RefillRequest q;
    q.alias = xb::trim(a.str(0));
    q.condition = a[1];
    q.targets = a[2];
    q.source = a[3];
    q.empty_first = a[4].is_logical() ? a[4].logical() : true;
    return q;
  };
  r.add("EXT_FIS_ADAUGARE", [request](xb::Args& a) { return Value(refill_from_table(request(a))); });
  r.add("EXT_FIST_ADAUGARE", [request](xb::Args& a) { return Value(refill_from_text(request(a))); });
}

}  // namespace engine
