#include "engine/descriptor_load.h"

#include <cstring>
#include <forward_list>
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

// A catalog column as the load reads it: a character column straight from
// the record's bytes at its offset, any other through the table's decoding;
// index -1 when the catalog lacks it.
struct CatalogColumn {
  int index = -1;
  bool character = false;
  std::size_t offset = 0;
  std::size_t length = 0;
};

CatalogColumn catalog_column(const xb::table::WorkArea& a, std::string_view name) {
  CatalogColumn c;
  c.index = a.field_index(name);
  if (c.index < 0) return c;
  const xb::dbf::Field& f = a.fields()[static_cast<std::size_t>(c.index)];
  c.character = f.type == 'C';
  c.offset = static_cast<std::size_t>(f.offset);
  c.length = static_cast<std::size_t>(f.length);
  return c;
}

// The catalogs' columns, found once per load.
struct DescriptorColumns {
  CatalogColumn comp, denum, tip, lge, lgz, cond, rubr, fisn, fval, fini, ff, tf, fg, tg, ll, desch;
  CatalogColumn headings[4];
  std::vector<CatalogColumn> exports;  // E1COND-EJCOND
  CatalogColumn f_comp, f_fexp, f_tipf, f_fcalc;

  DescriptorColumns(xb::table::WorkArea& c, xb::table::WorkArea& f)
      : comp(catalog_column(c, "COMP")),
        denum(catalog_column(c, "DENUM")),
        tip(catalog_column(c, "TIP")),
        lge(catalog_column(c, "LGE")),
        lgz(catalog_column(c, "LGZ")),
        cond(catalog_column(c, "COND")),
        rubr(catalog_column(c, "RUBR")),
        fisn(catalog_column(c, "FISN")),
        fval(catalog_column(c, "FVAL")),
        fini(catalog_column(c, "FINI")),
        ff(catalog_column(c, "FF")),
        tf(catalog_column(c, "TF")),
        fg(catalog_column(c, "FG")),
        tg(catalog_column(c, "TG")),
        ll(catalog_column(c, "LL")),
        desch(catalog_column(c, "DESCH")),
        headings{catalog_column(c, "TL1"), catalog_column(c, "TL2"), catalog_column(c, "TL3"),
                 catalog_column(c, "TL4")},
        f_comp(catalog_column(f, "COMP")),
        f_fexp(catalog_column(f, "FEXP")),
        f_tipf(catalog_column(f, "TIPF")),
        f_fcalc(catalog_column(f, "FCALC")) {
    for (const std::string& code : export_codes()) exports.push_back(catalog_column(c, export_condition_column(code)));
    // The export columns CMPS has, when they are character columns side by
    // side in the record (as the catalog lays them out): one run of bytes.
    for (const CatalogColumn& e : exports) {
      if (e.index < 0) continue;
      if (!e.character || (exports_length > 0 && e.offset != exports_offset + exports_length)) {
        exports_length = 0;
        break;
      }
      if (exports_length == 0) exports_offset = e.offset;
      exports_length += e.length;
    }
  }
  std::size_t exports_offset = 0;
  std::size_t exports_length = 0;  // 0: no such run
};

// The data table's column positions by name (the first of a name counts,
// as in field_index), looked up once per field. The names are the table's
// own, which outlive the load.
class DescriptorDataColumns {
 public:
  explicit DescriptorDataColumns(const xb::table::WorkArea& data) {
    const std::vector<xb::dbf::Field>& fields = data.fields();
    positions_.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) positions_.emplace(fields[i].name, static_cast<int>(i));
  }
  // 1-based; 0 when the table has no such column.
  int position(std::string_view name) const {
    const auto it = positions_.find(name);
    return it == positions_.end() ? 0 : it->second + 1;
  }

 private:
  std::unordered_map<std::string_view, int, xb::NameHash, xb::NameEqual> positions_;
};

// A block of blanks to compare column bytes with.
constexpr std::size_t kBlankBlock = 256;
const char* descriptor_blanks() {
  static const std::string blanks(kBlankBlock, ' ');
  return blanks.data();
}

// Whether the bytes are all blanks.
bool all_blank(std::string_view s, const char* blanks) {
  while (s.size() > kBlankBlock) {
    if (std::memcmp(s.data() + s.size() - kBlankBlock, blanks, kBlankBlock) != 0) return false;
    s.remove_suffix(kBlankBlock);
  }
  return std::memcmp(s.data(), blanks, s.size()) == 0;
}

