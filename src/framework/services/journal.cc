#include "framework/services/journal.h"

#include <algorithm>
#include <map>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/date_tools.h"
#include "framework/services/end.h"
#include "framework/services/journal_file.h"
#include "framework/services/locking.h"
#include "framework/services/netuse.h"
#include "framework/services/station.h"
#include "framework/ui/drivers.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace services {

namespace {

struct Transaction {
  std::string name;  // empty: none open
  std::int64_t offset = 0;
  std::vector<std::string> warnings;
  // The appended records' identities, written after the end mark; the next
  // block goes at identities_end.
  std::vector<journal::Identity> identities;
  std::int64_t identities_end = 0;
};

Transaction& transaction() { return xb::rt().state<Transaction>(); }

int jrn_slot() {
  const int slot = slot_of("jrn");
  if (!slot) H_END(2, "Fisierul jurnal nu este definit in catalogul fisierelor");
  return slot;
}

std::string journal_file(const std::string& name) { return catalog_entry(jrn_slot())->path + name + ".JUR"; }

// Takes the mutex: the transaction's table opened exclusively as "jrn".
bool take_mutex(const std::string& name, const xb::Value& wait) {
  const int slot = jrn_slot();
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  w.select(slot);
  const bool ok = H_NETUSE(catalog_entry(slot)->path + name, "E", wait, slot_user_name(slot), "jrn");
  w.select(was);
  return ok;
}

void release_mutex() {
  const int slot = slot_of("jrn");
  if (slot && xb::table::work_areas().find(slot)) xb::table::work_areas().close(slot);
}

// Every open table to the disk: records, memos and indexes.
void commit_all() {
  for (xb::table::WorkArea* a : xb::table::work_areas().open_areas()) a->commit();
}

std::size_t field_width(const xb::dbf::Field& f) { return f.type == 'M' ? 10 : static_cast<std::size_t>(f.length); }

// The length of a before-image of the table as it is today.
std::size_t image_length(xb::table::WorkArea& a) {
  std::size_t n = 1;
  for (const xb::dbf::Field& f : a.fields()) n += field_width(f);
  return n;
}

// The before-image of the current record of an area.
std::string image_of(xb::table::WorkArea& a) {
  std::string data(1, a.deleted() ? '*' : ' ');
  for (std::size_t i = 0; i < a.fields().size(); ++i) {
    const xb::dbf::Field& f = a.fields()[i];
    switch (f.type) {
      case 'M':
        data += std::string(10, ' ');
        break;
      case 'L':
        data += a.get(static_cast<int>(i)).logical_or(false) ? "T" : "F";
        break;
      default:
        data += std::string(a.raw(static_cast<int>(i)));
        break;
    }
  }
  return data;
}

// Writes an image back into the current record: character, numeric and
// date fields byte for byte, logicals true only for "T", memos untouched.
void restore_image(xb::table::WorkArea& a, const std::string& data) {
  if (data[0] == '*' && !a.deleted()) a.remove();
  if (data[0] == ' ' && a.deleted()) a.recall();
  std::size_t at = 1;
  for (std::size_t i = 0; i < a.fields().size(); ++i) {
    const xb::dbf::Field& f = a.fields()[i];
    const std::string_view slice = std::string_view(data).substr(at, field_width(f));
    at += field_width(f);
    if (f.type == 'M') continue;
    if (f.type == 'L') {
      a.put(static_cast<int>(i), xb::Value(slice == "T"));
    } else {
      a.put_raw(static_cast<int>(i), slice);
    }
  }
}

// The watch on an area with a journalled append: before each write of the
// appended record, the hash of what it is given goes to the journal, so
// that a rollback knows the record as its own whatever moment a kill
// stopped it at.
void note_appended_image(const std::string& alias, std::uint32_t recno, std::string_view bytes) {
  Transaction& t = transaction();
  if (t.name.empty()) return;
  std::vector<journal::Identity>& ids = t.identities;
  const auto is_mark = [&](const journal::Identity& id) { return id.alias == alias && id.recno == recno && !id.image; };
  if (std::none_of(ids.begin(), ids.end(), is_mark)) return;
  const journal::Identity image{alias, recno, journal::image_hash(bytes)};
  if (std::find(ids.begin(), ids.end(), image) != ids.end()) return;
  ids.push_back(image);
  const std::string block = journal::identities_bytes(ids);
  journal::write_after_end(journal_file(t.name), t.identities_end, block);
  t.identities_end += static_cast<std::int64_t>(block.size());
}

void stop_watching_writes() {
  for (xb::table::WorkArea* a : xb::table::work_areas().open_areas()) a->watch_writes({});
}

// Whether record `r.recno`, loaded in `a`, is the one the "A" entry `r`
// appended: a journal that marked the entry holds the hash of every image
// the record was given, and another station's record of that number (our
// append never reached the table) holds none of them. A journal without
// the mark (an earlier version's) undoes whatever record has the number.
bool appended_by_entry(const journal::Record& r, const std::vector<journal::Identity>& ids, xb::table::WorkArea& a) {
  const auto is_mark = [&](const journal::Identity& id) { return id.alias == r.alias && id.recno == r.recno && !id.image; };
  if (std::none_of(ids.begin(), ids.end(), is_mark)) return true;
  const journal::Identity now{r.alias, r.recno, journal::image_hash(a.record_bytes())};
  return std::find(ids.begin(), ids.end(), now) != ids.end();
}

// Shows the tables whose record numbers reached the warning threshold.
void warn(const std::vector<std::string>& aliases) {
  xb::ArrayPtr lines = xb::make_array({xb::Value(""), xb::Value("Fisiere implicate in jurnalizare,"),
                                       xb::Value("care au depasit numarul critic de articole:")});
  for (const std::string& alias : aliases) {
    const int slot = slot_of(alias);
    lines->items.push_back(xb::Value("-" + alias + (slot ? " -" + slot_user_name(slot) : std::string())));
  }
  lines->items.push_back(xb::Value(""));
  lines->items.push_back(xb::Value("Luati legatura cu administratorul de sistem !"));
  const xb::Value items(xb::make_array({xb::Value(lines), xb::Value(xb::make_array({xb::Value(" Continuare ")}))}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, xb::Value("Atentie !"), xb::Value("WARNING"), items,
                                       xb::Value(xb::make_array({xb::Value(1)})));
  ui::H_POPUPWINDOW(w);
}

// The tables a rollback writes: those not open yet are opened shared with
// their indexes, without the check that the newest records are indexed (an
// append a kill cut off between its count and its keys is what the rollback
// settles), and closed again at the end, which releases their locks.
class RollbackTables {
 public:
  RollbackTables() = default;
  RollbackTables(const RollbackTables&) = delete;
  RollbackTables& operator=(const RollbackTables&) = delete;
  ~RollbackTables() {
    for (int area : opened_) {
      try {
        xb::table::work_areas().close(area);
      } catch (...) {
      }
    }
  }
  bool open(const std::string& alias) {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int slot = slot_of(alias);
    w.select(slot);
    if (w.find(slot)) return true;
    if (!H_NETUSE(catalog_entry(slot)->name, "S", xb::Value(), slot_user_name(slot), alias)) return false;
    opened_.push_back(slot);
    for (const std::string& index : slot_indexes(slot)) {
      if (!index.empty() && !w.find(slot)->add_index(index, nullptr, true)) return false;
    }
    return true;
  }
  void close() {
    for (int area : opened_) xb::table::work_areas().close(area);
    opened_.clear();
  }

 private:
  std::vector<int> opened_;
};

// Opens and file-locks the tables of the journal, oldest first, and checks
// every image against its table's record width. Damaged or NotLocked stop
// before anything is written.
Rollback open_tables(const std::vector<journal::Record>& records, RollbackTables& tables) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  std::vector<std::string> opened;
  for (const journal::Record& r : records) {
    if (std::find(opened.begin(), opened.end(), r.alias) == opened.end()) {
      if (!slot_of(r.alias)) return Rollback::Damaged;
      opened.push_back(r.alias);
      if (!tables.open(r.alias) || !H_FILLOCK()) return Rollback::NotLocked;
    }
    xb::table::WorkArea* a = w.find(slot_of(r.alias));
    if (r.op == 'E' && r.data.size() != image_length(*a)) return Rollback::Damaged;
  }
  return Rollback::Restored;
}

// The backward pass: newest first, so a record changed twice ends with its
// oldest image. Positioning goes by record number (natural order); then
// each table's indexes are settled for the records written back.
void restore(const std::vector<journal::Record>& records, const std::vector<journal::Identity>& identities) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  struct Touched {
    int order;
    std::uint32_t recno;
    std::vector<std::uint32_t> records;
  };
  std::map<xb::table::WorkArea*, Touched> touched;
  for (const journal::Record& r : records) {
    xb::table::WorkArea* a = w.find(slot_of(r.alias));
    auto [it, fresh] = touched.try_emplace(a, Touched{a->order(), a->recno(), {}});
    if (fresh) a->set_order(0);
    it->second.records.push_back(r.recno);
  }
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    xb::table::WorkArea* a = w.find(slot_of(it->alias));
    if (it->recno > a->lastrec()) continue;
    a->go_to(it->recno);
    if (it->op == 'A') {
      if (!a->deleted() && appended_by_entry(*it, identities, *a)) a->remove();
    } else if (it->op == 'D') {
      if (a->deleted()) a->recall();
    } else {
      restore_image(*a, it->data);
    }
  }
  for (auto& [a, t] : touched) {
    a->settle_keys(t.records);
    a->set_order(t.order);
    a->go_to(t.recno);
  }
  commit_all();
}

}  // namespace

