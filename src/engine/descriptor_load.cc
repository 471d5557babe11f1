#include "engine/descriptor_load.h"

#include <unordered_map>

#include "engine/catalog_layouts.h"
#include "engine/catalog_lookups.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/field_ids.h"
#include "engine/imports.h"
#include "engine/validation_text.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/locking.h"
#include "framework/services/table_access.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

// The small window " Incarcare descrieri " while the descriptors load, with
// "Asteptati !" on the help row, once the program's screen is up.
class DescriptorLoadNotice {
 public:
  DescriptorLoadNotice() {
    if (!services::framework_started()) return;
    window_ = ui::H_NEWMESSAGE("m", {}, {}, {}, {}, {}, {},
                               xb::Value(xb::make_array({xb::Value(""), xb::Value(" Incarcare descrieri "), xb::Value("")})));
    ui::H_CREATEWINDOW(window_);
    ui::H_MESHLP("Asteptati !");
  }
  ~DescriptorLoadNotice() {
    if (!window_.is_array()) return;
    try {
      ui::H_DESTROYWINDOW(window_);
    } catch (const xb::ErrorException&) {
    } catch (const xb::Break&) {
    }
  }
  DescriptorLoadNotice(const DescriptorLoadNotice&) = delete;
  DescriptorLoadNotice& operator=(const DescriptorLoadNotice&) = delete;

 private:
  xb::Value window_;
};

// Selects a work area for the lifetime of the object.
class DescriptorAreaSelection {
 public:
  explicit DescriptorAreaSelection(int area) : previous_(xb::table::work_areas().current_number()) {
    xb::table::work_areas().select(area);
  }
  ~DescriptorAreaSelection() { xb::table::work_areas().select(previous_); }
  DescriptorAreaSelection(const DescriptorAreaSelection&) = delete;
  DescriptorAreaSelection& operator=(const DescriptorAreaSelection&) = delete;

 private:
  int previous_;
};

// A catalog's file lock for the load; a lock the caller holds stays its own.
// While the caller holds record locks on the catalog (a row being saved) no
// file lock is taken, since giving it back would give theirs back too; the
// reads then lock each record as they go.
class DescriptorCatalogLock {
 public:
  explicit DescriptorCatalogLock(xb::table::WorkArea& catalog) : catalog_(catalog) {}
  bool take() {
    if (catalog_.file_locked() || !catalog_.locked_records().empty()) return true;
    DescriptorAreaSelection here(catalog_.number());
    taken_ = services::H_FILLOCK();
    return taken_;
  }
  void release() {
    if (taken_) catalog_.unlock();
    taken_ = false;
  }
  ~DescriptorCatalogLock() { release(); }
  DescriptorCatalogLock(const DescriptorCatalogLock&) = delete;
  DescriptorCatalogLock& operator=(const DescriptorCatalogLock&) = delete;

 private:
  xb::table::WorkArea& catalog_;
  bool taken_ = false;
};

// The catalogs' column positions, found once per load (-1 when the column
// is missing).
struct DescriptorColumns {
  int comp, denum, tip, lge, lgz, cond, rubr, fisn, fval, fini, ff, tf, fg, tg, ll, desch;
  int headings[4];
  std::vector<int> exports;  // E1COND-EJCOND
  int f_comp, f_fexp, f_tipf, f_fcalc;

  DescriptorColumns(xb::table::WorkArea& c, xb::table::WorkArea& f)
      : comp(c.field_index("COMP")),
        denum(c.field_index("DENUM")),
        tip(c.field_index("TIP")),
        lge(c.field_index("LGE")),
        lgz(c.field_index("LGZ")),
        cond(c.field_index("COND")),
        rubr(c.field_index("RUBR")),
        fisn(c.field_index("FISN")),
        fval(c.field_index("FVAL")),
        fini(c.field_index("FINI")),
        ff(c.field_index("FF")),
        tf(c.field_index("TF")),
        fg(c.field_index("FG")),
        tg(c.field_index("TG")),
        ll(c.field_index("LL")),
        desch(c.field_index("DESCH")),
        headings{c.field_index("TL1"), c.field_index("TL2"), c.field_index("TL3"), c.field_index("TL4")},
        f_comp(f.field_index("COMP")),
        f_fexp(f.field_index("FEXP")),
        f_tipf(f.field_index("TIPF")),
        f_fcalc(f.field_index("FCALC")) {
    for (const std::string& code : export_codes()) exports.push_back(c.field_index(export_condition_column(code)));
  }
};

// The data table's column positions by name (the first of a name counts,
// as in field_index), looked up once per field.
class DescriptorDataColumns {
 public:
  explicit DescriptorDataColumns(const xb::table::WorkArea& data) {
    const std::vector<xb::dbf::Field>& fields = data.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) positions_.emplace(fields[i].name, static_cast<int>(i));
  }
  // 1-based; 0 when the table has no such column.
  int position(std::string_view name) const {
    const auto it = positions_.find(name);
    return it == positions_.end() ? 0 : it->second + 1;
  }

 private:
  std::unordered_map<std::string, int, xb::NameHash, xb::NameEqual> positions_;
};

