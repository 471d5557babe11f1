/*
 * Writes small accounting databases as tables with indexes, either from rows the caller supplies
 * (write_ledger) or from a generated company (make_ledger). Generation builds a chart, gives it
 * opening balances, then draws weighted events; post records each one both in the monthly balances
 * and in the archive. Afterwards the leaf amounts are added to the accounts above and the rows are
 * sorted for writing. A single Random runs through all the steps, so the same specification gives
 * the same draws as long as their order is kept. Amounts are whole cents until money() converts
 * them.
 */
#include "mkdemo/ledger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace mkdemo {
namespace {

using xb::Value;
using xb::dbf::Field;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Writing tables.

// A table being written: created empty, opened exclusively in a fresh work
// area, filled record by record through a buffer, closed at the end. The
// work area that was current before comes back.
class TableSink {
 public:
  TableSink(const std::string& path, const std::vector<Field>& fields) : path_(path) {
    if (!xb::table::create_table(path, fields)) throw std::runtime_error("cannot create " + path);
    xb::table::WorkAreas& areas = xb::table::work_areas();
    // Read before use() makes the new area current, so that close() can return to the caller's
    // area.
    previous_ = areas.current_number();
    xb::table::UseSpec spec;
    spec.path = path;
    spec.new_area = true;
    if (!areas.use(spec)) throw std::runtime_error("cannot open " + path);
    area_ = &xb::table::current_table();
    // The buffer spans a whole DBF record, including the leading deletion flag, for which a blank
    // means not deleted.
    record_.assign(static_cast<std::size_t>(area_->dbf().record_length()), ' ');
  }
  // Covers the path where an exception leaves the sink early; after an explicit close() it does
  // nothing.
  ~TableSink() { close(); }
  // A copy would hold the same work area and close it a second time.
  TableSink(const TableSink&) = delete;
  TableSink& operator=(const TableSink&) = delete;

  // Returns a position counted from 0, which callers keep so that the name search is not repeated
  // for each record.
  int field(std::string_view name) const {
    const int i = area_->field_index(name);
    if (i < 0) throw std::runtime_error("no field " + std::string(name) + " in " + path_);
    return i;
  }
  // Encodes the value into the record buffer only; nothing is queued until append(). A value too
  // wide for its field throws, so no cut number reaches the table.
  void set(int field, const Value& v) {
    const Field& f = area_->fields()[static_cast<std::size_t>(field)];
    if (xb::dbf::encode(f, v, record_.data()) != xb::dbf::EncodeResult::Ok) {
      throw std::runtime_error("value does not fit field " + f.name + " of " + path_);
    }
  }
  void set(std::string_view name, const Value& v) { set(field(name), v); }
  // Records are written a block at a time (a table being made, read by
  // nobody until it is closed).
  void append() {
    // Whole records are added, so pending_ has a length that is a multiple of the record size,
    // which flush() relies on for its division.
    pending_.insert(pending_.end(), record_.begin(), record_.end());
    if (pending_.size() >= kBlockBytes) flush();
    // Blanked again so that a field not set for the next record does not inherit the previous
    // value.
    std::fill(record_.begin(), record_.end(), ' ');
  }
  void flush() {
    if (pending_.empty()) return;
    area_->dbf().append_block(pending_.data(), pending_.size() / record_.size());
    pending_.clear();
  }
  // Builds an index file over what was written (further ones additive).
  void index(const std::string& path, const std::string& key) {
    // Queued records must be in the table first, or the index would lack them.
    flush();
    xb::table::IndexSpec spec;
    spec.path = path;
    spec.key = key;
    // False for the first index and true for later ones, so the second index of the archive is
    // added beside the first.
    spec.additive = indexed_;
    indexed_ = true;
    if (!area_->create_index(spec)) throw std::runtime_error("cannot index " + path_);
  }
  // Writes what is queued, closes the area and restores the earlier one. The null area_ makes a
  // second call harmless, but fields can no longer be set or records appended afterwards.
  void close() {
    if (!area_) return;
    flush();
    xb::table::WorkAreas& areas = xb::table::work_areas();
    areas.close(area_->number());
    areas.select(previous_);
    area_ = nullptr;
  }

 private:
  std::string path_;
  xb::table::WorkArea* area_ = nullptr;
  int previous_ = 1;
  bool indexed_ = false;
  std::vector<char> record_;
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  std::vector<char> pending_;
};

// Converts at the last moment, so sums stay exact integers until then: 12345 becomes 123.45 with
// two decimals.
Value money(Cents c) { return Value::number(static_cast<double>(c) / 100.0, 2); }

// Gives two digits, 3 becoming "03", to suit the LUNA field and the column names RDB01 to RCR12.
// The buffer has room for months 1 to 12.
std::string month_text(int month) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", month);
  return buf;
}