// The text without its trailing blanks. Most catalog columns are empty, and
// the formula columns are thousands of blanks wide: whole blocks of blanks
// are stepped over first.
std::string_view wide_rtrimmed(std::string_view s, const char* blanks) {
  while (s.size() >= kBlankBlock && std::memcmp(s.data() + s.size() - kBlankBlock, blanks, kBlankBlock) == 0) {
    s.remove_suffix(kBlankBlock);
  }
  if (s.size() <= kBlankBlock && std::memcmp(s.data(), blanks, s.size()) == 0) return s.substr(0, 0);
  return xb::rtrimmed(s);
}

// The current row of a catalog, read column by column from its record bytes.
class CatalogRowReader {
 public:
  explicit CatalogRowReader(xb::table::WorkArea& a)
      : area_(a), bytes_(a.record_bytes()), blanks_(descriptor_blanks()) {}

  // The column's text without trailing blanks; "" when the catalog lacks the
  // column or it holds no text.
  std::string_view text(const CatalogColumn& c) {
    if (c.index < 0) return {};
    if (c.character) return wide_rtrimmed(bytes(c), blanks_);
    const xb::Value v = area_.get(c.index);
    if (!v.is_string()) return {};
    return kept_.emplace_front(xb::rtrim(v.str()));
  }
  // The column's value, texts without trailing blanks; NIL when missing.
  xb::Value value(const CatalogColumn& c) {
    if (c.index < 0) return xb::Value();
    if (c.character) return xb::Value(wide_rtrimmed(bytes(c), blanks_));
    xb::Value v = area_.get(c.index);
    if (v.is_string()) return xb::Value(xb::rtrim(v.str()));
    return v;
  }
  // The column's bytes as stored, for character columns; its value's text
  // (not trimmed) for others; "" when missing.
  std::string stored(const CatalogColumn& c) {
    if (c.index < 0) return {};
    if (c.character) return std::string(bytes(c));
    return area_.get(c.index).str_or();
  }
  // Whether a character column's first n bytes are all blanks.
  bool blank_start(const CatalogColumn& c, std::size_t n) const {
    return all_blank(bytes(c).substr(0, n), blanks_);
  }
  // Whether the record's bytes from `offset` on, `length` of them, are all
  // blanks.
  bool blank_run(std::size_t offset, std::size_t length) const {
    return all_blank(bytes_.substr(offset, length), blanks_);
  }

 private:
  std::string_view bytes(const CatalogColumn& c) const { return bytes_.substr(c.offset, c.length); }

  xb::table::WorkArea& area_;
  std::string_view bytes_;
  const char* blanks_;
  std::forward_list<std::string> kept_;  // texts of other columns, alive with the reader
};

// An id column's text padded (or cut) to six.
std::string descriptor_id(CatalogRowReader& row, const CatalogColumn& c) { return xb::padded(row.text(c), 6); }

// The same appended to a descriptor's slots; a blank id (most condition
// fields) is a copy of `blank`, six blanks.
void push_descriptor_id(std::vector<xb::Value>& d, CatalogRowReader& row, const CatalogColumn& c,
                        const xb::Value& blank) {
  if (c.character && row.blank_start(c, 6)) {
    d.push_back(blank);
  } else {
    d.emplace_back(descriptor_id(row, c));
  }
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
    CatalogRowReader row(cmpf);
    const std::string_view comp = row.text(col.f_comp);
    if (comp.compare(0, code.size(), code) != 0) break;
    if (cmpf.deleted()) continue;
    // The first two characters of FEXP blank (or absent): a calculation row.
    if (row.text(col.f_fexp).substr(0, 2).find_first_not_of(' ') != std::string_view::npos) continue;
    StoredFormula f;
    f.condition = xb::padded(row.stored(col.f_tipf), 30);
    f.text = std::string(row.text(col.f_fcalc));
    out[xb::padded(comp, 6)].push_back(std::move(f));
  }
  return out;
}

// The stored texts of the load translated for record work: the declared
// codes and the current file's code taken once, the current file's own ids
// kept as they are without asking for an import.
class RecordWorkTranslation {
 public:
  RecordWorkTranslation() : codes_(declared_codes()), current_(current_code()) {}
  std::string operator()(std::string_view text) const {
    return translate_ids(text, codes_, [this](std::string_view id) {
      return id.substr(0, 2) == current_ ? std::string(id) : import_call(id);
    });
  }

 private:
  FileCodes codes_;
  std::string current_;
};

