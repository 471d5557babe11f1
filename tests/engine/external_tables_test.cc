// External tables from stored formulas: reads by key and by condition,
// writes that bump NB_UPD, appends, deletions, copies of the engine file,
// the four ext slots, the stops on faulty arguments; and the refill of the
// engine file from a table or a text file, which never empties the file
// when the source is missing.
#include "engine/external_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/descriptor_load.h"
#include "engine/record_variables.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

struct ExternalFixture {
  ExternalFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'C', 4), testing::cmps_row("J_02", 'N', 8, 2),
              testing::cmps_row("X_01", 'C', 4), testing::cmps_row("X_02", 'N', 8, 2)};
    const std::vector<testing::FixtureRow> notes = {{{"SJ_01", Value("A")}, {"SJ_02", Value(1)}},
                                                    {{"SJ_01", Value("B")}, {"SJ_02", Value(2)}},
                                                    {{"SJ_01", Value("C")}, {"SJ_02", Value(3)}}};
    const std::vector<testing::FixtureRow> ext = {{{"SX_01", Value("K1")}, {"SX_02", Value(1)}},
                                                  {{"SX_01", Value("K2")}, {"SX_02", Value(2)}},
                                                  {{"SX_01", Value("L1")}, {"SX_02", Value(7)}}};
    services::testing::CatalogRow text;
    text.alias = "imp";
    text.name = "IMPORT";
    text.user = "Import";
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {}, notes, {}}, {"X_", "Externe", "Externa", {"SX_01"}, ext, {}}},
                      {text});
    xb::testing::build_table(dir.path + "/IMPORT.DBF", {{"COD", 'C', 4, 0, 0}}, "MKIMP", [](xb::table::WorkArea&) {});
    host.frame.declare("fil_imp");
    host.frame.declare("V");
    host.declare(dir.path + "/", {"J_", "X_"});
    eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "E"));
    eval_text("DBSELECTAREA('j_')");
  }
  ~ExternalFixture() { close_external_tables(); }
  xb::table::WorkArea& x() { return *xb::table::work_areas().find("x_"); }
  std::vector<std::string> ext_rows() {
    std::vector<std::string> out;
    xb::table::WorkArea& a = x();
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out.push_back(std::string(a.deleted() ? "*" : "") + xb::trim(a.get(a.field_index("SX_01")).str()) + "=" +
                    std::to_string(static_cast<int>(a.get(a.field_index("SX_02")).num())) + "/" +
                    std::to_string(static_cast<int>(a.get(a.field_index("NB_UPD")).num())));
    }
    return out;
  }
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out.push_back(std::string(a.deleted() ? "*" : "") + xb::trim(a.get(a.field_index("SJ_01")).str()) + "=" +
                    std::to_string(static_cast<int>(a.get(a.field_index("SJ_02")).num())));
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(ExternalTables, ReadsByKeyAndByCondition) {
  ExternalFixture f;
  EXPECT_DOUBLE_EQ(eval_text("EXT_CIT('x_', '\"K2\"', 'V', 'SX_02')").num(), 2);
  EXPECT_DOUBLE_EQ(eval_text("V").num(), 2);
  EXPECT_EQ(eval_text("ALIAS()").str(), "J_");  // the caller's area again
  EXPECT_EQ(eval_text("EXT_CIT('x_', 'SX_02 > 5', , 'SX_01')").str(), "L1  ");
  // The current row satisfies the condition: it is taken as it is.
  EXPECT_EQ(eval_text("EXT_CIT('x_', 'SX_02 > 1', {{'V', 'SX_01'}, {, 'SX_02 * 2'}})").num(), 14);
  EXPECT_EQ(eval_text("V").str(), "L1  ");
  EXPECT_EQ(eval_text("EXT_CIT('x_', 'SX_02 < 2', 'V', 'SX_01')").str(), "K1  ");  // else the first from the top
  EXPECT_TRUE(eval_text("EXT_EXISTA('x_', '\"L\"')").logical());
  EXPECT_FALSE(eval_text("EXT_EXISTA('x_', '\"M\"')").logical());
  EXPECT_FALSE(eval_text("EXT_EXISTA('x_', 'SX_02 = 99')").logical());
  // The target of a read may be a column of the caller's area.
  eval_text("DBGOTO(1)");
  eval_text("EXT_CIT('x_', '\"L1\"', 'SJ_02', 'SX_02')");
  EXPECT_DOUBLE_EQ(eval_text("SJ_02").num(), 7);
  EXPECT_EQ(eval_text("fil_ext1").num(), xb::table::work_areas().find("x_")->number());
}