std::string file_in(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

// Describes the tables of one accounting database. Two rows share the alias "acm ", padded to the
// field's four characters, and differ in name and in the open mode given.
void write_catalog(const std::string& dir) {
  TableSink t(file_in(dir, "FILES.DBF"), {{"ALIAS", 'C', 4, 0},
                                          {"NAME", 'C', 12, 0},
                                          {"PATH", 'C', 40, 0},
                                          {"USER", 'C', 30, 0},
                                          {"OPEN", 'C', 10, 0},
                                          {"INDF1", 'C', 12, 0},
                                          {"INDF2", 'C', 12, 0}});
  struct Row {
    const char *alias, *name, *path, *user, *open, *indf1, *indf2;
  };
  // Kept as a named string because the rows store its c_str(); a temporary would be gone before
  // the loop reads it.
  const std::string archive_dir = std::string(kArchiveDir) + "\\";
  const Row rows[] = {
      {"stat", kStateFile, "", "Stare contabilitate", "", "", ""},
      {"cont", kChartFile, "", "Plan de conturi", "CF", kChartFile, ""},
      {"cbal", kBalanceFile, "", "Balanta de verificare", "C", kBalanceFile, ""},
      {"acm ", "ARHVECHE", archive_dir.c_str(), "Arhiva veche", "S", "ARHVECHE", ""},
      {"acm ", kArchiveFile, archive_dir.c_str(), "Arhiva carte mare", "", kArchiveDebitIndex, kArchiveCreditIndex},
  };
  for (const Row& r : rows) {
    t.set("ALIAS", Value(r.alias));
    t.set("NAME", Value(r.name));
    t.set("PATH", Value(r.path));
    t.set("USER", Value(r.user));
    t.set("OPEN", Value(r.open));
    t.set("INDF1", Value(r.indf1));
    t.set("INDF2", Value(r.indf2));
    t.append();
  }
}

// One row with the last day of the year, which marks the database as covering that whole year.
void write_state(const std::string& dir, int year) {
  TableSink t(file_in(dir, std::string(kStateFile) + ".DBF"), {{"DATA", 'D', 8, 0}, {"DENUMIRE", 'C', 40, 0}});
  t.set("DATA", Value(xb::Date::from_ymd(year, 12, 31)));
  t.set("DENUMIRE", Value("Contabilitate " + std::to_string(year)));
  t.append();
}

void write_chart(const std::string& dir, const std::vector<AccountRow>& accounts) {
  const std::string base = file_in(dir, kChartFile);
  TableSink t(base + ".DBF", {{"CONT", 'C', 11, 0},
                              {"UM", 'C', 3, 0},
                              {"TITLU", 'C', 50, 0},
                              {"FUNCTIA", 'C', 1, 0},
                              {"DESCH", 'L', 1, 0}});
  // Positions are looked up once, before the loop, since a large chart has tens of thousands of
  // rows.
  const int code = t.field("CONT"), unit = t.field("UM"), title = t.field("TITLU"), function = t.field("FUNCTIA"),
            open = t.field("DESCH");
  for (const AccountRow& a : accounts) {
    t.set(code, Value(a.code));
    t.set(unit, Value(a.unit));
    t.set(title, Value(a.title));
    t.set(function, Value(std::string(1, a.function)));
    t.set(open, Value(a.open));
    t.append();
  }
  // A quantity row has the same CONT as its value row and differs in UM. The blank unit sorts
  // first, so the value row comes before its quantity row.
  t.index(base + ".NTX", "CONT+UM");
}

// One record per account and unit, with the opening balance and twelve monthly turnovers on each
// side.
void write_balance(const std::string& dir, const std::vector<BalanceRow>& balances) {
  const std::string base = file_in(dir, kBalanceFile);
  std::vector<Field> fields = {{"CONT", 'C', 11, 0}, {"UM", 'C', 3, 0}, {"S0DB", 'N', 15, 2}, {"S0CR", 'N', 15, 2}};
  for (const char* side : {"RDB", "RCR"}) {
    // Creates RDB01 to RDB12 and then RCR01 to RCR12 without gaps. The writing loop depends on
    // this: it looks up month 01 and reaches the others by adding m.
    for (int m = 1; m <= 12; ++m) fields.push_back({side + month_text(m), 'N', 15, 2});
  }
  TableSink t(base + ".DBF", fields);
  const int code = t.field("CONT"), unit = t.field("UM"), s0db = t.field("S0DB"), s0cr = t.field("S0CR");
  const int rdb = t.field("RDB01"), rcr = t.field("RCR01");
  for (const BalanceRow& b : balances) {
    t.set(code, Value(b.code));
    t.set(unit, Value(b.unit));
    t.set(s0db, money(b.s0db));
    t.set(s0cr, money(b.s0cr));
    for (int m = 0; m < 12; ++m) {
      t.set(rdb + m, money(b.rdb[static_cast<std::size_t>(m)]));
      t.set(rcr + m, money(b.rcr[static_cast<std::size_t>(m)]));
    }
    t.append();
  }
  t.index(base + ".NTX", "CONT+UM");
}

// The archive, written posting by posting.
class ArchiveSink {
 public:
  // The comma expression makes the archive directory before table_ creates a file in it. The field
  // positions come last because they are read from the open table.
  ArchiveSink(const std::string& dir, int year)
      : dir_(file_in(dir, kArchiveDir)),
        year_(year),
        table_((fs::create_directories(dir_), file_in(dir_, std::string(kArchiveFile) + ".DBF")),
               {{"CONTDB", 'C', 11, 0},
                {"CONTCR", 'C', 11, 0},
                {"LUNA", 'C', 2, 0},
                {"VAL", 'N', 15, 2},
                {"DATA", 'D', 8, 0},
                {"NRDOC", 'C', 8, 0}}),
        debit_(table_.field("CONTDB")),
        credit_(table_.field("CONTCR")),
        month_(table_.field("LUNA")),
        value_(table_.field("VAL")),
        date_(table_.field("DATA")),
        document_(table_.field("NRDOC")) {}

  // Writes one posting and numbers it. PostingRow as used here carries only a month, so
  // write_ledger takes the default first day, while make_ledger passes a drawn one.
  void add(const PostingRow& p, int day = 1) {
    ++count_;
    table_.set(debit_, Value(p.debit));
    table_.set(credit_, Value(p.credit));
    table_.set(month_, Value(month_text(p.month)));
    table_.set(value_, money(p.value));
    table_.set(date_, Value(xb::Date::from_ymd(year_, p.month, day)));
    char doc[12];
    // The remainder keeps the number within the eight characters of NRDOC; the first posting gets
    // 00000001.
    std::snprintf(doc, sizeof doc, "%08ld", count_ % 100000000);
    table_.set(document_, Value(std::string(doc)));
    table_.append();
  }
  // To be called after the last add(). The destructor would close the table too, but without
  // building the debit and credit indexes.
  void finish() {
    table_.index(file_in(dir_, std::string(kArchiveDebitIndex) + ".NTX"), "CONTDB+CONTCR");
    table_.index(file_in(dir_, std::string(kArchiveCreditIndex) + ".NTX"), "CONTCR+CONTDB");
    table_.close();
  }

 private:
  // Members are initialised in this order: table_ needs dir_, and the field positions need table_.
  // Moving a declaration would break the constructor.
  std::string dir_;
  int year_;
  TableSink table_;
  int debit_, credit_, month_, value_, date_, document_;
  long count_ = 0;
};

// ---------------------------------------------------------------------------
// Generating a ledger.

// splitmix64: the same numbers on every machine.
struct Random {
  // The only state of the generator. Each draw advances it, so adding or removing a draw changes
  // all the numbers that follow.
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1, and 0 for an empty range without drawing, which avoids a division by zero.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
  // The top 53 bits, the precision of a double, scaled to a number from 0 up to but not including
  // 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Cents spread evenly over the orders of magnitude from lo to hi.
  Cents amount(Cents lo, Cents hi) {
    // Draws on a logarithmic scale, so lo must be above 0. Between 100 and 10000 a draw of 0.5
    // gives about 1000, not 5050. The result is never below one cent.
    const double l = std::log(static_cast<double>(lo)), h = std::log(static_cast<double>(hi));
    return std::max<Cents>(1, static_cast<Cents>(std::exp(l + unit() * (h - l))));
  }
};

// One account of the base chart. `share` is its part of the analytic
// accounts; `unit` the unit of their quantity rows.
struct ChartEntry {
  // A share above 0 gives the account analytic ones, and analytic_title must then be set because
  // it is printed into their titles. A unit adds a quantity row for each of them.
  const char* code;
  const char* title;
  char function;
  double share = 0;
  const char* analytic_title = nullptr;
  const char* unit = nullptr;
};

// The function letter steers the opening side: 'A' mostly debit, 'P' credit, others either. The
// shares add up to 0.996, leaving the analytic accounts just inside their budget apart from the
// minimum of one. Codes must be unique, as they are keys of the index.
const ChartEntry kChart[] = {
    {"1", "Conturi de capitaluri", ' '},
    {"10", "Capital si rezerve", ' '},
    {"101", "Capital", 'P'},
    {"1012", "Capital subscris varsat", 'P'},
    {"106", "Rezerve", 'P'},
    {"1061", "Rezerve legale", 'P'},
    {"1068", "Alte rezerve", 'P'},
    {"11", "Rezultatul reportat", ' '},
    {"117", "Rezultatul reportat", 'B'},
    {"12", "Rezultatul exercitiului", ' '},
    {"121", "Profit sau pierdere", 'B'},
    {"16", "Imprumuturi si datorii asimilate", ' '},
    {"162", "Credite bancare pe termen lung", 'P'},
    {"1621", "Credite bancare pe termen lung", 'P'},
    {"2", "Conturi de imobilizari", ' '},
    {"20", "Imobilizari necorporale", ' '},
    {"208", "Alte imobilizari necorporale", 'A'},
    {"21", "Imobilizari corporale", ' '},
    {"211", "Terenuri si amenajari de terenuri", 'A'},
    {"212", "Constructii", 'A'},
    {"213", "Instalatii tehnice si mijloace de transport", 'A'},
    {"2131", "Echipamente tehnologice", 'A', 0.04, "Echipament"},
    {"2133", "Mijloace de transport", 'A', 0.01, "Autovehicul"},
    {"214", "Mobilier, aparatura birotica", 'A'},
    {"28", "Amortizari privind imobilizarile", ' '},
    {"280", "Amortizari imobilizari necorporale", 'P'},
    {"281", "Amortizari imobilizari corporale", 'P'},
    {"2812", "Amortizarea constructiilor", 'P'},
    {"2813", "Amortizarea instalatiilor", 'P'},
    {"3", "Conturi de stocuri", ' '},
    {"30", "Stocuri de materii prime si materiale", ' '},
    {"301", "Materii prime", 'A', 0.05, "Materie prima", "KG"},
    {"302", "Materiale consumabile", 'A'},
    {"37", "Marfuri", ' '},
    {"371", "Marfuri", 'A', 0.10, "Marfa", "BUC"},
    {"4", "Conturi de terti", ' '},
    {"40", "Furnizori si conturi asimilate", ' '},
    {"401", "Furnizori", 'P', 0.20, "Furnizor"},
    {"404", "Furnizori de imobilizari", 'P'},
    {"408", "Furnizori - facturi nesosite", 'P'},
    {"41", "Clienti si conturi asimilate", ' '},
    {"411", "Clienti", 'A'},
    {"4111", "Clienti", 'A', 0.35, "Client"},
    {"4118", "Clienti incerti", 'A'},
    {"418", "Clienti - facturi de intocmit", 'A'},
    {"42", "Personal si conturi asimilate", ' '},
    {"421", "Personal - salarii datorate", 'P', 0.10, "Salariat"},
    {"425", "Avansuri acordate personalului", 'A'},
    {"43", "Asigurari sociale", ' '},
    {"431", "Asigurari sociale", 'P'},
    {"4311", "Contributia angajatorului", 'P'},
    {"4312", "Contributia personalului", 'P'},
    {"44", "Bugetul statului", ' '},
    {"441", "Impozitul pe profit", 'P'},
    {"4411", "Impozitul pe profit", 'P'},
    {"442", "Taxa pe valoarea adaugata", 'B'},
    {"4423", "TVA de plata", 'P'},
    {"4424", "TVA de recuperat", 'A'},
    {"4426", "TVA deductibila", 'A'},
    {"4427", "TVA colectata", 'P'},
    {"444", "Impozitul pe venituri de natura salariilor", 'P'},
    {"46", "Debitori si creditori diversi", ' '},
    {"461", "Debitori diversi", 'A', 0.02, "Debitor"},
    {"462", "Creditori diversi", 'P', 0.02, "Creditor"},
    {"5", "Conturi de trezorerie", ' '},
    {"51", "Conturi la banci", ' '},
    {"512", "Conturi curente la banci", 'A'},
    {"5121", "Conturi la banci in lei", 'A', 0.004, "Banca"},
    {"5124", "Conturi la banci in valuta", 'A'},
    {"53", "Casa", ' '},
    {"531", "Casa", 'A'},
    {"5311", "Casa in lei", 'A', 0.002, "Casierie"},
    {"54", "Acreditive", ' '},
    {"542", "Avansuri de trezorerie", 'A'},
    {"58", "Viramente interne", ' '},
    {"581", "Viramente interne", 'B'},
    {"6", "Conturi de cheltuieli", ' '},
    {"60", "Cheltuieli privind stocurile", ' '},
    {"601", "Cheltuieli cu materiile prime", 'A'},
    {"602", "Cheltuieli cu materialele consumabile", 'A'},
    {"605", "Cheltuieli privind energia si apa", 'A'},
    {"607", "Cheltuieli privind marfurile", 'A'},
    {"61", "Cheltuieli cu serviciile executate de terti", ' '},
    {"611", "Cheltuieli cu intretinerea si reparatiile", 'A'},
    {"612", "Cheltuieli cu redeventele si chiriile", 'A'},
    {"613", "Cheltuieli cu primele de asigurare", 'A'},
    {"62", "Cheltuieli cu alte servicii executate de terti", ' '},
    {"623", "Cheltuieli de protocol si reclama", 'A'},
    {"624", "Cheltuieli cu transportul", 'A'},
    {"626", "Cheltuieli postale si de telecomunicatii", 'A'},
    {"627", "Cheltuieli cu serviciile bancare", 'A'},
    {"628", "Alte cheltuieli cu serviciile executate de terti", 'A', 0.03, "Serviciu"},
    {"63", "Cheltuieli cu alte impozite si taxe", ' '},
    {"635", "Cheltuieli cu alte impozite si taxe", 'A'},
    {"64", "Cheltuieli cu personalul", ' '},
    {"641", "Cheltuieli cu salariile personalului", 'A'},
    {"645", "Cheltuieli privind asigurarile sociale", 'A'},
    {"6451", "Contributia unitatii la asigurari sociale", 'A'},
    {"65", "Alte cheltuieli de exploatare", ' '},
    {"658", "Alte cheltuieli de exploatare", 'A'},
    {"66", "Cheltuieli financiare", ' '},
    {"665", "Cheltuieli din diferente de curs valutar", 'A'},
    {"666", "Cheltuieli privind dobanzile", 'A'},
    {"68", "Cheltuieli cu amortizari si provizioane", ' '},
    {"681", "Cheltuieli de exploatare privind amortizarile", 'A'},
    {"6811", "Cheltuieli privind amortizarea imobilizarilor", 'A'},
    {"69", "Cheltuieli cu impozitul pe profit", ' '},
    {"691", "Cheltuieli cu impozitul pe profit", 'A'},
    {"7", "Conturi de venituri", ' '},
    {"70", "Cifra de afaceri neta", ' '},
    {"701", "Venituri din vanzarea produselor finite", 'P'},
    {"704", "Venituri din servicii prestate", 'P', 0.03, "Prestatie"},
    {"706", "Venituri din redevente si chirii", 'P'},
    {"707", "Venituri din vanzarea marfurilor", 'P', 0.04, "Grupa marfa"},
    {"75", "Alte venituri din exploatare", ' '},
    {"758", "Alte venituri din exploatare", 'P'},
    {"7588", "Alte venituri din exploatare", 'P'},
    {"76", "Venituri financiare", ' '},
    {"765", "Venituri din diferente de curs valutar", 'P'},
    {"766", "Venituri din dobanzi", 'P'},
};

// A kind of economic event: the first posting debit / credit, an optional
// second one (VAT), how often it happens and how large it is.
struct EventKind {
  // Both codes must be base accounts that still have leaves, since pick_leaf looks them up with
  // at() and throws for a missing one. The weight is relative to the sum over kEvents, and lo and
  // hi are cents.
  const char* debit;
  const char* credit;
  int weight;
  Cents lo, hi;
  // The VAT posting: 'S' sale (debit the same client to 4427), 'P'
  // purchase (4426 to the same supplier); ' ' none.
  char vat = ' ';
};

// The weights add up to 858, so the first sale is drawn about 14 times in 100. A new row changes
// the odds of all the others, and with them the generated ledger.
const EventKind kEvents[] = {
    {"4111", "707", 120, 5000, 5000000, 'S'},
    {"4111", "704", 40, 10000, 2000000, 'S'},
    {"4111", "701", 10, 10000, 3000000, 'S'},
    {"5121", "4111", 120, 5000, 6000000},
    {"5311", "4111", 15, 1000, 500000},
    {"371", "401", 80, 5000, 4000000, 'P'},
    {"301", "401", 25, 5000, 2000000, 'P'},
    {"607", "371", 60, 5000, 3000000},
    {"601", "301", 20, 5000, 1500000},
    {"605", "401", 12, 10000, 800000, 'P'},
    {"611", "401", 8, 10000, 900000, 'P'},
    {"612", "401", 6, 50000, 1500000, 'P'},
    {"613", "401", 3, 20000, 500000, 'P'},
    {"623", "401", 5, 5000, 600000, 'P'},
    {"624", "401", 10, 5000, 700000, 'P'},
    {"626", "401", 6, 2000, 200000, 'P'},
    {"628", "401", 20, 5000, 1200000, 'P'},
    {"602", "401", 6, 2000, 300000, 'P'},
    {"627", "5121", 8, 500, 30000},
    {"401", "5121", 110, 5000, 5000000},
    {"401", "5311", 8, 1000, 300000},
    {"641", "421", 30, 200000, 1500000},
    {"421", "444", 10, 20000, 150000},
    {"421", "4312", 10, 30000, 300000},
    {"6451", "4311", 8, 5000, 60000},
    {"421", "5121", 25, 150000, 900000},
    {"421", "5311", 5, 50000, 300000},
    {"444", "5121", 4, 50000, 2000000},
    {"4311", "5121", 3, 50000, 1000000},
    {"4312", "5121", 3, 50000, 1000000},
    {"6811", "2813", 6, 50000, 2000000},
    {"6811", "2812", 2, 50000, 1000000},
    {"2131", "404", 4, 100000, 20000000, 'P'},
    {"2133", "404", 1, 500000, 20000000, 'P'},
    {"404", "5121", 4, 100000, 20000000},
    {"5121", "766", 3, 100, 200000},
    {"666", "5121", 3, 1000, 500000},
    {"5121", "1621", 1, 1000000, 50000000},
    {"1621", "5121", 2, 100000, 5000000},
    {"665", "5124", 2, 100, 300000},
    {"5124", "765", 2, 100, 300000},
    {"581", "5121", 4, 10000, 1000000},
    {"5311", "581", 4, 10000, 1000000},
    {"542", "5311", 3, 5000, 200000},
    {"624", "542", 3, 2000, 150000},
    {"4427", "4426", 4, 100000, 20000000},
    {"4427", "4423", 3, 100000, 20000000},
    {"4423", "5121", 3, 100000, 20000000},
    {"461", "7588", 3, 2000, 500000},
    {"5121", "461", 3, 2000, 500000},
    {"658", "462", 2, 2000, 300000},
    {"462", "5121", 2, 2000, 300000},
    {"635", "5121", 2, 5000, 500000},
    {"691", "4411", 1, 100000, 5000000},
    {"4411", "5121", 1, 100000, 5000000},
};

// The parent of a code in the chart: the account before the dot of an
// analytic account, else the longest shorter prefix in the chart.
int parent_of(const std::string& code, const std::map<std::string, int>& index) {
  // For 4111.00012 the part before the dot is looked up at once. For 5311 the last digit is
  // dropped first, so the code does not find itself, and 531 is found. A class such as 1 runs out
  // of digits and yields -1.
  std::string p = code;
  const auto dot = p.find('.');
  if (dot != std::string::npos) {
    p.resize(dot);
  } else if (!p.empty()) {
    p.pop_back();
  }
  while (!p.empty()) {
    auto it = index.find(p);
    if (it != index.end()) return it->second;
    p.pop_back();
  }
  return -1;
}

// Rows refer to each other by position in accounts and balances, which must therefore grow
// together. index and leaves hold such positions and are valid until sort_rows reorders the rows.
struct Generated {
  std::vector<AccountRow> accounts;  // the value rows first, in chart order
  std::vector<BalanceRow> balances;  // one per account row, same order
  std::map<std::string, int> index;  // value row by code
  // Open leaf value rows to post to, per base account: its analytics, or itself.
  std::map<std::string, std::vector<int>> leaves;
};

Generated generate_chart(const LedgerSpec& spec, Random& rnd) {
  Generated g;
  const int base = static_cast<int>(std::size(kChart));
  double quantity_share = 0;
  for (const ChartEntry& e : kChart) {
    if (e.unit) quantity_share += e.share;
  }
  // Solves for the analytic accounts that fit beside the base chart, counting their quantity rows
  // too. With 1000 accounts, 120 base entries and a quantity share of 0.15, (1000 - 120) / 1.15
  // gives 765. A specification smaller than the chart gives 0.
  const int analytics = std::max(0, static_cast<int>((spec.accounts - base) / (1 + quantity_share)));
  auto add = [&](AccountRow a) {
    // The position is taken before the row is added, so it is the one the row will have. Quantity
    // rows do not pass through here and so cannot replace the value row in the index.
    g.index[a.code] = static_cast<int>(g.accounts.size());
    BalanceRow b;
    b.code = a.code;
    b.unit = a.unit;
    g.balances.push_back(b);
    g.accounts.push_back(std::move(a));
  };
  std::vector<std::pair<int, int>> quantity_rows;  // value row, chart entry
  for (const ChartEntry& e : kChart) {
    add({e.code, "", e.title, e.function, true});
    std::vector<int>& leaves = g.leaves[e.code];
    // At least one analytic account is made wherever a share is set, even in a tiny ledger. Of
    // 765, the share 0.35 of account 4111 gives 267.
    const int n = e.share > 0 ? std::max(1, static_cast<int>(analytics * e.share)) : 0;
    if (n == 0) {
      leaves.push_back(g.index[e.code]);
      continue;
    }
    for (int i = 1; i <= n; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "%s.%05d", e.code, i);
      char title[64];
      std::snprintf(title, sizeof title, "%s %05d", e.analytic_title, i);
      // A few analytic accounts are closed; none of them is ever used.
      const bool open = i == 1 || rnd.below(50) != 0;
      add({code, "", title, e.function, open});
      // The first analytic account is open without a draw, so the list is not empty and its first
      // entry is the main account that pick_leaf favours.
      if (open) leaves.push_back(g.index[code]);
      // The chart entry is found by pointer difference, which works because e is a reference into
      // kChart and not a copy.
      if (e.unit) quantity_rows.push_back({g.index[code], static_cast<int>(&e - kChart)});
    }
  }
  // Accounts of the base chart with accounts under them take no postings.
  for (const AccountRow& a : std::vector<AccountRow>(g.accounts)) {
    // Account 4111 removes 411 from the posting targets, and 411 removes 41. Analytic codes are
    // passed over, since their parent's entry is the very list that holds them.
    const int p = parent_of(a.code, g.index);
    if (p >= 0 && a.code.find('.') == std::string::npos) g.leaves.erase(g.accounts[static_cast<std::size_t>(p)].code);
  }
  // Added after all value rows, so positions already stored remain right.
  for (auto [row, entry] : quantity_rows) {
    AccountRow q = g.accounts[static_cast<std::size_t>(row)];
    q.unit = kChart[entry].unit;
    BalanceRow b;
    b.code = q.code;
    b.unit = q.unit;
    // A quantity from 0 to 499, held in hundredths because money() divides by 100: 37 pieces are
    // stored as 3700 and written as 37.00.
    b.s0db = static_cast<Cents>(rnd.below(500)) * 100;
    g.accounts.push_back(std::move(q));
    g.balances.push_back(std::move(b));
  }
  return g;
}