bool transaction_open() { return !transaction().name.empty(); }

std::optional<bool> H_BEGTRANSACTION(const std::string& name) {
  jrn_slot();
  if (transaction_open()) return false;
  if (!take_mutex(name, xb::Value())) return std::nullopt;
  const std::string file = journal_file(name);
  if (xb::rt().fs().exists(file)) {
    release_mutex();
    return false;
  }
  xb::Clock& clock = xb::rt().clock();
  journal::create_whole(file, journal::header_bytes(H_STATID(), xb::rt().vars.get("H_APPLCODE").str_or(),
                                                    H_DTOC(clock.today(), "zz/ll/aa"),
                                                    xb::time_text(clock.seconds()).substr(0, 5)) +
                                  journal::end_mark());
  Transaction& t = transaction();
  t.name = name;
  t.offset = static_cast<std::int64_t>(journal::kHeader);
  t.warnings.clear();
  return true;
}

void H_WRITETRANSACTION(const std::string& alias, std::uint32_t recno, const std::string& op) {
  Transaction& t = transaction();
  if (t.name.empty()) H_END(2, "Incercare de jurnalizare in afara unei tranzactii !");
  if (op != "E" && op != "A" && op != "D") H_END(2, "Operatie eronata la jurnalizare articole");
  if (recno >= journal::kMaxRecno) H_END(1, "depasire numar maxim de articole admise in " + alias);
  journal::Record r{alias, recno, op[0], {}};
  if (op == "E") {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int area = w.number_of(alias);
    xb::table::WorkArea* a = area ? w.find(area) : nullptr;
    if (!a) H_END(2, "Operatie eronata la jurnalizare articole");
    const std::uint32_t was = a->recno();
    a->go_to(recno);
    r.data = image_of(*a);
    a->go_to(was);
  }
  xb::table::WorkArea* appending = nullptr;
  if (op == "A") {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int area = w.number_of(alias);
    appending = area ? w.find(area) : nullptr;
    if (appending) t.identities.push_back({alias, recno, std::nullopt});
  }
  const std::string block = journal::identities_bytes(t.identities);
  t.offset = journal::append_record(journal_file(t.name), t.offset, r, block);
  t.identities_end = t.offset + static_cast<std::int64_t>(journal::kHead + block.size());
  if (appending) {
    appending->watch_writes([alias](xb::table::WorkArea&, std::uint32_t n, std::string_view bytes) {
      note_appended_image(alias, n, bytes);
    });
  }
  const double threshold = xb::rt().vars.get("H_JURCRRECNB").num_or(1000000);
  if (recno >= threshold && std::find(t.warnings.begin(), t.warnings.end(), alias) == t.warnings.end()) {
    t.warnings.push_back(alias);
  }
}