TEST(ExternalTables, WritesAppendsAndDeletesBumpingTheCounter) {
  ExternalFixture f;
  EXPECT_TRUE(eval_text("EXT_SCR('x_', '\"K1\"', 'SX_02', 'SJ_02 + 40')").logical());  // J_ on record 1
  EXPECT_FALSE(eval_text("EXT_SCR('x_', '\"ZZ\"', 'SX_02', '0')").logical());
  EXPECT_TRUE(eval_text("EXT_ADAUGA('x_', {{'SX_01', '\"N1\"'}, {'SX_02', '9'}})").logical());
  EXPECT_EQ(f.ext_rows(), (std::vector<std::string>{"K1=41/1", "K2=2/0", "L1=7/0", "N1=9/1"}));
  EXPECT_TRUE(eval_text("EXT_STERGERE('x_', '\"K\"')").logical());
  EXPECT_EQ(f.ext_rows(), (std::vector<std::string>{"*K1=41/1", "*K2=2/0", "L1=7/0", "N1=9/1"}));
  EXPECT_TRUE(eval_text("EXT_STERGERE('x_', 'SX_02 > 8')").logical());
  EXPECT_FALSE(eval_text("EXT_STERGERE('x_', 'SX_02 > 100')").logical());
  EXPECT_TRUE(eval_text("EXT_STERGERE('x_')").logical());
  EXPECT_EQ(f.x().lastrec(), 0u);  // opened exclusively here: zapped
}

TEST(ExternalTables, CopiesTheEngineFileIntoATable) {
  ExternalFixture f;
  eval_text("DBGOTO(2)");
  EXPECT_TRUE(eval_text("EXT_COPIERE('x_', 'J_02 > 1', {{'SX_01', 'J_01'}, {'SX_02', 'J_02 * 10'}}, , .T.)").logical());
  EXPECT_EQ(f.ext_rows(), (std::vector<std::string>{"B=20/1", "C=30/1"}));
  EXPECT_EQ(eval_text("RECNO()").num(), 2);  // the engine file's record is put back
}

// A computed number wider than its column is kept as asterisks, the rows
// are written with the rest, and the field is named once per call.
TEST(ExternalTables, ANumberTooWideIsMarkedOnceAndTheRowsKept) {
  struct Case {
    const char* call;
    const char* alias;
    const char* column;
    int starred;  // rows whose column is all asterisks
    int rows;     // rows in the table after
  };
  const Case cases[] = {
      {"EXT_SCR('x_', '\"K1\"', 'SX_02', '1000000000')", "x_", "SX_02", 1, 3},
      {"EXT_ADAUGA('x_', {{'SX_01', '\"N1\"'}, {'SX_02', '-1000000000'}})", "x_", "SX_02", 1, 4},
      {"EXT_COPIERE('x_', '.T.', {{'SX_01', 'J_01'}, {'SX_02', 'J_02 * 100000000'}}, , .T.)", "x_", "SX_02", 3, 3},
      {"EXT_CIT('x_', '\"K2\"', 'SJ_02', 'SX_02 * 100000000')", "j_", "SJ_02", 1, 3},
      {"EXT_FIS_ADAUGARE('x_', '.T.', {{'J_01', 'SX_01'}, {'J_02', 'SX_02 * 100000000'}})", "j_", "SJ_02", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ExternalFixture f;
    xb::PrivateFrame batch;
    batch.declare("APELBAT", Value(true));
    ui::H_SETBAT(Value(true), Value(), Value());
    eval_text(c.call);
    std::string said;
    for (const Value& m : ui::H_MESBAT("*   .").arr().items) said += m.str() + "|";
    ui::H_SETBAT(Value(false), Value(), Value());
    const std::string field = std::string(c.column).substr(1);
    const std::size_t first = said.find("Valoare prea mare pentru cimp, marcat cu *: " + field + "|");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("Valoare prea mare", first + 1), std::string::npos) << said;
    xb::table::WorkArea& a = *xb::table::work_areas().find(c.alias);
    int starred = 0, rows = 0;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      if (a.deleted()) continue;
      ++rows;
      starred += a.raw(a.field_index(c.column)) == "********";
    }
    EXPECT_EQ(starred, c.starred);
    EXPECT_EQ(rows, c.rows);
  }
}

