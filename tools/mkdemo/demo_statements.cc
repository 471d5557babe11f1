/*
 * Builds three financial statements in memory as rows of formula text, then writes them with their
 * group, period and correlation records into freshly created statement tables. `Builder` numbers
 * the rows and hands back their codes, which later rows and the correlations splice into their own
 * formulas; a row can therefore refer only to codes already issued or computed in advance.
 * `write_demo_group` walks the table list and lets `fill` open each table while a callback
 * supplies its rows. `make_demo_statements` first generates the two yearly ledgers, then writes
 * the group that points at their directories.
 */
#include "mkdemo/demo_statements.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "formula/syntax_check.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace mkdemo {
namespace {

using xb::Value;

// These two names tie columns to periods: they go into the column definitions of each title row
// and into CP01 and CP02 of the group record. Both places have to carry the same text, hence the
// shared constants.
constexpr const char* kPrevious = "AN PRECEDENT";
constexpr const char* kCurrent = "AN CURENT";

// Zero padding makes text order agree with numeric order, 5 giving "005" and 50 giving "050". With
// codes rising by 5, three digits last for 199 rows, up to "995".
std::string code_of(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// Rows of a statement with two columns holding the same formula.
class Builder {
 public:
  // Keeps a reference, so rows land directly in the caller's statement, which has to outlive the
  // builder.
  explicit Builder(DemoStatement& s) : s_(s) {}

  // The title row takes a code like any other row, so the first data row of a statement is "010".
  // Its cells hold encoded column definitions instead of formulas, the previous year in column 1
  // and the current year in column 2; formulas using `col 1` and `col 2` depend on that order.
  void title(const std::string& text, const std::string& first, const std::string& second) {
    DemoRow r;
    r.code = code_of(next_);
    next_ += 5;
    r.title = true;
    r.text = text;
    for (const auto& [heading, period] : {std::pair{first, kPrevious}, std::pair{second, kCurrent}}) {
      statements::ColumnDefinition c;
      c.heading = heading;
      c.type = 'N';
      c.width = 15;
      c.decimals = 2;
      c.period = period;
      r.cells.push_back(statements::encode_column_definition(c));
    }
    s_.rows.push_back(std::move(r));
  }
  // A data row; returns its code.
  std::string row(const std::string& text, const std::string& formula) { return row(text, formula, formula); }
  std::string row(const std::string& text, const std::string& first, const std::string& second) {
    DemoRow r;
    r.code = code_of(next_);
    next_ += 5;
    r.text = text;
    r.cells = {first, second};
    // Copied and not moved, because `r.code` is still needed for the return value.
    s_.rows.push_back(r);
    return r.code;
  }
  // Counts the title row too, which the detail loops and the calculation of the next code rely on.
  std::size_t size() const { return s_.rows.size(); }

 private:
  DemoStatement& s_;
  // The first code and the step are both 5, so row number n has code 5n. The `size() * 5 + 5`
  // expressions further down repeat this rule and have to change along with it.
  int next_ = 5;
};

struct Line {
  const char* code;
  const char* title;
};

// The order of the calls fixes the codes, and the totals name first and last rows of a block. A
// row added inside a block joins its total by itself, while one added before the first or after
// the last stays out unless the captured variable is moved.
DemoStatement balance_sheet() {
  DemoStatement s{"A001", "Bilant", "lei", "", {}, {}};
  Builder b(s);
  b.title("Bilant", "Sold la 31.12 an precedent", "Sold la 31.12 an curent");
  // Fixed assets.
  const std::string f1 = b.row("Alte imobilizari necorporale", "sfd 208");
  b.row("Terenuri", "sfd 211");
  b.row("Constructii", "sfd 212");
  b.row("Echipamente tehnologice", "sfd 2131");
  b.row("Mijloace de transport", "sfd 2133");
  const std::string f6 = b.row("Mobilier si aparatura", "sfd 214");
  const std::string d1 = b.row("Amortizari necorporale", "sfc 280");
  const std::string d3 = b.row("Amortizari corporale", "sfc 2812 + 2813");
  // Becomes "rd 010 la 035 - rd 040 la 045": the six asset rows less the two depreciation rows.
  const std::string fixed = b.row("ACTIVE IMOBILIZATE - TOTAL", "rd " + f1 + " la " + f6 + " - rd " + d1 + " la " + d3);
  // Stocks.
  const std::string s1 = b.row("Materii prime", "sfd 301");
  b.row("Materiale consumabile", "sfd 302");
  const std::string s3 = b.row("Marfuri", "sfd 371");
  const std::string stocks = b.row("Stocuri - total", "rd " + s1 + " la " + s3);
  // Receivables, with the largest clients one by one.
  const std::string c1 = b.row("Clienti", "sfd 4111");
  b.row("Clienti incerti", "sfd 4118");
  b.row("Clienti - facturi de intocmit", "sfd 418");
  b.row("Avansuri acordate personalului", "sfd 425");
  b.row("TVA de recuperat", "sfd 4424");
  b.row("TVA deductibila", "sfd 4426");
  b.row("TVA neexigibila (debitoare)", "sfd 442");
  const std::string c8 = b.row("Debitori diversi", "sfd 461");
  const std::string receivables = b.row("Creante - total", "rd " + c1 + " la " + c8);
  // Cash.
  const std::string t1 = b.row("Conturi la banci in lei", "sfd 5121");
  b.row("Conturi la banci in valuta", "sfd 5124");
  b.row("Casa in lei", "sfd 5311");
  const std::string t4 = b.row("Avansuri de trezorerie", "sfd 542");
  const std::string cash = b.row("Casa si conturi la banci - total", "rd " + t1 + " la " + t4);
  // Adds the three subtotals by name, "rd 070 + 115 + 140". A single range over the whole block
  // would take in the detail rows as well as their subtotals and count the amounts twice.
  const std::string current_assets =
      b.row("ACTIVE CIRCULANTE - TOTAL", "rd " + stocks + " + " + receivables + " + " + cash);
  const std::string assets = b.row("TOTAL ACTIV", "rd " + fixed + " + " + current_assets);
  // Liabilities.
  const std::string l1 = b.row("Furnizori", "sfc 401");
  b.row("Furnizori de imobilizari", "sfc 404");
  b.row("Furnizori - facturi nesosite", "sfc 408");
  b.row("Salarii datorate", "sfc 421");
  b.row("Contributii sociale", "sfc 4311 + 4312");
  b.row("Impozitul pe profit", "sfc 4411");
  b.row("TVA de plata", "sfc 4423");
  b.row("TVA colectata", "sfc 4427");
  b.row("Impozit pe salarii", "sfc 444");
  const std::string l10 = b.row("Creditori diversi", "sfc 462");
  const std::string short_debts = b.row("Datorii curente - total", "rd " + l1 + " la " + l10);
  const std::string loans = b.row("Credite bancare pe termen lung", "sfc 1621");
  const std::string debts = b.row("TOTAL DATORII", "rd " + short_debts + " + " + loans);
  // Equity.
  const std::string e1 = b.row("Capital subscris varsat", "sfc 1012");
  b.row("Rezerve legale", "sfc 1061");
  b.row("Alte rezerve", "sfc 1068");
  b.row("Rezultatul reportat - sold creditor", "sfc 117");
  const std::string e5 = b.row("Rezultatul reportat - sold debitor", "sfd 117");
  // The range 220 to 240 already adds the debit balance in row 240 as a positive amount. It is
  // subtracted twice, once to cancel that and once to deduct it: with 100 of credit rows and a
  // debit balance of 30, 130 - 30 - 30 gives 70.
  const std::string equity = b.row("CAPITALURI PROPRII", "rd " + e1 + " la " + e5 + " - " + e5 + " - " + e5);
  const std::string liabilities = b.row("TOTAL CAPITALURI SI DATORII", "rd " + debts + " + " + equity);
  // The previous year has nothing earlier to compare with, so its column gets the constant
  // formula. The current one becomes "rd 150 col 2 - rd 150 col 1".
  b.row("Variatia activului fata de anul precedent", "nr 0", "rd " + assets + " col 2 - rd " + assets + " col 1");
  b.row("Activ circulant net", "rd " + current_assets + " - rd " + short_debts);
  // Detail: balances of synthetic accounts and of the analytic accounts.
  const Line synthetic[] = {{"101", "Capital"},       {"106", "Rezerve"},          {"162", "Credite bancare"},
                            {"213", "Instalatii"},    {"281", "Amortizari"},       {"411", "Clienti"},
                            {"431", "Asigurari"},     {"441", "Impozit profit"},   {"512", "Conturi curente"},
                            {"531", "Casa"}};
  // Two passes over the same ten accounts give 20 rows, first the debit balances and then the
  // credit balances, with codes 265 to 360.
  for (const Line& l : synthetic) b.row(std::string("Sold debitor ") + l.title, std::string("sfd ") + l.code);
  for (const Line& l : synthetic) b.row(std::string("Sold creditor ") + l.title, std::string("sfc ") + l.code);
  // The code the next row will get, worked out before that row exists: 72 rows so far give 72 * 5
  // + 5 = 365.
  const std::string first_detail = code_of(static_cast<int>(b.size()) * 5 + 5);
  // Each pass adds a client and a supplier, and the size is tested only between passes. Starting
  // from 72 rows it runs 32 times and stops at 136, one past the limit, so the last detail code is
  // 680.
  for (int i = 1; b.size() < 135; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "4111.%05d", i);
    b.row(std::string("Client ") + code, std::string("sfd ") + code);
    std::snprintf(code, sizeof code, "401.%05d", i);
    b.row(std::string("Furnizor ") + code, std::string("sfc ") + code);
  }
  // Read before the total is added, so that the range "rd 365 la 680" ends at the last detail row
  // and does not include the total itself.
  const std::string last_detail = s.rows.back().code;
  b.row("Total analitice detaliate", "rd " + first_detail + " la " + last_detail);
  b.row("Sold initial clienti", "sia 4111", "sia 4111");
  b.row("Sold initial furnizori", "sip 401");
  b.row("Rulaj debitor clienti", "rdb 4111");
  b.row("Rulaj creditor clienti", "rcr 4111");
  b.row("Rulaje cumulate clienti", "rfd 4111 - rfc 4111");
  b.row("Sold final bifunctional TVA", "sfa 442 - sfp 442");
  b.row("Banci si casa", "sfd 5121 + 5124 + 5311");
  b.row("Imobilizari brute", "sfd 208 + 211 + 212 + 213 + 214");
  b.row("Datorii fata de personal", "sfc 421 + 4311 + 4312 + 444");
  b.row("Rezultat - sold", "sfd 121 - sfc 121");
  // The total less its two parts, the same relation that correlation C001 states below, so this
  // row should come to zero.
  b.row("Controlul activului", "rd " + assets + " - rd " + fixed + " - rd " + current_assets);
  b.row("Diferenta activ - pasiv", "rd " + assets + " - rd " + liabilities);
  b.row("Activ anul precedent", "rd " + assets + " col 1");
  b.row("Pasiv anul precedent", "rd " + liabilities + " col 1");
  // Each correlation is a code, a left formula, a relation and a right formula. They are built
  // from the captured codes, so they follow the rows when the numbering shifts; C001 here reads
  // "rd 150" = "rd 050 + 145".
  s.correlations = {{"C001", "rd " + assets, "=", "rd " + fixed + " + " + current_assets},
                    {"C002", "rd " + short_debts, ">=", "rd " + l1},
                    {"C003", "rd " + cash, "#", "nr 0"}};
  return s;
}

DemoStatement profit_and_loss() {
  // The factor goes with the unit name: 0.001 turns lei into thousands, 1,500,000 lei becoming
  // 1,500. The formulas themselves are written without any scaling.
  DemoStatement s{"A002", "Contul de profit si pierdere", "mii lei", "0.001", {}, {}};
  Builder b(s);
  b.title("Contul de profit si pierdere", "Exercitiul precedent", "Exercitiul curent");
  const std::string r1 = b.row("Venituri din vanzarea produselor", "rfc 701");
  b.row("Venituri din servicii prestate", "rfc 704");
  b.row("Venituri din chirii", "rfc 706");
  const std::string r4 = b.row("Venituri din vanzarea marfurilor", "rfc 707");
  const std::string turnover = b.row("CIFRA DE AFACERI NETA", "rd " + r1 + " la " + r4);
  const std::string r6 = b.row("Alte venituri din exploatare", "rfc 7588");
  const std::string operating_income = b.row("VENITURI DIN EXPLOATARE", "rd " + turnover + " + " + r6);
  const std::string x1 = b.row("Cheltuieli cu materiile prime", "rfd 601");
  b.row("Cheltuieli cu materialele consumabile", "rfd 602");
  b.row("Cheltuieli cu energia si apa", "rfd 605");
  b.row("Cheltuieli privind marfurile", "rfd 607");
  b.row("Intretinere si reparatii", "rfd 611");
  b.row("Chirii", "rfd 612");
  b.row("Prime de asigurare", "rfd 613");
  b.row("Protocol si reclama", "rfd 623");
  b.row("Transport", "rfd 624");
  b.row("Posta si telecomunicatii", "rfd 626");
  b.row("Servicii bancare", "rfd 627");
  b.row("Alte servicii", "rfd 628");
  b.row("Alte impozite si taxe", "rfd 635");
  b.row("Salarii", "rfd 641");
  b.row("Asigurari sociale", "rfd 6451");
  b.row("Alte cheltuieli de exploatare", "rfd 658");
  const std::string x17 = b.row("Amortizari", "rfd 6811");
  // Covers the 17 expense rows from 045 to 125. The operating result then subtracts this one total
  // instead of repeating the range.
  const std::string operating_costs = b.row("CHELTUIELI DE EXPLOATARE", "rd " + x1 + " la " + x17);
  const std::string operating = b.row("REZULTATUL DIN EXPLOATARE", "rd " + operating_income + " - rd " + operating_costs);
  const std::string f1 = b.row("Venituri din diferente de curs", "rfc 765");
  const std::string f2 = b.row("Venituri din dobanzi", "rfc 766");
  const std::string financial_income = b.row("VENITURI FINANCIARE", "rd " + f1 + " + " + f2);
  const std::string g1 = b.row("Cheltuieli din diferente de curs", "rfd 665");
  const std::string g2 = b.row("Cheltuieli cu dobanzile", "rfd 666");
  const std::string financial_costs = b.row("CHELTUIELI FINANCIARE", "rd " + g1 + " + " + g2);
  const std::string financial = b.row("REZULTATUL FINANCIAR", "rd " + financial_income + " - rd " + financial_costs);
  const std::string income = b.row("VENITURI TOTALE", "rd " + operating_income + " + " + financial_income);
  const std::string costs = b.row("CHELTUIELI TOTALE", "rd " + operating_costs + " + " + financial_costs);
  const std::string gross = b.row("REZULTATUL BRUT", "rd " + income + " - rd " + costs);
  const std::string tax = b.row("Impozitul pe profit", "rfd 691");
  b.row("REZULTATUL NET", "rd " + gross + " - rd " + tax);
  // Operating plus financial result, less the gross result. Both sides come from the same four
  // totals, grouped by activity on one and by income and costs on the other, so the row should
  // come to zero.
  b.row("Control rezultat", "rd " + operating + " + " + financial + " - rd " + gross);
  b.row("Rulaje luna curenta vanzari", "rdb 4111 - rcr 707");
  b.row("Rulaje precedente vanzari", "rpc 707");
  const std::string first_detail = code_of(static_cast<int>(b.size()) * 5 + 5);
  // Starts at 42 rows and adds two per pass, so it ends at exactly 80 after 19 passes, with detail
  // codes 215 to 400.
  for (int i = 1; b.size() < 80; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "704.%05d", i);
    b.row(std::string("Prestatie ") + code, std::string("rfc ") + code);
    std::snprintf(code, sizeof code, "628.%05d", i);
    b.row(std::string("Serviciu ") + code, std::string("rfd ") + code);
  }
  // The argument is evaluated before `row` appends anything, so `back()` is still the last detail
  // row and the range reads "rd 215 la 400".
  b.row("Total analitice", "rd " + first_detail + " la " + s.rows.back().code);
  s.correlations = {{"C001", "rd " + income, "=", "rd " + operating_income + " + " + financial_income},
                    {"C002", "rd " + turnover, ">=", "rd " + r4}};
  return s;
}