void journal_exclusive_appends(const std::string& alias, std::uint32_t first, std::uint32_t count) {
  Transaction& t = transaction();
  if (t.name.empty()) H_END(2, "Incercare de jurnalizare in afara unei tranzactii !");
  if (count == 0) return;
  const std::uint32_t last = first + count - 1;
  if (last >= journal::kMaxRecno) H_END(1, "depasire numar maxim de articole admise in " + alias);
  std::vector<journal::Record> records;
  records.reserve(count);
  for (std::uint32_t n = first; n <= last; ++n) records.push_back({alias, n, 'A', {}});
  // No identities: with the table held exclusively, whatever record has one
  // of these numbers at a rollback is one this transaction appended.
  const std::string block = journal::identities_bytes(t.identities);
  t.offset = journal::append_records(journal_file(t.name), t.offset, records, block);
  t.identities_end = t.offset + static_cast<std::int64_t>(journal::kHead + block.size());
  const double threshold = xb::rt().vars.get("H_JURCRRECNB").num_or(1000000);
  if (last >= threshold && std::find(t.warnings.begin(), t.warnings.end(), alias) == t.warnings.end()) {
    t.warnings.push_back(alias);
  }
}

void H_ENDTRANSACTION() {
  Transaction& t = transaction();
  if (t.name.empty()) H_END(2, "Incercare de a termina o tranzactie neinceputa");
  commit_all();
  stop_watching_writes();
  const std::string file = journal_file(t.name);
  if (!journal::erase(file)) H_END(2, "Fisierul jurnal " + file + " nu poate fi sters !");
  const std::vector<std::string> warnings = t.warnings;
  t = Transaction{};
  release_mutex();
  if (!warnings.empty()) warn(warnings);
}

