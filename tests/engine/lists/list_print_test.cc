// The lists of an engine file printed to a disk list: a columnar list with
// a group, its row numbers and totals, sorted through the temporary index
// and the area given back; a summary list; card lists side by side and by
// group; a command list without general commands.
#include "engine/lists/list_print.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/lists/card_list.h"
#include "engine/lists/columnar_list.h"
#include "engine/lists/handed_lists.h"
#include "engine/register.h"
#include "engine/engine_fixture.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "framework/services/text_tools.h"
#include "framework/ui/messages.h"
#include "print/job.h"
#include "print/report.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

using Journals = std::vector<std::pair<const char*, const char*>>;  // {APLIC, NRJUR}

struct ListsFixture {
  // `journals`: the journal types {APLIC, NRJUR}, catalogued as "tjur" with
  // the state table "stat" when given.
  explicit ListsFixture(const Journals& journals = {}) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow counter = testing::cmps_row("J_02", 'C', 4);
    counter.ll = "X";
    counter.tl = {"Nr."};
    testing::CmpsRow type = testing::cmps_row("J_01", 'C', 5);
    type.ll = "XX1 X";
    type.tl = {"Tipul notitei"};
    type.tg = "Tip";
    testing::CmpsRow amount = testing::cmps_row("J_03", 'N', 8, 2);
    amount.ll = "TT2 2";
    amount.tl = {"Suma", "lei"};
    amount.tg = "Suma";
    testing::CmpsRow hidden = testing::cmps_row("J_04", 'C', 6);
    hidden.ll = "XXXXX";
    hidden.open = false;
    testing::CmpsRow when = testing::cmps_row("J_02A", 'D', 8);  // between the row number and the amount
    when.ll = "X";
    when.tl = {"Data"};
    c.cmps = {counter, type, amount, hidden, when};
    testing::TflRow columnar = testing::tfl_row("J_", kTflList, "01", "Lista notite");
    columnar.tipl = "L";
    columnar.gr = {"J_01"};
    columnar.oper = {"", "8"};  // 8 lines per inch
    testing::TflRow summary = testing::tfl_row("J_", kTflList, "02", "Sumar");
    summary.tipl = "C";
    summary.gr = {"J_01"};
    testing::TflRow cards = testing::tfl_row("J_", kTflList, "03", "Fise");
    cards.tipl = "E";
    cards.nflut = 2;
    cards.oper = {"", "8"};
    testing::TflRow command = testing::tfl_row("J_", kTflList, "04", "Comanda");
    command.tipl = "P";
    testing::TflRow document = testing::tfl_row("J_", kTflList, "06", "Document");
    document.tipl = "D";
    document.oper = {"", "8"};
    testing::TflRow grouped_cards = testing::tfl_row("J_", kTflList, "05", "Fise pe tip");
    grouped_cards.tipl = "E";
    grouped_cards.nflut = 3;
    grouped_cards.gr = {"J_01"};
    grouped_cards.ff = {true};
    // A second row under list 01's key, record 7: a command list.
    testing::TflRow twin = testing::tfl_row("J_", kTflList, "01", "Lista geamana");
    twin.tipl = "P";
    c.tfl = {columnar, summary, cards, command, grouped_cards, document, twin};
    std::vector<testing::FixtureRow> rows;
    for (const auto& [t, n] : std::vector<std::pair<const char*, double>>{{"A", 1}, {"B", 4}, {"A", 2.5}}) {
      rows.push_back({{"SJ_01", Value(t)}, {"SJ_03", Value(n)}, {"SJ_04", Value("ascuns")},
                      {"SJ_02A", Value(xb::Date::from_ymd(2024, 3, static_cast<int>(n)))}});
    }
    const std::string p = dir.path + "/";
    ::mkdir((p + "LISTE").c_str(), 0777);
    services::testing::make_table(p + "LISTE/LST.DBF", services::layouts::lst(), {});
    // The application's record lets the access test pass; disk lists go to LISTE.
    services::testing::make_table(p + "APL.DBF", services::layouts::apl(),
                                  {{{"CODE", Value("B")},
                                    {"PW1", Value(services::H_ENCODE(std::string(10, ' ')))},
                                    {"PW2", Value(services::H_ENCODE(std::string(10, ' ')))}}});
    std::vector<services::testing::CatalogRow> extra = {{"lst", "LST", "LISTE", "Liste", "", {}, {}, false},
                                                        {"apl", "APL", "", "Aplicatii", "", {}, {}, false}};
    if (!journals.empty()) {
      std::vector<services::testing::Row> types;
      for (const auto& [application, journal] : journals) types.push_back({{"APLIC", Value(application)}, {"NRJUR", Value(journal)}});
      services::testing::make_table(p + "TJUR.DBF", {{"APLIC", 'C', 10, 0}, {"NRJUR", 'C', 3, 0}}, types);
      services::testing::make_table(p + "STAT.DBF", services::layouts::stat(), {{{"STARE", Value("LUCRU")}}});
      extra.push_back({"tjur", "TJUR", "", "Tipuri jurnale", "", {}, {}, false});
      extra.push_back({"stat", "STAT", "", "Stare", "", {}, {}, false});
    }
    make_engine_files(p, c, {{"J_", "Notite", "Nota", {"SJ_01"}, {rows}, {}}}, extra);
    host.declare(p, {"J_"});
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
    area = xb::table::work_areas().find("j_");
    xb::table::work_areas().make_current(area->number());
  }

  // Prints the prepared list to its disk list; the list's non-empty lines,
  // right-trimmed, the left margin taken off. `setup` may change the print
  // object first, as the print dialog would.
  std::vector<std::string> print(std::optional<PreparedList> list,
                                 const std::function<void(print::PrintObject&)>& setup = {}) {
    EXPECT_TRUE(list.has_value());
    if (!list) return {};
    print::PrintObject& o = list->object;
    o.set_destination("D");
    if (setup) setup(o);
    const Value body = list->body;
    EXPECT_TRUE(print::run_job(o, [&] {
      if (body.is_block()) xb::eval(body, {o.value()});
      else print::H_REPORT(o, o.summary());
    }));
    std::ifstream in(dir.path + "/LISTE/" + o.code() + ".LST", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t margin = std::string::npos;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string l = text.substr(at, end - at);
      at = end + 1;
      while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\f')) l.pop_back();
      const std::size_t lead = l.find_first_not_of(" \f");
      if (lead == std::string::npos) continue;
      margin = std::min(margin, lead);
      lines.push_back(l);
    }
    for (std::string& l : lines) l.erase(0, std::min(margin, l.find_first_not_of(" \f")));
    return lines;
  }

  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::table::WorkArea* area = nullptr;
};