// A number kept as asterisks reads as 0; passed on unchanged it stays the
// mark (named in the message), while a formula's value is written as usual.
TEST(ExternalTables, AMarkedNumberPassedOnUnchangedStaysTheMark) {
  struct Case {
    const char* call;
    const char* alias;  // where the result is read
    std::uint32_t row;
    const char* column;
    const char* stored;
    bool said;  // the field named in the message
  };
  // X_ row K2 and J_ record 1 hold marked amounts; the caller stands on J_ record 1.
  const Case cases[] = {
      {"EXT_CIT('x_', '\"K2\"', 'SJ_02', 'SX_02')", "j_", 1, "SJ_02", "********", true},
      {"EXT_CIT('x_', '\"K2\"', 'SJ_02', 'x_->SX_02')", "j_", 1, "SJ_02", "********", true},
      {"EXT_CIT('x_', '\"K2\"', 'SJ_02', 'SX_02 + 1')", "j_", 1, "SJ_02", "    1.00", false},
      {"EXT_CIT('x_', '\"K1\"', 'SJ_02', 'SX_02')", "j_", 1, "SJ_02", "    1.00", false},
      {"EXT_CIT('x_', '\"K2\"', 'J_02', 'SX_02')", "j_", 2, "SJ_02", "********", true},  // the record's write
      {"EXT_SCR('x_', '\"K1\"', 'SX_02', 'SJ_02')", "x_", 1, "SX_02", "********", true},
      {"EXT_SCR('x_', '\"K1\"', 'SX_02', 'J_02')", "x_", 1, "SX_02", "********", true},
      {"EXT_SCR('x_', '\"K1\"', 'SX_02', 'SJ_02 * 2')", "x_", 1, "SX_02", "    0.00", false},
      {"EXT_ADAUGA('x_', {{'SX_01', '\"N1\"'}, {'SX_02', 'SJ_02'}})", "x_", 4, "SX_02", "********", true},
      {"EXT_ADAUGA('x_', {{'SX_01', '\"N1\"'}, {'SX_02', '0'}})", "x_", 4, "SX_02", "    0.00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ExternalFixture f;
    eval_text("EXT_SCR('x_', '\"ZZ\"', 'SX_02', '0')");  // opens X_ for writing, writes nothing
    for (const char* alias : {"x_", "j_"}) {
      xb::table::WorkArea& a = *xb::table::work_areas().find(alias);
      a.go_to(alias == std::string("x_") ? 2 : 1);
      a.put_raw(a.field_index(alias == std::string("x_") ? "SX_02" : "SJ_02"), "********");
      a.flush();
    }
    xb::table::WorkArea& notes = *xb::table::work_areas().find("j_");
    // The engine's record variables of the record the caller stands on.
    const bool variables = std::string(c.call).find("'J_02'") != std::string::npos;
    notes.go_to(variables && std::string(c.call).starts_with("EXT_CIT") ? 2 : 1);
    xb::PrivateFrame frame;
    frame.declare("APELBAT", Value(true));
    ASSERT_TRUE(load_descriptors());
    declare_record_variables(frame);
    read_record_variables(notes);
    ui::H_SETBAT(Value(true), Value(), Value());
    eval_text(c.call);
    if (variables) write_record_variables(notes);
    std::string said;
    for (const Value& m : ui::H_MESBAT("*   .").arr().items) said += m.str() + "|";
    ui::H_SETBAT(Value(false), Value(), Value());
    const std::string message = "marcat cu *: " + std::string(c.column).substr(1);
    EXPECT_EQ(said.find(message) != std::string::npos, c.said) << said;
    xb::table::WorkArea& a = *xb::table::work_areas().find(c.alias);
    a.go_to(c.row);
    EXPECT_EQ(std::string(a.raw(a.field_index(c.column))), c.stored);
  }
}

TEST(ExternalTables, FaultyArgumentsStop) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"EXT_CIT('x_', 'SX_02 >', 'V', 'SX_02')", "parametru cheie/conditie din ext_cit() !"},
      {"EXT_CIT('x_', '.T.', {{'V'}}, 'SX_02')", "lista de parametri incorecta pentru functia ext_cit() !"},
      {"EXT_SCR('x_', '(', 'SX_02', '1')", "parametru cheie/conditie din ext_scr() !"},
      {"EXT_SCR('x_', '\"K1\"', 'SX_99', '1')", "Cimpul SX_99 nu exista in fisierul"},
      {"EXT_COPIERE('x_', '+', 'SX_01', 'J_01')", "parametru conditie din ext_copiere() !"},
      {"EXT_COPIERE('x_', '.T.', 5, 'J_01')", "lista de parametri incorecta pentru functia ext_copiere() !"},
      {"EXT_EXISTA('zz', '.T.')", "fisier inexistent zz"},
      {"EXT_EXISTA('imp', '\"A\"')", "cheie eronata sau fisier extern fara index !"},
  };
  for (const Case& c : cases) {
    ExternalFixture f;
    const services::testing::Ending e = services::testing::run_to_end(f.host.t, [&] { eval_text(c.call); });
    EXPECT_EQ(e.code, 1) << c.call;
    EXPECT_NE(e.console.find(c.message), std::string::npos) << c.call << ": " << e.console;
  }
}