// Unlike the other two statements, the flow rows come from a table of titles and formulas, and the
// totals pick them out by position.
DemoStatement cash_flow() {
  DemoStatement s{"A003", "Fluxuri de numerar", "lei", "", {}, {}};
  Builder b(s);
  b.title("Fluxuri de numerar", "Exercitiul precedent", "Exercitiul curent");
  // Positions matter: the totals below use `codes[0]` to `codes[10]`, so inserting or reordering
  // entries there changes what they add up. The last entry matters too, since the correlation
  // compares the first flow with `codes.back()`.
  const char* flows[][2] = {
      {"Incasari de la clienti", "rul 5121 = 4111 + 5311 = 4111 + 5121 = 418 + 5311 = 418"},
      {"Incasari din alte creante", "rul 5121 = 461 + 5311 = 461 + 5121 = 7588"},
      {"Plati catre furnizori", "rul 401 = 5121 + 401 = 5311 + 408 = 5121 + 408 = 5311"},
      {"Plati catre furnizori de imobilizari", "rul 404 = 5121 + 404 = 5311 + 2131 = 5121"},
      {"Plati catre personal", "rul 421 = 5121 + 421 = 5311 + 425 = 5311"},
      {"Plati de contributii", "rul 4311 = 5121 + 4312 = 5121 + 444 = 5121"},
      {"Plati de impozite", "rul 4411 = 5121 + 4423 = 5121 + 635 = 5121"},
      {"Dobanzi incasate", "rul 5121 = 766 + 5124 = 766 + 5311 = 766"},
      {"Dobanzi platite", "rul 666 = 5121 + 666 = 5124 + 627 = 5121"},
      {"Credite primite", "rul 5121 = 1621 + 5124 = 1621 - 1621 = 5121"},
      {"Rambursari de credite", "rul 1621 = 5121 + 1621 = 5124 + 162 = 5311"},
      {"Diferente de curs", "rul 5124 = 765 - 665 = 5124 + 5121 = 765"},
      {"Viramente interne", "rul 581 = 5121 + 5311 = 581 - 581 = 5311"},
      {"Avansuri de trezorerie", "rul 542 = 5311 + 542 = 5121 - 5311 = 542"},
      {"Cheltuieli din avansuri", "rul 624 = 542 + 628 = 542 + 6 = 542"},
      {"Plati diverse", "rul 462 = 5121 + 462 = 5311 + 658 = 5121"},
      {"Incasari in numerar", "rul 531 = 4 + 531 = 7 + 531 = 58"},
      {"Plati in numerar", "rul 4 = 531 + 6 = 531 + 58 = 531"},
      {"Incasari bancare", "rul 512 = 4 + 512 = 1 + 512 = 7 + 512 = 58"},
      {"Plati bancare", "rul 4 = 512 + 1 = 512 + 6 = 512 + 58 = 512"},
      {"Incasari mari de la clienti", "rul 5121 = 4111 + 5311 = 4111 + 5124 = 4111 daca > 100000"},
      {"Plati mari la furnizori", "rul 401 = 5121 + 401 = 5124 + 404 = 5121 daca > 100000"},
      {"Sold net clienti - banca", "rul 5121 = 411 - 411 = 5121 + 5311 = 411"},
      {"TVA platita", "rul 4423 = 5121 + 4423 = 5311 + 4424 = 5121"},
      {"TVA compensata", "rul 4427 = 4426 + 4427 = 4423 - 4423 = 4427"},
      {"Trezorerie din exploatare", "rul 5 = 4 + 5 = 7 - 4 = 5 - 6 = 5"},
      {"Trezorerie din investitii", "rul 5 = 2 - 2 = 5 - 404 = 5"},
      {"Trezorerie din finantare", "rul 5 = 1 - 1 = 5 - 666 = 5"},
  };
  // Holds the codes of the 28 flows alone, "010" to "145". The client rows added next are not
  // recorded, so `codes.back()` remains the last entry of `flows`.
  std::vector<std::string> codes;
  for (const auto& f : flows) codes.push_back(b.row(f[0], f[1]));
  // Seven passes bring the statement from 29 to 36 rows. The bank account cycles through 00001,
  // 00002 and 00003 while the client number keeps rising, so client 4 is paired with bank account
  // 1 again.
  for (int i = 1; b.size() < 36; ++i) {
    char bank[16], client[16];
    std::snprintf(bank, sizeof bank, "5121.%05d", (i - 1) % 3 + 1);
    std::snprintf(client, sizeof client, "4111.%05d", i);
    b.row(std::string("Incasari de la ") + client,
          std::string("rul ") + bank + " = " + client + " + 5311 = " + client + " + 5124 = " + client);
  }
  // Becomes "rd 010 + 015 - 020 - 030 - 035 - 040". Position 3, payments to suppliers of fixed
  // assets, is left out here because the investment flow below subtracts it.
  const std::string ops = b.row("FLUX DIN EXPLOATARE", "rd " + codes[0] + " + " + codes[1] + " - " + codes[2] + " - " +
                                                          codes[4] + " - " + codes[5] + " - " + codes[6]);
  const std::string inv = b.row("FLUX DIN INVESTITII", "rd " + codes[7] + " - " + codes[3]);
  const std::string fin = b.row("FLUX DIN FINANTARE", "rd " + codes[9] + " - " + codes[10] + " - " + codes[8]);
  b.row("FLUX NET DE NUMERAR", "rd " + ops + " + " + inv + " + " + fin);
  b.row("Comparatie cu anul precedent", "nr 0", "rd " + ops + " col 2 - rd " + ops + " col 1");
  s.correlations = {{"C001", "rd " + codes[0], ">=", "rd " + codes.back()}};
  return s;
}