// Opening balances of classes 1 to 5 on each account's own side (a few
// active accounts start on the credit side), balanced through 117.
void open_balances(Generated& g, Random& rnd) {
  Cents debit = 0, credit = 0;
  // The map is walked in code order, which keeps the sequence of draws the same from run to run.
  for (const auto& [base, leaves] : g.leaves) {
    // Classes 6 and 7 start the year at zero. Account 121 is left empty, and 117 is kept for the
    // difference at the end.
    if (base[0] > '5' || base == "117" || base == "121") continue;
    for (int row : leaves) {
      BalanceRow& b = g.balances[static_cast<std::size_t>(row)];
      const char function = g.accounts[static_cast<std::size_t>(row)].function;
      // Four accounts in ten have no opening balance.
      if (rnd.below(10) < 4) continue;
      const Cents amount = rnd.amount(10000, 50000000);
      // An 'A' account falls on the credit side once in 30 draws, a 'P' account stays on credit,
      // and a 'B' account takes either side evenly.
      const bool on_debit = function == 'A' ? rnd.below(30) != 0 : function == 'P' ? false : rnd.below(2) == 0;
      (on_debit ? b.s0db : b.s0cr) += amount;
      (on_debit ? debit : credit) += amount;
    }
  }
  // With 500 on debit and 300 on credit, 117 gets 200 on credit and both sides reach 500. This row
  // is not in the loop above, so assigning loses nothing.
  BalanceRow& result = g.balances[static_cast<std::size_t>(g.index.at("117"))];
  if (debit > credit) {
    result.s0cr = debit - credit;
  } else {
    result.s0db = credit - debit;
  }
}