TEST(ExternalTables, AFifthTableHasNoSlot) {
  ExternalFixture f;
  for (const char* alias : {"x_", "cmps", "cmpf", "tfl"})
    eval_text(std::string("EXT_EXISTA('") + alias + "', '.F.')");
  const services::testing::Ending e =
      services::testing::run_to_end(f.host.t, [] { eval_text("EXT_EXISTA('j_', '.F.')"); });
  EXPECT_NE(e.console.find("fisier extern in plus: j_"), std::string::npos) << e.console;
}

TEST(ExternalRefill, FromATableAndFromATextFile) {
  ExternalFixture f;
  EXPECT_TRUE(eval_text("EXT_FIS_ADAUGARE('x_', 'SX_02 < 5', {{'J_01', 'SX_01'}, {'J_02', 'SX_02 * 10'}})").logical());
  // Zapped (open exclusively), then one record per source row.
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"K1=10", "K2=20"}));

  // A missing text file leaves the engine file as it was.
  EXPECT_EQ(external_file_name("imp"), f.dir.path + "/IMPORT");
  EXPECT_FALSE(eval_text("EXT_FIST_ADAUGARE('imp', '.T.', 'J_01', 'TFLD(\";\", 1)')").logical());
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"K1=10", "K2=20"}));

  {
    std::ofstream out(f.dir.path + "/IMPORT.TXT", std::ios::binary);
    out << "P;1\r\nQ;2\nskip;0\rR;\"3\"";  // mixed line ends, no last line end
  }
  EXPECT_TRUE(eval_text("EXT_FIST_ADAUGARE('imp', 'TFLD(\";\", 1) <> \"skip\"', "
                        "{{'J_01', 'TFLD(\";\", 1)'}, {'J_02', 'VAL(TFLD(\";\", 2, CHR(34)))'}}, , .F.)")
                  .logical());
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"K1=10", "K2=20", "P=1", "Q=2", "R=3"}));
}

