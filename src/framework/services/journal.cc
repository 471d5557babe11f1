#include "framework/services/journal.h"

#include <algorithm>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/date_tools.h"
#include "framework/services/end.h"
#include "framework/services/locking.h"
#include "framework/services/netuse.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/services/text_channels.h"
#include "framework/ui/drivers.h"
#include "framework/ui/messages.h"
#include "framework/ui/options.h"
#include "xbase/io/handles.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace services {

namespace {

constexpr std::size_t kHeader = 29;
constexpr std::size_t kHead = 18;
constexpr std::uint32_t kMaxRecno = 10000000;
const std::string kMark(kHead, '#');

struct Transaction {
  std::string name;  // empty: none open
  std::int64_t offset = 0;
  std::vector<std::string> warnings;
};

Transaction& transaction() { return xb::rt().state<Transaction>(); }

std::string right(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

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

// One write: open, seek, write, close, each checked.
void write_at(const std::string& file, std::int64_t offset, const std::string& bytes) {
  const int h = xb::io::file_open(file, xb::io::kOpenReadWrite | xb::io::kShareDenyNone);
  H_FILEERR(file);
  xb::io::file_seek(h, offset, 0);
  H_FILEERR(file);
  xb::io::file_write(h, bytes);
  H_FILEERR(file);
  xb::io::file_close(h);
  H_FILEERR(file);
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

// Writes an image back into the current record.
void restore_image(xb::table::WorkArea& a, const std::string& data) {
  if (!data.empty()) {
    if (data[0] == '*' && !a.deleted()) a.remove();
    if (data[0] == ' ' && a.deleted()) a.recall();
  }
  std::size_t at = 1;
  for (std::size_t i = 0; i < a.fields().size(); ++i) {
    const xb::dbf::Field& f = a.fields()[i];
    const std::size_t width = f.type == 'M' ? 10 : static_cast<std::size_t>(f.length);
    const std::string slice = at < data.size() ? data.substr(at, width) : std::string();
    at += width;
    switch (f.type) {
      case 'M':
        break;
      case 'D':
        a.put(static_cast<int>(i), xb::Value(H_CTOD(slice, "aaaallzz")));
        break;
      case 'L':
        a.put(static_cast<int>(i), xb::Value(slice == "T"));
        break;
      case 'N':
        a.put(static_cast<int>(i), xb::Value::number(xb::val(slice).num(), f.decimals, f.length));
        break;
      default:
        a.put(static_cast<int>(i), xb::Value(slice));
        break;
    }
  }
}

struct Record {
  std::string alias;
  std::uint32_t recno;
  char op;
  std::string data;
};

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

}  // namespace

std::optional<bool> H_BEGTRANSACTION(const std::string& name) {
  jrn_slot();
  if (!take_mutex(name, xb::Value())) return std::nullopt;
  const std::string file = journal_file(name);
  if (xb::rt().fs().exists(file)) {
    release_mutex();
    return false;
  }
  xb::Clock& clock = xb::rt().clock();
  const std::string header = padded(H_STATID(), 15) + padded(xb::rt().vars.get("H_APPLCODE").str_or(), 1) +
                             H_DTOC(clock.today(), "zz/ll/aa") + xb::time_text(clock.seconds()).substr(0, 5);
  const int h = xb::io::file_create(file);
  H_FILEERR(file);
  xb::io::file_write(h, header + kMark);
  H_FILEERR(file);
  xb::io::file_close(h);
  H_FILEERR(file);
  Transaction& t = transaction();
  t.name = name;
  t.offset = static_cast<std::int64_t>(kHeader);
  t.warnings.clear();
  return true;
}

void H_WRITETRANSACTION(const std::string& alias, std::uint32_t recno, const std::string& op) {
  Transaction& t = transaction();
  if (t.name.empty()) H_END(2, "Incercare de jurnalizare in afara unei tranzactii !");
  if (op != "E" && op != "A" && op != "D") H_END(2, "Operatie eronata la jurnalizare articole");
  const std::string file = journal_file(t.name);
  std::string data;
  if (op == "E") {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int area = w.number_of(alias);
    xb::table::WorkArea* a = area ? w.find(area) : nullptr;
    if (!a) H_END(2, "Operatie eronata la jurnalizare articole");
    const std::uint32_t was = a->recno();
    a->go_to(recno);
    data = image_of(*a);
    a->go_to(was);
  }
  if (recno >= kMaxRecno) H_END(1, "depasire numar maxim de articole admise in " + alias);
  const std::string head = right(std::to_string(data.size()), 6) + padded(alias, 4) +
                           right(std::to_string(recno), 7) + op;
  if (op == "E") {
    write_at(file, t.offset, std::string(kHead + data.size(), '#') + kMark);
    write_at(file, t.offset + static_cast<std::int64_t>(kHead), data);
  } else {
    write_at(file, t.offset, kMark + kMark);
  }
  write_at(file, t.offset, head);
  t.offset += static_cast<std::int64_t>(kHead + data.size());
  const double threshold = xb::rt().vars.get("H_JURCRRECNB").num_or(1000000);
  if (recno >= threshold && std::find(t.warnings.begin(), t.warnings.end(), alias) == t.warnings.end()) {
    t.warnings.push_back(alias);
  }
}

void H_ENDTRANSACTION() {
  Transaction& t = transaction();
  if (t.name.empty()) H_END(2, "Incercare de a termina o tranzactie neinceputa");
  xb::table::work_areas().flush_all();
  const std::string file = journal_file(t.name);
  if (!H_SAFEERASE(file)) H_END(2, "Fisierul jurnal " + file + " nu poate fi sters !");
  const std::vector<std::string> warnings = t.warnings;
  t = Transaction{};
  release_mutex();
  if (!warnings.empty()) warn(warnings);
}

std::optional<bool> H_ROLLBACKTRANSACTION(const std::string& name_in) {
  Transaction& t = transaction();
  const bool open = !t.name.empty();
  const std::string name = open ? t.name : name_in;
  if (!open && !take_mutex(name, xb::Value())) return std::nullopt;
  const std::string file = journal_file(name);
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  if (!xb::rt().fs().exists(file)) {
    t = Transaction{};
    release_mutex();
    return true;
  }
  xb::Screen& s = xb::screen();
  const xb::ScreenImage bottom = s.save(s.max_row(), 0, s.max_row(), s.max_col());
  ui::H_MESHLP("Asteptati !");
  const int h = xb::io::file_open(file, xb::io::kOpenReadWrite | xb::io::kShareDenyNone);
  H_FILEERR(file);
  auto read_exact = [&](std::int64_t offset, std::size_t n) {
    xb::io::file_seek(h, offset, 0);
    std::string bytes = xb::io::file_read(h, n);
    H_FILEERR(file);
    if (bytes.size() != n) {
      xb::io::file_close(h);
      H_END(2, "Fisier jurnal distrus");
    }
    return bytes;
  };
  // Forward pass: the records, each table opened and locked once.
  std::vector<Record> records;
  TableUse tables;
  bool ok = true;
  std::vector<std::string> opened;
  for (std::int64_t at = static_cast<std::int64_t>(kHeader);;) {
    const std::string head = read_exact(at, kHead);
    if (head.find('#') != std::string::npos) break;
    Record r{trim(head.substr(6, 4)), static_cast<std::uint32_t>(xb::val(head.substr(10, 7)).num()), head[17], {}};
    const std::size_t length = static_cast<std::size_t>(xb::val(head.substr(0, 6)).num());
    if (length) r.data = read_exact(at + static_cast<std::int64_t>(kHead), length);
    at += static_cast<std::int64_t>(kHead + length);
    if (std::find(opened.begin(), opened.end(), r.alias) == opened.end()) {
      opened.push_back(r.alias);
      if (!tables.open(xb::Value(r.alias)) || !H_FILLOCK()) {
        ok = false;
        break;
      }
    }
    records.push_back(std::move(r));
  }
  if (ok) {
    // Backward pass: newest first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      const int area = w.number_of(it->alias);
      xb::table::WorkArea* a = area ? w.find(area) : nullptr;
      if (!a || it->recno > a->lastrec()) continue;
      a->go_to(it->recno);
      if (it->op == 'A') {
        if (!a->deleted()) a->remove();
      } else if (it->op == 'D') {
        if (a->deleted()) a->recall();
      } else {
        restore_image(*a, it->data);
      }
    }
  }
  w.flush_all();
  tables.close();
  xb::io::file_close(h);
  if (ok) {
    if (!H_SAFEERASE(file)) H_END(2, "Fisierul jurnal " + file + " nu poate fi sters !");
    t = Transaction{};
  }
  release_mutex();
  w.select(entry_area);
  s.restore(s.max_row(), 0, bottom);
  return ok;
}

std::optional<bool> H_EXISTTRANSACTION(const std::string& name, xb::Value* header) {
  if (!take_mutex(name, xb::Value(0))) return std::nullopt;
  const std::string file = journal_file(name);
  const bool exists = xb::rt().fs().exists(file);
  if (exists && header) {
    const int h = xb::io::file_open(file, xb::io::kOpenRead | xb::io::kShareDenyNone);
    const std::string bytes = h >= 0 ? xb::io::file_read(h, kHeader) : std::string();
    if (h >= 0) xb::io::file_close(h);
    if (bytes.size() == kHeader) {
      *header = xb::Value(xb::make_array({xb::Value(trim(bytes.substr(0, 15))), xb::Value(bytes.substr(15, 1)),
                                          xb::Value(H_CTOD(bytes.substr(16, 8), "zz/ll/aa")),
                                          xb::Value(bytes.substr(24, 5))}));
    }
  }
  release_mutex();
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