// The part of a base account's postings that go to its first analytic
// account: the company's main client, bank and supplier.
double main_share(std::string_view base) {
  // An extra chance on top of the normal choice, which can also fall on the first account. Bases
  // not named here have no favourite.
  if (base == "4111") return 0.6;
  if (base == "5121") return 0.7;
  if (base == "401") return 0.3;
  return 0;
}

// A leaf of a base account at `progress` (0 to 1) through the year. As in
// a real company, a few accounts take most postings, and analytic accounts
// open all year long: a quarter of them exist when the year begins, the
// others open one after another, so their codes are first seen late in the
// archive. Among the open ones the older are chosen more often.
int pick_leaf(const Generated& g, const char* base, Random& rnd, double progress) {
  const std::vector<int>& leaves = g.leaves.at(base);
  const std::size_t n = leaves.size();
  // A base account with a single leaf skips this draw, though it still takes the one below.
  if (n > 1 && rnd.unit() < main_share(base)) return leaves[0];
  // With 200 leaves, 50 are in use at the start; halfway through the year the limit is 50 + 75 + 1
  // = 126. The cap at n matters near the end and for very short lists.
  const std::size_t early = std::max<std::size_t>(1, n / 4);
  const std::size_t open =
      std::min(n, early + static_cast<std::size_t>(progress * static_cast<double>(n - early)) + 1);
  // Squaring pulls the choice towards the older accounts: with 126 in use, a draw of 0.5 gives
  // position 31, not 63. As the draw is below 1, the position stays inside the open part.
  const double u = rnd.unit();
  return leaves[static_cast<std::size_t>(u * u * static_cast<double>(open))];
}