// Creates one statement table, opens it with its index in a new work area and lets `rows` fill it
// through two callbacks. `add` appends a record and `put` writes a field of the current one, so
// each record needs its `add` before its `put` calls. An unknown field name throws instead of
// being skipped.
template <class Fn>
void fill(const statements::StatementTable& table, const std::string& dir, Fn&& rows) {
  if (!statements::create_statement_table(table, dir)) throw std::runtime_error("cannot create " + std::string(table.file));
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int previous = areas.current_number();
  xb::table::UseSpec spec;
  spec.path = dir + std::string(table.file) + ".DBF";
  spec.indexes = {dir + std::string(table.index) + ".NTX"};
  // A fresh area leaves the caller's current table open, so the area number saved above can be
  // selected again at the end.
  spec.new_area = true;
  if (!areas.use(spec)) throw std::runtime_error("cannot open " + spec.path);
  xb::table::WorkArea& a = xb::table::current_table();
  auto put = [&](const char* field, const Value& v) {
    const int i = a.field_index(field);
    if (i < 0) throw std::runtime_error(std::string("no field ") + field);
    a.put(i, v);
  };
  auto add = [&] { a.append(); };
  rows(add, put);
  a.commit();  // written while the area is still current, where its keys are computed
  areas.close(a.number());
  areas.select(previous);
}

}  // namespace