Rollback roll_back(const std::string& name_in) {
  Transaction& t = transaction();
  const bool open = !t.name.empty();
  const std::string name = open ? t.name : name_in;
  if (!open && !take_mutex(name, xb::Value())) return Rollback::Busy;
  const std::string file = journal_file(name);
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  stop_watching_writes();
  if (!xb::rt().fs().exists(file)) {
    t = Transaction{};
    release_mutex();
    return Rollback::Restored;
  }
  xb::Screen& s = xb::screen();
  const xb::ScreenImage bottom = s.save(s.max_row(), 0, s.max_row(), s.max_col());
  ui::H_MESHLP("Asteptati !");
  const std::optional<std::string> bytes = journal::read_all(file);
  const std::optional<journal::Contents> contents = bytes ? journal::parse(*bytes) : std::nullopt;
  Rollback result = contents ? Rollback::Restored : Rollback::Damaged;
  if (contents) {
    RollbackTables tables;
    result = open_tables(contents->records, tables);
    if (result == Rollback::Restored) restore(contents->records, contents->identities);
    tables.close();
  }
  if (result == Rollback::Restored) {
    if (!journal::erase(file)) H_END(2, "Fisierul jurnal " + file + " nu poate fi sters !");
    t = Transaction{};
  }
  if (result == Rollback::Restored || !open) release_mutex();
  w.select(entry_area);
  s.restore(s.max_row(), 0, bottom);
  return result;
}

std::optional<bool> H_ROLLBACKTRANSACTION(const std::string& name) {
  switch (roll_back(name)) {
    case Rollback::Restored: return true;
    case Rollback::NotLocked: return false;
    case Rollback::Busy: return std::nullopt;
    case Rollback::Damaged: break;
  }
  H_END(2, "Fisier jurnal distrus");
}

std::optional<bool> H_EXISTTRANSACTION(const std::string& name, xb::Value* header) {
  const bool own = transaction().name == name;
  if (!own && !take_mutex(name, xb::Value(0))) return std::nullopt;
  const std::string file = journal_file(name);
  const bool exists = xb::rt().fs().exists(file);
  if (exists && header) {
    const std::optional<std::string> bytes = journal::read_all(file, journal::kHeader);
    if (bytes && bytes->size() == journal::kHeader) {
      *header = xb::Value(xb::make_array({xb::Value(trim(bytes->substr(0, 15))), xb::Value(bytes->substr(15, 1)),
                                          xb::Value(H_CTOD(bytes->substr(16, 8), "zz/ll/aa")),
                                          xb::Value(bytes->substr(24, 5))}));
    }
  }
  if (!own) release_mutex();
  return exists;
}

void register_journal_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  auto answer = [](std::optional<bool> v) { return v ? Value(*v) : Value(); };
  r.add("H_BEGTRANSACTION", [=](Args& a) -> Value { return answer(H_BEGTRANSACTION(a.str(0))); });
  r.add("H_WRITETRANSACTION", [](Args& a) -> Value {
    H_WRITETRANSACTION(a.str(0), static_cast<std::uint32_t>(a.integer(1, 0)), a.str(2));
    return Value();
  });
  r.add("H_ENDTRANSACTION", [](Args&) -> Value {
    H_ENDTRANSACTION();
    return Value();
  });
  r.add("H_ROLLBACKTRANSACTION", [=](Args& a) -> Value { return answer(H_ROLLBACKTRANSACTION(a.str(0))); });
  r.add("H_EXISTTRANSACTION", [=](Args& a) -> Value {
    Value header;
    const std::optional<bool> pending = H_EXISTTRANSACTION(a.str(0), &header);
    if (!header.is_nil()) a.set(1, header);
    return answer(pending);
  });
}

}  // namespace services