// Adds the same value to the debit turnover of one account and the credit turnover of the other,
// then archives it. Keeping both in one place is what makes the balance table agree with the
// archive. The positions are those before sorting, and month runs from 1 to 12.
void post(Generated& g, ArchiveSink& archive, int debit, int credit, int month, Cents value, int day) {
  const std::size_t m = static_cast<std::size_t>(month - 1);
  g.balances[static_cast<std::size_t>(debit)].rdb[m] += value;
  g.balances[static_cast<std::size_t>(credit)].rcr[m] += value;
  archive.add({g.accounts[static_cast<std::size_t>(debit)].code, g.accounts[static_cast<std::size_t>(credit)].code, month,
               value},
              day);
}

// Adds every value row's amounts to the accounts above it.
void roll_up(Generated& g) {
  std::vector<int> parent(g.accounts.size(), -1);
  std::vector<bool> has_children(g.accounts.size(), false);
  for (std::size_t i = 0; i < g.accounts.size(); ++i) {
    // Quantity rows stay without a parent, since pieces or kilograms must not be summed into
    // money.
    if (!g.accounts[i].unit.empty()) continue;
    parent[i] = parent_of(g.accounts[i].code, g.index);
    if (parent[i] >= 0) has_children[static_cast<std::size_t>(parent[i])] = true;
  }
  for (std::size_t i = 0; i < g.accounts.size(); ++i) {
    // Only rows with nothing beneath them are added upwards. An amount on 4111.00001 reaches 4111,
    // 411, 41 and 4 once each; passing on the sums of 4111 as well would count it twice.
    if (!g.accounts[i].unit.empty() || has_children[i]) continue;
    const BalanceRow leaf = g.balances[i];
    for (int p = parent[i]; p >= 0; p = parent[static_cast<std::size_t>(p)]) {
      BalanceRow& up = g.balances[static_cast<std::size_t>(p)];
      up.s0db += leaf.s0db;
      up.s0cr += leaf.s0cr;
      for (std::size_t m = 0; m < 12; ++m) {
        up.rdb[m] += leaf.rdb[m];
        up.rcr[m] += leaf.rcr[m];
      }
    }
  }
}