// A character column's text without its trailing blanks, taken from the
// record's bytes: the catalogs' formula columns are thousands of blanks wide.
bool descriptor_character(xb::table::WorkArea& a, int i) {
  return a.fields()[static_cast<std::size_t>(i)].type == 'C';
}

xb::Value descriptor_column(xb::table::WorkArea& a, int i) {
  if (i < 0) return xb::Value();
  if (descriptor_character(a, i)) return xb::Value(xb::rtrimmed(a.raw(i)));
  xb::Value v = a.get(i);
  if (v.is_string()) return xb::Value(xb::rtrim(v.str()));
  return v;
}

std::string descriptor_text(xb::table::WorkArea& a, int i) {
  if (i >= 0 && descriptor_character(a, i)) return std::string(xb::rtrimmed(a.raw(i)));
  return descriptor_column(a, i).str_or();
}

// One CMPF calculation row of a field, as read: its condition and formula.
struct StoredFormula {
  std::string condition;  // TIPF padded to 30
  std::string text;       // FCALC right-trimmed
};

// The calculation rows (FEXP "  ") of every field of the file, by the id
// padded to six, in CMPF key order: one walk over the file's rows.
std::unordered_map<std::string, std::vector<StoredFormula>> descriptor_stored_formulas(xb::table::WorkArea& cmpf,
                                                                                      const DescriptorColumns& col,
                                                                                      const std::string& code) {
  std::unordered_map<std::string, std::vector<StoredFormula>> out;
  cmpf.set_order(1);
  if (!catalog_lookup(Catalog::Formulas, code).found) return out;
  for (; !cmpf.eof(); cmpf.skip(1)) {
    const std::string comp = descriptor_text(cmpf, col.f_comp);
    if (comp.compare(0, code.size(), code) != 0) break;
    if (cmpf.deleted()) continue;
    if (xb::padded(descriptor_text(cmpf, col.f_fexp), 2) != "  ") continue;
    StoredFormula f;
    f.condition = xb::padded(col.f_tipf < 0 ? std::string() : cmpf.get(col.f_tipf).str_or(), 30);
    f.text = descriptor_text(cmpf, col.f_fcalc);
    out[xb::padded(comp, 6)].push_back(std::move(f));
  }
  return out;
}

// The formulas of a field: {condition, block} per stored row.
xb::Value descriptor_formulas(const std::vector<StoredFormula>* stored, bool* failed) {
  std::vector<xb::Value> pairs;
  if (stored) {
    for (const StoredFormula& f : *stored) {
      xb::Value block = text_block(translate_for_record_work(f.text), failed);
      pairs.emplace_back(xb::make_array({xb::Value(f.condition), std::move(block)}));
    }
  }
  return xb::Value(xb::make_array(std::move(pairs)));
}

struct DescriptorSources {
  xb::table::WorkArea& cmps;
  const DescriptorDataColumns& data;
  const DescriptorColumns& col;
  std::vector<std::string> leads;
  std::unordered_map<std::string, std::vector<StoredFormula>> formulas;
};

FieldDescriptor descriptor_of_row(DescriptorSources& s, bool* failed) {
  xb::table::WorkArea& c = s.cmps;
  const DescriptorColumns& col = s.col;
  FieldDescriptor d = FieldDescriptor::create();
  const std::string id = xb::padded(descriptor_text(c, col.comp), 6);
  d.set_id(id);
  const std::string type = descriptor_text(c, col.tip);
  d.set_type(type.empty() ? ' ' : type[0]);
  d.set_width(static_cast<int>(descriptor_column(c, col.lge).num_or(0)));
  d.set_decimals(static_cast<int>(descriptor_column(c, col.lgz).num_or(0)));
  d.set_condition_field(xb::padded(descriptor_text(c, col.cond), 6));
  const std::string rubric = descriptor_text(c, col.rubr);
  const std::string table = descriptor_text(c, col.fisn);
  if (!xb::trimmed(rubric).empty()) d.set_reference('D', rubric);
  else if (!xb::trimmed(table).empty()) d.set_reference('N', xb::padded(table, 4));
  else d.set_reference(' ', "");
  const ValidationSplit check = split_validation(descriptor_text(c, col.fval));
  d.set_validation(check.op.empty() ? xb::Value() : text_block(translate_for_record_work(check.expression), failed),
                   check.op);
  d.set_initial_value(text_block(descriptor_text(c, col.fini), failed));
  d.set_window_marks(descriptor_text(c, col.ff));
  d.set_column_title(descriptor_text(c, col.tf));
  d.set_screen_marks(descriptor_text(c, col.fg));
  d.set_screen_label(descriptor_text(c, col.tg));
  d.set_list_marks(descriptor_text(c, col.ll));
  for (int line = 1; line <= 4; ++line) d.set_list_heading(line, descriptor_text(c, col.headings[line - 1]));
  const auto stored = s.formulas.find(id);
  d.set_formulas(descriptor_formulas(stored == s.formulas.end() ? nullptr : &stored->second, failed));
  d.set_column(s.data.position(field_column(id)));
  xb::Value order;
  for (std::size_t n = 0; n < s.leads.size(); ++n) {
    if (!s.leads[n].empty() && s.leads[n] == id) {
      order = xb::Value(static_cast<int>(n) + 1);
      break;
    }
  }
  d.set_index_order(order);
  d.set_open(descriptor_column(c, col.desch).logical_or(false));
  d.set_description(descriptor_text(c, col.denum));
  for (std::size_t n = 0; n < col.exports.size(); ++n) {
    const int i = col.exports[n];
    if (i >= 0 && descriptor_character(c, i)) {
      d.set_export_condition(n, xb::Value(xb::padded(xb::rtrimmed(c.raw(i)), 6)));
      continue;
    }
    const xb::Value v = descriptor_column(c, i);
    d.set_export_condition(n, v.is_nil() ? v : xb::Value(xb::padded(v.str_or(), 6)));
  }
  return d;
}