// The formulas of a field: {condition, block} per stored row.
xb::Value descriptor_formulas(const std::vector<StoredFormula>* stored, const RecordWorkTranslation& translate,
                              bool* failed) {
  std::vector<xb::Value> pairs;
  if (stored) {
    pairs.reserve(stored->size());
    for (const StoredFormula& f : *stored) {
      std::vector<xb::Value> pair;
      pair.reserve(2);
      pair.emplace_back(f.condition);
      pair.push_back(text_block(translate(f.text), failed));
      pairs.emplace_back(xb::make_array(std::move(pair)));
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
  RecordWorkTranslation translate;
  xb::Value blank_id = xb::Value(std::string(6, ' '));
};

// The descriptor of the current CMPS row: its 43 slots in order (see
// field_descriptor.h), built in one array.
xb::Value descriptor_of_row(DescriptorSources& s, bool* failed) {
  CatalogRowReader row(s.cmps);
  const DescriptorColumns& col = s.col;
  std::vector<xb::Value> d;
  d.reserve(FieldDescriptor::kSlots);
  const std::string id = descriptor_id(row, col.comp);
  d.emplace_back(id);                                                                         // 1
  const std::string_view type = row.text(col.tip);
  d.emplace_back(std::string(1, type.empty() ? ' ' : type[0]));                               // 2
  d.emplace_back(static_cast<int>(row.value(col.lge).num_or(0)));                             // 3
  d.emplace_back(static_cast<int>(row.value(col.lgz).num_or(0)));                             // 4
  push_descriptor_id(d, row, col.cond, s.blank_id);                                           // 5
  const std::string_view rubric = row.text(col.rubr);
  const std::string_view table = row.text(col.fisn);
  if (!xb::trimmed(rubric).empty()) {                                                         // 6, 7
    d.emplace_back(std::string(1, 'D'));
    d.emplace_back(rubric);
  } else if (!xb::trimmed(table).empty()) {
    d.emplace_back(std::string(1, 'N'));
    d.emplace_back(xb::padded(table, 4));
  } else {
    d.emplace_back(std::string(1, ' '));
    d.emplace_back(std::string());
  }
  const ValidationSplit check = split_validation(row.text(col.fval));
  d.emplace_back(check.op.empty() ? xb::Value() : text_block(s.translate(check.expression), failed));  // 8
  d.emplace_back(check.op);                                                                   // 9
  d.emplace_back(text_block(row.text(col.fini), failed));                                     // 10
  d.emplace_back(row.text(col.ff));                                                           // 11
  d.emplace_back(row.text(col.tf));                                                           // 12
  d.emplace_back(row.text(col.fg));                                                           // 13
  d.emplace_back(row.text(col.tg));                                                           // 14
  d.emplace_back(row.text(col.ll));                                                           // 15
  for (const CatalogColumn& heading : col.headings) d.emplace_back(row.text(heading));        // 16-19
  const auto stored = s.formulas.find(id);
  d.push_back(descriptor_formulas(stored == s.formulas.end() ? nullptr : &stored->second, s.translate, failed));  // 20
  d.emplace_back(s.data.position(field_column(id)));                                          // 21
  xb::Value order;
  for (std::size_t n = 0; n < s.leads.size(); ++n) {
    if (!s.leads[n].empty() && s.leads[n] == id) {
      order = xb::Value(static_cast<int>(n) + 1);
      break;
    }
  }
  d.push_back(std::move(order));                                                              // 22
  d.emplace_back(row.value(col.desch).logical_or(false));                                     // 23
  d.emplace_back(row.text(col.denum));                                                        // 24
  // 25-43; usually all blank, told by one look at their run of bytes.
  const bool exports_blank = col.exports_length > 0 && row.blank_run(col.exports_offset, col.exports_length);
  for (const CatalogColumn& e : col.exports) {
    if (e.index < 0) {
      d.emplace_back();
    } else if (exports_blank) {
      d.push_back(s.blank_id);
    } else if (e.character) {
      push_descriptor_id(d, row, e, s.blank_id);
    } else {
      const xb::Value v = row.value(e);
      d.push_back(v.is_nil() ? v : xb::Value(xb::padded(v.str_or(), 6)));
    }
  }
  return xb::Value(xb::make_array(std::move(d)));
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
  const std::string_view t = xb::rtrimmed(text);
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
                              descriptor_stored_formulas(*cmpf, columns, code), RecordWorkTranslation()};
    cmps->set_order(1);
    const bool any = catalog_lookup(Catalog::Fields, code).found;
    for (; any && !cmps->eof(); cmps->skip(1)) {
      if (CatalogRowReader(*cmps).text(columns.comp).compare(0, code.size(), code) != 0) break;
      if (cmps->deleted()) continue;
      bool failed = false;
      list.push_back(descriptor_of_row(sources, &failed));
      if (failed) faulty.push_back(xb::trim(FieldDescriptor(list.back()).id()));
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