// Chart and balance rows in key order (CONT + UM).
void sort_rows(Generated& g) {
  std::vector<std::size_t> order(g.accounts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) {
    std::string k = g.accounts[i].code;
    // Padding to the 11 characters of CONT makes this the same text as the index key CONT+UM, with
    // the value row ahead of its quantity row.
    k.resize(11, ' ');
    return k + g.accounts[i].unit;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<AccountRow> accounts;
  std::vector<BalanceRow> balances;
  for (std::size_t i : order) {
    // Both vectors are moved by the same order, so row i still describes one account in each.
    // index and leaves are not updated and must not be used after this.
    accounts.push_back(std::move(g.accounts[i]));
    balances.push_back(std::move(g.balances[i]));
  }
  g.accounts = std::move(accounts);
  g.balances = std::move(balances);
}

int total_weight() {
  int total = 0;
  for (const EventKind& e : kEvents) total += e.weight;
  return total;
}

const EventKind& pick_event(Random& rnd, int total) {
  // Walks the table, subtracting weights. A draw of 130 passes the first event, leaving 10, which
  // is under the second one's 40, so the second is chosen.
  int w = static_cast<int>(rnd.below(static_cast<std::uint64_t>(total)));
  for (const EventKind& e : kEvents) {
    if (w < e.weight) return e;
    w -= e.weight;
  }
  // Not reached when total is the sum from total_weight(), because the draw is then smaller than
  // all the weights together.
  return kEvents[0];
}

}  // namespace