// The order here is the order in which the statements' records are appended to the tables.
std::vector<DemoStatement> demo_statements() { return {balance_sheet(), profit_and_loss(), cash_flow()}; }

// `previous` and `current` are stored as the ledger locations of the two periods. They pair with
// columns 1 and 2, so swapping them would show each year's figures under the other year's heading.
void write_demo_group(const std::string& data_dir, const std::string& previous, const std::string& current) {
  std::string dir = data_dir;
  if (dir.back() != '/') dir += '/';
  const std::vector<DemoStatement> statements = demo_statements();
  for (const statements::StatementTable& table : statements::statement_tables()) {
    const std::string alias(table.alias);
    // The alias picks the records to write. A table whose alias matches no branch is still
    // created, but stays empty.
    fill(table, dir, [&](auto add, auto put) {
      if (alias == "grsd") {
        add();
        put("COD", Value(kDemoGroup));
        put("DENUMIRE", Value("Situatii financiare anuale"));
        put("CP01", Value(kPrevious));
        put("CP02", Value(kCurrent));
      } else if (alias == "grsi") {
        add();
        put("COD", Value(kDemoGroup));
        put("CP_S", Value("Anul 2023"));
        // Fields numbered 01 describe the previous year and those numbered 02 the current one, in
        // the same order as CP01 and CP02 in the group record. Dates and directory of a period
        // have to be changed together.
        put("DI01", Value(xb::Date::from_ymd(2022, 1, 1)));
        put("DS01", Value(xb::Date::from_ymd(2022, 12, 31)));
        put("P01", Value(previous));
        put("DI02", Value(xb::Date::from_ymd(2023, 1, 1)));
        put("DS02", Value(xb::Date::from_ymd(2023, 12, 31)));
        put("P02", Value(current));
      } else if (alias == "sitb") {
        for (const DemoStatement& s : statements) {
          add();
          put("COD", Value(s.code));
          put("DENUM", Value(s.name));
          put("UM_DEN", Value(s.unit_name));
          put("UM_FCT", Value(s.factor));
          // The profit and loss account prints in legal form.
          if (s.code == "A002") put("VEXP", Value("L"));
        }
      } else if (alias == "drdb") {
        for (const DemoStatement& s : statements) {
          for (const DemoRow& r : s.rows) {
            add();
            put("CODS", Value(s.code));
            put("CODR", Value(r.code));
            put("TIP", Value(std::string(1, r.title ? statements::kTitleRow : statements::kDataRow)));
            put("TITLU", Value(statements::make_title({r.text, "", "", ""})));
            put("FID", Value(r.title ? "N" : "N"));
            // One letter per column, preset to the primary mark for the full width. Only columns
            // that have a formula are overwritten below, so with two cells the rest keep the
            // preset. A row may not have more cells than this width.
            std::string prim(statements::kLettersWidth, statements::kPrimary);
            for (std::size_t c = 0; c < r.cells.size(); ++c) {
              put(statements::numbered_field("C", static_cast<int>(c + 1)).c_str(), Value(r.cells[c]));
              // Title cells are column definitions, not formulas, so they are stored but not
              // passed to the syntax check.
              if (r.title) continue;
              char derived = '0';
              // Called for the flag it leaves in `derived`, which becomes this column's letter;
              // the returned result is not used. The variable is reset to '0' for each cell, so
              // nothing carries over from the column before.
              formula::VERSYNTSIT(r.cells[c], derived);
              prim[c] = derived;
            }
            put("PRIM", Value(r.title ? statements::title_row_primary_flags() : prim));
            put("TR", Value(r.letters));
          }
        }
      } else if (alias == "corb") {
        for (const DemoStatement& s : statements) {
          for (const DemoCorrelation& c : s.correlations) {
            add();
            put("CODS", Value(s.code));
            put("CODC", Value(c.code));
            put("ST", Value(c.left));
            put("REL", Value(c.relation));
            put("DR", Value(c.right));
          }
        }
      }
    });
  }
}

// The ledgers are made under `data_dir`, but the group record gets just the directory names. The
// years 2022 and 2023 here have to agree with the period dates written by `write_demo_group`.
void make_demo_statements(const std::string& data_dir, LedgerSize size) {
  const std::filesystem::path dir(data_dir);
  make_ledger((dir / kPreviousYearDir).string(), ledger_spec(size, 2022, 1));
  make_ledger((dir / kCurrentYearDir).string(), ledger_spec(size, 2023, 2));
  write_demo_group(data_dir, kPreviousYearDir, kCurrentYearDir);
}

}  // namespace mkdemo