// Each expected piece in a line after the previous piece's line.
void expect_in_order(const std::vector<std::string>& lines, const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  std::size_t line = 0;
  for (const std::string& piece : pieces) {
    while (line < lines.size() && lines[line].find(piece) == std::string::npos) ++line;
    ASSERT_LT(line, lines.size()) << "\"" << piece << "\" missing or out of order in\n" << all;
    ++line;
  }
}

// List 01 through SAL_PRINT: the records sorted by type through the
// temporary index, numbered within each type from 1, totals per type and
// for the list, the closed field left out; the area given back as it was.
TEST(ListPrint, AColumnarListWithAGroupAndTotals) {
  ListsFixture f;
  xb::PrivateFrame period;
  period.declare("NUMEPERIOADA", Value("Ianuarie 2026"));
  f.area->go_to(2);
  const int order = f.area->order();
  std::vector<std::string> lines;
  const Value block(xb::make_block([&](std::span<const Value>) {
    std::optional<ListDefinition> def = read_list_definition("J_", "01");
    EXPECT_TRUE(def.has_value());
    if (def) lines = f.print(columnar_list(*def));
    EXPECT_EQ(f.area->order_count(), 2);  // the file's index and the temporary one
    return Value();
  }));
  EXPECT_TRUE(SAL_PRINT(Value("01"), Value(), block).logical_or(false));
  ASSERT_FALSE(lines.empty());
  const std::string top = std::string(1, '\xDA');
  expect_in_order(lines, {"Lista notite - Ianuarie 2026", top, "Tipul notitei", "lei", " Tip: A", "1.00", "2.50",
                          " Total A:", " Tip: B", "4.00", " Total B:", " TOTAL:"});
  const auto line_with = [&lines](const std::string& piece) {
    for (const std::string& l : lines)
      if (l.find(piece) != std::string::npos) return l;
    return std::string();
  };
  // The frame column, the type in its 13 + 1 positions, then the row number
  // within the type (four wide) and the amount.
  for (const auto& [amount, type, number] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"1.00", "A", "   1"}, {"2.50", "A", "   2"}, {" 4.00", "B", "   1"}}) {
    std::string start = " ";
    start += type;
    start += std::string(13, ' ');
    start += number;
    EXPECT_EQ(line_with(amount).rfind(start, 0), 0u) << line_with(amount);
  }
  EXPECT_NE(line_with(" Total A:").find("3.50"), std::string::npos);
  EXPECT_NE(line_with(" Total B:").find("4.00"), std::string::npos);
  EXPECT_NE(line_with(" TOTAL:").find("7.50"), std::string::npos);
  EXPECT_EQ(line_with("ascuns"), "");
  // The date whole in its column, on the record's own line.
  EXPECT_NE(line_with("2.50").find("02/03/2024"), std::string::npos) << line_with("2.50");
  for (const std::string& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos) << l;
  const std::string& first_title = line_with(top);
  EXPECT_EQ(first_title.back(), '\xBF') << first_title;
  // Given back: the record, the order, no filter, no temporary index.
  EXPECT_EQ(f.area->recno(), 2u);
  EXPECT_EQ(f.area->order(), order);
  EXPECT_EQ(f.area->order_count(), 1);
  EXPECT_FALSE(f.area->has_filter());
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path + "/LISTE"))
    EXPECT_EQ(e.path().filename().string().rfind("MAN", 0), std::string::npos) << e.path();
}