std::vector<std::string> index_lead_fields_of(xb::table::WorkArea& area, const std::string& code) {
  std::vector<std::string> leads(8);
  const FileCodes codes = declared_codes();
  for (int n = 1; n <= 8 && n <= area.order_count(); ++n) {
    leads[static_cast<std::size_t>(n) - 1] = index_lead_field(area.order_key(n), code, codes);
  }
  return leads;
}

std::string descriptor_lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

}  // namespace

xb::Value text_block(std::string_view text, bool* failed) {
  const std::string t = xb::rtrim(text);
  if (xb::trimmed(t).empty()) return xb::Value();
  xb::BlockPtr b = xb::try_compile(t);
  if (!b) {
    if (failed) *failed = true;
    return xb::Value();
  }
  return xb::Value(std::move(b));
}

std::vector<std::string> index_lead_fields() {
  xb::table::WorkArea* area = xb::table::work_areas().current();
  if (!area) return std::vector<std::string>(8);
  return index_lead_fields_of(*area, current_code());
}

bool load_descriptors() {
  FileEntry entry = current_entry();
  if (!entry.valid()) return false;
  if (entry.loaded()) return true;
  const std::string code = entry.code();
  if (code.empty()) return false;
  const int slot = current_slot();
  if (slot == 0) return false;

  DescriptorLoadNotice notice;
  services::TableUse tables;
  xb::table::WorkArea* data = xb::table::work_areas().find(slot);
  if (!data) {
    if (!tables.open(xb::Value(descriptor_lower(code)), "R")) return false;
    data = xb::table::work_areas().find(slot);
    if (!data) return false;
  }
  if (!tables.open(xb::Value(xb::make_array({xb::Value(std::string(kCmpsAlias)), xb::Value(std::string(kCmpfAlias))})),
                   "R")) {
    return false;
  }
  xb::table::WorkArea* cmps = xb::table::work_areas().find(kCmpsAlias);
  xb::table::WorkArea* cmpf = xb::table::work_areas().find(kCmpfAlias);
  if (!cmps || !cmpf) return false;

  // CMPS, then CMPF: each read under its file lock, which also spares a
  // lock and an intent-file look per record read.
  DescriptorCatalogLock lock_cmps(*cmps);
  DescriptorCatalogLock lock_cmpf(*cmpf);
  if (!xb::rt().state<platform::Edition>().linux_utility && !(lock_cmps.take() && lock_cmpf.take())) return false;

  std::vector<xb::Value> list;
  std::vector<std::string> faulty;
  {
    xb::AreaGuard keep_cmps(*cmps);
    xb::AreaGuard keep_cmpf(*cmpf);
    const DescriptorColumns columns(*cmps, *cmpf);
    const DescriptorDataColumns data_columns(*data);
    DescriptorSources sources{*cmps, data_columns, columns, index_lead_fields_of(*data, code),
                              descriptor_stored_formulas(*cmpf, columns, code)};
    cmps->set_order(1);
    const bool any = catalog_lookup(Catalog::Fields, code).found;
    for (; any && !cmps->eof(); cmps->skip(1)) {
      if (descriptor_text(*cmps, columns.comp).compare(0, code.size(), code) != 0) break;
      if (cmps->deleted()) continue;
      bool failed = false;
      FieldDescriptor d = descriptor_of_row(sources, &failed);
      if (failed) faulty.push_back(xb::trim(d.id()));
      list.push_back(d.value());
    }
  }
  lock_cmpf.release();
  lock_cmps.release();
  entry.set_descriptors(xb::Value(xb::make_array(std::move(list))));
  tables.close();
  if (!faulty.empty()) {
    std::string message = "Formula eronata: ";
    for (std::size_t i = 0; i < faulty.size(); ++i) {
      if (i) message.append(", ");
      message.append(faulty[i]);
    }
    ui::H_MESWAR(message, 0);
  }
  return true;
}

bool load_descriptors_of(int n) {
  CurrentFileGuard keep;
  set_current_file(n);
  return load_descriptors();
}

}  // namespace engine