// Writes the rows as they are given, without deriving balances from postings or sorting, so the
// caller must supply figures that agree.
void write_ledger(const std::string& dir, const Ledger& ledger) {
  fs::create_directories(dir);
  write_catalog(dir);
  write_state(dir, ledger.year);
  write_chart(dir, ledger.accounts);
  write_balance(dir, ledger.balances);
  ArchiveSink archive(dir, ledger.year);
  for (const PostingRow& p : ledger.postings) archive.add(p);
  archive.finish();
}

// Accepts a single letter in either case; any other text, including an empty one, gives no size.
std::optional<LedgerSize> ledger_size(std::string_view letter) {
  if (letter == "S" || letter == "s") return LedgerSize::S;
  if (letter == "M" || letter == "m") return LedgerSize::M;
  if (letter == "L" || letter == "l") return LedgerSize::L;
  return std::nullopt;
}

const char* size_name(LedgerSize size) {
  switch (size) {
    case LedgerSize::S: return "S";
    case LedgerSize::M: return "M";
    case LedgerSize::L: return "L";
  }
  // Reached for a value outside the enumeration, for instance one made by a cast.
  return "?";
}

LedgerSpec ledger_spec(LedgerSize size, int year, std::uint64_t seed) {
  LedgerSpec spec;
  spec.year = year;
  spec.seed = seed;
  switch (size) {
    // The posting count includes the VAT postings, and the account count is a target that rounding
    // and the minimum of one analytic account can shift slightly.
    case LedgerSize::S: spec.accounts = 1000, spec.postings = 20000; break;
    case LedgerSize::M: spec.accounts = 10000, spec.postings = 300000; break;
    case LedgerSize::L: spec.accounts = 50000, spec.postings = 2000000; break;
  }
  return spec;
}