// List 02, a summary: one line per type with its sum, no record lines; the
// grand total under " TOTAL:" (the label reaches past the first column).
TEST(ListPrint, ASummaryListPrintsOneLinePerGroup) {
  ListsFixture f;
  std::vector<std::string> lines;
  const Value block(xb::make_block([&](std::span<const Value>) {
    if (std::optional<ListDefinition> def = read_list_definition("J_", "02")) lines = f.print(columnar_list(*def));
    return Value();
  }));
  SAL_PRINT(Value("02"), Value(), block);
  int a = 0, b = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("1.00"), std::string::npos) << l;
    if (l.find("3.50") != std::string::npos) {
      ++a;
      EXPECT_NE(l.find("A"), std::string::npos) << l;
    }
    if (l.find("4.00") != std::string::npos && l.find("B") != std::string::npos) ++b;
  }
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  expect_in_order(lines, {"Sumar", "3.50", "4.00", "7.50"});
}

// Cards two across in the window's order (no group, no second index: here
// the natural order), and three across by type with a new page per type.
TEST(ListPrint, CardListsSideBySideAndByGroup) {
  struct Case {
    const char* list;
    std::vector<int> cards_per_row;
  };
  const Case cases[] = {{"03", {2, 1}}, {"05", {2, 1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.list);
    ListsFixture f;
    f.area->set_order(0);
    std::vector<std::string> lines;
    const std::string list = k.list;
    const Value block(xb::make_block([&](std::span<const Value>) {
      if (std::optional<ListDefinition> def = read_list_definition("J_", list)) lines = f.print(card_list(*def));
      return Value();
    }));
    SAL_PRINT(Value(k.list), Value(), block);
    std::vector<int> per_row;
    std::vector<std::string> types;
    for (const std::string& l : lines) {
      if (l.find('\xDA') != std::string::npos) per_row.push_back(static_cast<int>(std::count(l.begin(), l.end(), '\xDA')));
      for (std::size_t at = l.find("Tip"); at != std::string::npos; at = l.find("Tip", at + 1)) {
        const std::size_t colon = l.find(": ", at);
        if (colon != std::string::npos) types.push_back(l.substr(colon + 2, 1));
      }
    }
    EXPECT_EQ(per_row, k.cards_per_row);
    const std::vector<std::string> order = list == "03" ? std::vector<std::string>{"A", "B", "A"}
                                                        : std::vector<std::string>{"A", "A", "B"};
    EXPECT_EQ(types, order);
  }
}

// A command list without the general-command table says so and fails.
TEST(ListPrint, ACommandListWithoutGeneralCommands) {
  ListsFixture f;
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_FALSE(SAL_PRINT(Value("04")).logical_or(true));
  std::string shown;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  EXPECT_NE(shown.find("Comenzi generale nedefinite !"), std::string::npos) << shown;
}

// A document list calls the document routine only in a program that
// declares tdoc_mode true, with the journal key, the document key, the
// state table's MANEVRA (default "M") and OPER2's first character; the
// journal code comes from the first journal type naming the application.
TEST(ListPrint, ADocumentListAndTheJournalCode) {
  static std::vector<std::string> calls;  // the routine stays registered after the test
  calls.clear();
  xb::process_registry()->add("TDOC_PDHM2", [](xb::Args& a) {
    calls.push_back(a.str(0) + "|" + a.str(1) + "|" + a.str(2) + "|" + std::to_string(a.integer(3)));
    return Value(true);
  });
  {
    // No journal type names the application: the message, nothing printed.
    ListsFixture f(Journals{{"X", "J1"}});
    xb::PrivateFrame program;
    program.declare("H_APPLCODE", Value("B"));
    program.declare("tdoc_mode", Value(true));
    xb::PrivateFrame batch;
    batch.declare("APELBAT", Value(true));
    ui::H_SETBAT(Value(true), Value(), Value());
    std::string code;
    EXPECT_FALSE(SAL_CODJRN(code));
    EXPECT_TRUE(SAL_PRINT(Value("06")).logical_or(false));
    std::string shown;
    for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
    ui::H_SETBAT(Value(false), Value(), Value());
    EXPECT_NE(shown.find("Aplicatia nu are tip jurnal asociat !"), std::string::npos) << shown;
    EXPECT_TRUE(calls.empty());
  }
  ListsFixture f(Journals{{"XA", "J1"}, {"CB", "J2"}, {"B", "J3"}});
  xb::PrivateFrame program;
  program.declare("H_APPLCODE", Value("B"));
  EXPECT_TRUE(SAL_PRINT(Value("06")).logical_or(false));
  EXPECT_TRUE(calls.empty());  // no tdoc_mode: nothing
  program.declare("tdoc_mode", Value(true));
  std::string code;
  EXPECT_TRUE(SAL_CODJRN(code));
  EXPECT_EQ(code, "J2");
  program.declare("cJurnal", Value(""));
  EXPECT_TRUE(xb::eval_text("SAL_CODJRN(@cJurnal)").logical_or(false));
  EXPECT_EQ(xb::rt().vars.get("cJurnal").str_or(), "J2");
  EXPECT_TRUE(SAL_PRINT(Value("06")).logical_or(false));
  EXPECT_EQ(calls, (std::vector<std::string>{"J2J_06 A|J_06_A|M|8"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// OPER2 beginning with "8" asks columnar and card lists for 8 lines per
// inch; the signature lines under the list print without the total band's
// bold; cards on sheets start at the top row the spacing worked out.
TEST(ListPrint, LineDensityBoldOffSignatureAndTheCardsTopRow) {
  ListsFixture f;
  struct Case {
    const char* list;
    int lpi;
  };
  for (const Case& c : {Case{"01", 8}, Case{"02", 6}, Case{"03", 8}, Case{"05", 6}}) {
    const std::optional<ListDefinition> def = read_list_definition("J_", c.list);
    ASSERT_TRUE(def.has_value()) << c.list;
    const std::optional<PreparedList> list = def->kind == 'E' ? card_list(*def) : columnar_list(*def);
    ASSERT_TRUE(list.has_value()) << c.list;
    EXPECT_EQ(list->object.line_density(), c.lpi) << c.list;
  }

  const auto bold = [](print::PrintObject& o) { o.set_toggle(0, {false, "<b>", "</b>"}); };
  std::vector<std::string> lines;
  SAL_PRINT(Value("01"), Value(), Value(xb::make_block([&](std::span<const Value>) {
              lines = f.print(columnar_list(*read_list_definition("J_", "01")), bold);
              return Value();
            })));
  int totals = 0, signatures = 0;
  for (const std::string& l : lines) {
    if (l.find(" TOTAL:") != std::string::npos) totals += l.find("<b>") != std::string::npos;
    if (l.find("Intocmit cu") != std::string::npos) {
      ++signatures;
      EXPECT_EQ(l.find("<b>"), std::string::npos) << l;
    }
  }
  EXPECT_EQ(totals, 1);  // the band itself stays bold
  EXPECT_EQ(signatures, 1);

  // Sheets of 60 lines; cards 5 lines high (frame, company and period,
  // rule, one body line, frame): 8 fit with 60 - 40 = 20 left, a gap of
  // INT(20 / 8 / 2) = 1 around each and a top row of INT((20 - 16) / 2) = 2.
  std::optional<print::PrintObject> cards;
  std::vector<std::string> card_lines;
  SAL_PRINT(Value("03"), Value(), Value(xb::make_block([&](std::span<const Value>) {
              card_lines = f.print(card_list(*read_list_definition("J_", "03")), [&](print::PrintObject& o) {
                o.set_page_length(60);
                cards = o;
              });
              return Value();
            })));
  ASSERT_TRUE(cards.has_value());
  ASSERT_GE(card_lines.size(), 5u);
  EXPECT_EQ(cards->top_row(), 2);
}

// The row a menu offered is the one printed, even beside another row under
// the same key; a record that is not the list's row is looked up by number.
TEST(ListPrint, TheListRowChosenByItsRecord) {
  ListsFixture f;
  EXPECT_EQ(read_list_definition("J_", "01")->title, "Lista notite");
  EXPECT_EQ(read_list_definition("J_", "01", 7)->title, "Lista geamana");
  EXPECT_EQ(read_list_definition("J_", "01", 2)->title, "Lista notite");   // list 02's row
  EXPECT_EQ(read_list_definition("J_", "01", 99)->title, "Lista notite");  // past the end
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_FALSE(xb::eval_text("SAL_PRINT('01', 7)").logical_or(true));  // the command list's answer
  std::string shown;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  EXPECT_NE(shown.find("Comenzi generale nedefinite !"), std::string::npos) << shown;
}

}  // namespace
}  // namespace engine