TEST(ExternalRefill, DeletedRecordsAreTakenAgainInPhysicalOrder) {
  ExternalFixture f;
  // A shared engine file: its records are marked, then taken again.
  xb::table::work_areas().close(xb::table::work_areas().find("j_")->number());
  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
  eval_text("DBSELECTAREA('j_')");
  {
    std::ofstream out(f.dir.path + "/IMPORT.TXT", std::ios::binary);
    out << "U;5\r\nW;6\r\n";
  }
  EXPECT_TRUE(eval_text("EXT_FIST_ADAUGARE('imp', '.T.', {{'J_01', 'TFLD(\";\")'}, {'J_02', 'VAL(TFLD(\";\"))'}})")
                  .logical());
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"U=5", "W=6", "*C=3"}));
  EXPECT_FALSE(xb::table::work_areas().find("j_")->file_locked());
}

// Pairs that only take a piece of the line are taken without their
// formulas: each import runs once so and once with every source in
// brackets (evaluated), and both leave the same records and messages. The
// lines have fewer pieces than pairs, a number too wide for J_02 (N 8.2),
// a quote, pieces by length; later pairs read what earlier ones wrote and
// go on from the piece they took last.
TEST(ExternalRefill, PiecePairsTakeWhatTheirFormulasGive) {
  const std::string text =
      "A;1.5;20240229;*q*;k\r\n"
      "B\r\n"
      "C;123456789;x\r\n"
      "D;-0.004;2024;'z';w;v\r\n"
      ";;;;\r\n";
  const std::vector<std::vector<std::string>> imports = {
      {"{'J_01', 'TFLD(\";\", 1)'}", "{'J_02', 'VAL(TFLD(\";\", 2))'}", "{'V', 'STOD(TFLD(\";\", 3))'}",
       "{'W', 'TFLD(\";\", 4, \"*\")'}", "{'J_01', 'LEFT(J_01, 1) + W + TFLD(\";\") + DTOS(V)'}"},
      {"{'J_02', 'VAL( tfld ( \";\" , 2 ) )'}", "{'J_01', 'TFLD(\";\")'}", "{'', 'TFLD(1)'}",
       "{'J_01', 'J_01 + TFLD(2) + TFLD(1, 1)'}"},
      {"{'J_01', 'TFLD(2, 3)'}", "{'J_02', 'VAL(TFLD(3))'}", "{'J_01', 'J_01 + STR(J_02, 4)'}"},
  };
  for (const std::vector<std::string>& pairs : imports) {
    std::vector<std::string> seen[2];
    std::string said[2];
    for (const bool evaluated : {false, true}) {
      ExternalFixture f;
      {
        std::ofstream out(f.dir.path + "/IMPORT.TXT", std::ios::binary);
        out << text;
      }
      std::string call = "EXT_FIST_ADAUGARE('imp', '.T.', {";
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::string pair = pairs[i];
        if (evaluated) {
          pair.insert(pair.find(", '") + 3, "(");
          pair.insert(pair.size() - 2, ")");
        }
        call.append(i ? ", " : "").append(pair);
      }
      call += "})";
      SCOPED_TRACE(call);
      xb::PrivateFrame batch;
      batch.declare("APELBAT", Value(true));
      ui::H_SETBAT(Value(true), Value(), Value());
      EXPECT_TRUE(eval_text(call).logical());
      for (const Value& m : ui::H_MESBAT("*   .").arr().items) said[evaluated] += m.str() + "|";
      ui::H_SETBAT(Value(false), Value(), Value());
      xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
      for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
        a.go_to(r);
        seen[evaluated].push_back(std::string(a.raw(a.field_index("SJ_01"))) + "|" +
                                  std::string(a.raw(a.field_index("SJ_02"))));
      }
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(said[0], said[1]);
    if (&pairs == &imports[0]) {
      EXPECT_EQ(seen[0], (std::vector<std::string>{"Aqk2|    1.50", "B   |    0.00", "C   |********", "D'z'|    0.00",
                                                   "    |    0.00"}));
      EXPECT_NE(said[0].find("Valoare prea mare pentru cimp, marcat cu *: J_02|"), std::string::npos) << said[0];
    }
  }
}

}  // namespace
}  // namespace engine