LedgerSummary make_ledger(const std::string& dir, const LedgerSpec& spec) {
  fs::create_directories(dir);
  // The year enters the starting state, so two years made from the same seed get different
  // movements.
  Random rnd{spec.seed * 0x2545F4914F6CDD1DULL + static_cast<std::uint64_t>(spec.year)};
  Generated g = generate_chart(spec, rnd);
  open_balances(g, rnd);
  {
    ArchiveSink archive(dir, spec.year);
    const int total = total_weight();
    // i counts postings, not events, and is advanced in the body because an event may write one or
    // two.
    for (long i = 0; i < spec.postings;) {
      // Spreads the postings evenly and in month order. Of 20000, number 1666 still falls in month
      // 1, number 1667 in month 2, and the last one, 19999, in month 12.
      const int month = static_cast<int>(i * 12 / spec.postings) + 1;
      const int day = 1 + static_cast<int>(rnd.below(static_cast<std::uint64_t>(xb::days_in_month(spec.year, month))));
      const EventKind& e = pick_event(rnd, total);
      const double progress = static_cast<double>(i) / static_cast<double>(spec.postings);
      const int debit = pick_leaf(g, e.debit, rnd, progress);
      const int credit = pick_leaf(g, e.credit, rnd, progress);
      const Cents value = rnd.amount(e.lo, e.hi);
      post(g, archive, debit, credit, month, value, day);
      // The count moves on for the main posting first, and VAT is added only if there is still
      // room. The archive thus ends with exactly the number asked for, at the cost of a possible
      // last event without its VAT.
      if (++i < spec.postings && e.vat != ' ') {
        // 19 percent in whole cents, rounded to the nearest: 12345 gives 234555, plus 50, divided
        // by 100, which is 2346.
        const Cents vat = (value * 19 + 50) / 100;
        if (e.vat == 'S') {
          // The client drawn for the sale is used again, so the goods and their VAT are owed by
          // the same account; a purchase likewise keeps its supplier.
          post(g, archive, debit, g.index.at("4427"), month, vat, day);
        } else {
          post(g, archive, g.index.at("4426"), credit, month, vat, day);
        }
        ++i;
      }
    }
    archive.finish();
  }
  // Must come before sorting, because roll_up finds parents through the index of positions. The
  // archive is already finished and holds codes, so sorting does not affect it.
  roll_up(g);
  sort_rows(g);
  write_catalog(dir);
  write_state(dir, spec.year);
  write_chart(dir, g.accounts);
  write_balance(dir, g.balances);
  // The first number is the rows of the chart, including closed accounts and quantity rows, and
  // may differ a little from the requested count.
  return {static_cast<long>(g.accounts.size()), spec.postings};
}

}  // namespace mkdemo
