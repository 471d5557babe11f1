// Filling the official balance-sheet files: the field-name rules, and runs
// on the demo's group B whose results an independent DBF reader
// (python3-dbfread) reads back; files made by another writer (python3-dbf).
#include "formula/official_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/ui/keys.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "official_fixture.h"
#include "xbase/filesystem.h"
#include "xbase/term/keys.h"

namespace formula {
namespace {

using testing::OfficialDemo;

TEST(OfficialFiles, CellFieldNames) {
  struct Case {
    const char* name;
    char type;
    bool cell;
    const char* suffix;
    const char* row;
    int column;
  } cases[] = {
      {"F10_0013", 'N', true, "10", "001", 3}, {"F20_1201", 'N', true, "20", "120", 1},
      {"FAB_XYZ9", 'N', true, "AB", "XYZ", 9}, {"F10_0010", 'N', false, "", "", 0},  // column 0
      {"F10_001A", 'N', false, "", "", 0},     {"F10_0013", 'C', false, "", "", 0},  // not numeric
      {"F10_00131", 'N', false, "", "", 0},    {"F10-0013", 'N', false, "", "", 0},
      {"G10_0013", 'N', false, "", "", 0},     {"CODI", 'N', false, "", "", 0},
  };
  for (const Case& c : cases) {
    const auto got = cell_field({c.name, c.type, 15, 2, 0});
    EXPECT_EQ(got.has_value(), c.cell) << c.name;
    if (got && c.cell) {
      EXPECT_EQ(*got, (CellField{c.suffix, c.row, c.column})) << c.name;
    }
  }
  EXPECT_TRUE(opens_cell_range("F10_"));
  EXPECT_TRUE(opens_cell_range("FXX_ABC"));
  EXPECT_FALSE(opens_cell_range("F10"));
  EXPECT_FALSE(opens_cell_range("CODI"));
}

TEST(OfficialFiles, DigitsAndWidths) {
  EXPECT_EQ(digits_of("41.20"), "4120");
  EXPECT_EQ(digits_of("0232-123456"), "0232123456");
  EXPECT_EQ(digits_of("tel. 0232 / 12 34"), "02321234");
  EXPECT_EQ(digits_of("fara"), "");
  EXPECT_EQ(leading_number("RO 11223344"), "11223344");
  EXPECT_EQ(leading_number("RO12A34"), "12");
  EXPECT_EQ(leading_number("RO"), "");
  const xb::dbf::Field n152{"F10_0011", 'N', 15, 2, 0}, n4{"CAEN", 'N', 4, 0, 0};
  EXPECT_TRUE(fits_field(n152, 123456789012.34));   // 15 characters
  EXPECT_FALSE(fits_field(n152, 1234567890123.4));  // 16
  EXPECT_TRUE(fits_field(n152, -12345678901.99));
  EXPECT_FALSE(fits_field(n152, -123456789012.0));
  EXPECT_TRUE(fits_field(n4, 9999));
  EXPECT_FALSE(fits_field(n4, 10000));
  EXPECT_TRUE(fits_field(n4, 9999.4));  // rounds to 9999
}

// The first record of a file as "FIELD=value" lines read by python3-dbfread
// (cells only when not 0).
std::map<std::string, std::string> first_record(const std::string& file, const xb::testing::TempDir& dir) {
  const std::string out = testing::python(
      "import dbfread\n"
      "t = list(dbfread.DBF('" + file + "', char_decode_errors='replace'))\n"
      "print('RECORDS=%d' % len(t))\n"
      "for k, v in (t[0].items() if t else []):\n"
      "    if k.startswith('F') and k[3:4] == '_' and v == 0: continue\n"
      "    print('%s=%r' % (k, v))\n",
      dir);
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return m;
}

// Values of B10 and B20: the first rows; row "010" of B20 is kept only as
// "10" (found without its leading "0"), and one text is no number.
void some_values(OfficialDemo& d) {
  d.values({{"B10", "010", {"1234.50", "7"}},
            {"B10", "015", {"abc", "-0.005"}},
            {"B20", "10", {"999999999999", " 12.3 "}}});
}

TEST(OfficialFiles, FillsIdentificationAndCellsThenKeepsTheIdentification) {
  OfficialDemo d;
  some_values(d);
  // The closing warning waits for a key: the screen is taken there.
  const std::string screen = d.screen_when_waiting([] { EXPECT_TRUE(OP_EXPDGFPJ()); });
  EXPECT_NE(screen.find("Campuri nemodificate (valoare nenumerica sau prea mare): F10_0151 "),
            std::string::npos)
      << screen;
  std::map<std::string, std::string> unit = first_record(d.unit_file(), d.dir);
  EXPECT_EQ(unit["RECORDS"], "1");
  EXPECT_EQ(unit["CAEN"], "4120");
  EXPECT_EQ(unit["CODI"], "11223344");
  EXPECT_EQ(unit["DENI"], "'DEMO CONSTRUCT SA'");
  EXPECT_EQ(unit["LOCAF"], "'Iasi'");
  EXPECT_EQ(unit["STRADAF"], "'Lapusneanu'");
  EXPECT_EQ(unit["NRF"], "'12'");
  EXPECT_EQ(unit["TELF"], "232123456");
  EXPECT_EQ(unit["REGCOMF"], "'J22/345/2001'");
  EXPECT_EQ(unit["ADMINF"], "'Popescu Ion'");
  EXPECT_EQ(unit["INTOCMITF"], "'Georgescu Ana'");
  std::map<std::string, std::string> data = first_record(d.data_file(), d.dir);
  EXPECT_EQ(data["RECORDS"], "1");
  EXPECT_EQ(data["CAEN"], "4120");
  EXPECT_EQ(data["CODI"], "11223344");
  EXPECT_EQ(data["F10_0101"], "1234.5");
  EXPECT_EQ(data["F10_0102"], "7.0");
  EXPECT_EQ(data["F10_0151"], "None");  // not a number: left as it was (blank)
  EXPECT_EQ(data["F10_0152"], "-0.01");  // rounded half away from zero
  EXPECT_EQ(data["F20_0101"], "999999999999.0");  // the widest N 15.2 takes
  EXPECT_EQ(data["F20_0102"], "12.3");
  // Every other cell field: 0 (no values record).
  EXPECT_EQ(data.size(), 9u);

  // A second run asks nothing, keeps UNITATE byte for byte and refreshes the
  // cells.
  const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
  d.values({{"B20", "015", {"5", "6"}}});
  d.keys("Enter\n");  // the warning
  EXPECT_TRUE(OP_EXPDGFPJ());
  EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
  data = first_record(d.data_file(), d.dir);
  EXPECT_EQ(data["RECORDS"], "1");
  EXPECT_EQ(data["F20_0151"], "5.0");
  EXPECT_EQ(data["F20_0152"], "6.0");
  EXPECT_EQ(data["F10_0101"], "1234.5");
}

// Files of another company, made by another writer: the question; Abandon
// leaves them byte for byte, " Da " replaces them.
TEST(OfficialFiles, AnotherCompanysFilesAskBeforeTheyAreEmptied) {
  OfficialDemo d;
  some_values(d);
  const std::string made = testing::python(
      "import dbf\n"
      "u = dbf.Table('" + d.unit_file() + "', 'CAEN N(4,0); CODI N(13,0); DENI C(40); TELF N(15,0)', dbf_type='db3')\n"
      "u.open(dbf.READ_WRITE)\n"
      "u.append((1234, 999, 'ALTA FIRMA SRL', 0))\n"
      "u.close()\n"
      "t = dbf.Table('" + d.data_file() + "', 'CAEN N(4,0); CODI N(13,0); F10_0101 N(15,2); F10_0102 C(15); X N(3,0)', dbf_type='db3')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append((1234, 999, 5.5, 'text', 1))\n"
      "t.close()\n"
      "print('made')\n",
      d.dir);
  ASSERT_NE(made.find("made"), std::string::npos) << made;
  const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
  const std::string data_bytes = xb::testing::read_bytes(d.data_file());
  std::string question;
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "", ui::native([&](std::span<const xb::Value>) {
                                    question = d.terminal.dump();
                                    return xb::Value();
                                  })));
  d.keys("F10\nEnter\n");  // " Abandon " is the default
  EXPECT_TRUE(OP_EXPDGFPJ());
  EXPECT_NE(question.find("999 - ALTA FIRMA SRL"), std::string::npos) << question;
  EXPECT_NE(question.find("Suprascrieti ?"), std::string::npos) << question;
  EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
  EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);

  // " Da ": both emptied and this company's; the C cell and the other field
  // are left alone (blank in the new record).
  d.keys("Left\nEnter\n");
  EXPECT_TRUE(OP_EXPDGFPJ());
  const std::map<std::string, std::string> unit = first_record(d.unit_file(), d.dir);
  EXPECT_EQ(unit.at("RECORDS"), "1");
  EXPECT_EQ(unit.at("CODI"), "11223344");
  EXPECT_EQ(unit.at("DENI"), "'DEMO CONSTRUCT SA'");
  const std::map<std::string, std::string> data = first_record(d.data_file(), d.dir);
  EXPECT_EQ(data.at("RECORDS"), "1");
  EXPECT_EQ(data.at("F10_0101"), "1234.5");
  EXPECT_EQ(data.at("F10_0102"), "''");
  EXPECT_EQ(data.at("X"), "None");
}

// What stops the filling before anything is opened or changed.
TEST(OfficialFiles, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    void (*setup)(OfficialDemo&);
    const char* message;
  } cases[] = {
      {"group", [](OfficialDemo&) { xb::rt().vars.assign("GRUPACURENTA", xb::Value("Z")); },
       "Grupa nu este initializata !"},
      {"fiscal code",
       [](OfficialDemo&) {
         for (xb::Value& pair : services::company_cache().fields->items) {
           if (pair.arr().at1(1).str_or() == "COD_FISCAL") pair.arr().items[1] = xb::Value("RO");
         }
       },
       "Cod fiscal absent sau eronat !"},
      {"catalog", [](OfficialDemo&) { services::X_DEL_FILE(xb::Value("bfin")); },
       "bfin -Nedefinit in Catalogul fisierelor"},
      {"missing", [](OfficialDemo& d) { ::unlink(d.data_file().c_str()); }, "UNITATE.DBF sau DATE.DBF absent in: "},
      {"no CODI",
       [](OfficialDemo& d) {
         ASSERT_TRUE(xb::table::create_table(d.data_file(), {{"CAEN", 'N', 4, 0, 0}, {"F10_0101", 'N', 15, 2, 0}}));
       },
       "Fisier DGFPJ eronat: DATE.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfficialDemo d;
    some_values(d);
    c.setup(d);
    const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
    const std::string data_bytes = xb::testing::read_bytes(d.data_file());
    const std::string screen = d.screen_when_waiting([] { EXPECT_TRUE(OP_EXPDGFPJ()); });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
    EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);
  }
}

// A number too wide for its cell field, or a group without extracted
// values, refuses the whole filling: the files (another company's, so the
// identification would be rewritten) stay byte for byte, and no question
// is asked first.
TEST(OfficialFiles, ATooWideNumberOrAGroupNotExtractedWritesNothing) {
  struct Case {
    const char* name;
    std::vector<OfficialDemo::Row> values;
    const char* message;
  };
  const Case cases[] = {
      {"too wide",
       {{"B10", "010", {"1234.50", "7"}}, {"B20", "10", {"99999999999999"}}, {"B20", "015", {"5", "-99999999999999"}}},
       "Valori prea mari, nimic completat: F20_0101,F20_0152"},
      {"not extracted", {{"A001", "0010", {"1"}}}, "Grupa B nu este extrasa !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfficialDemo d;
    d.values(c.values);
    const std::string made = testing::python(
        "import dbf\n"
        "u = dbf.Table('" + d.unit_file() + "', 'CAEN N(4,0); CODI N(13,0); DENI C(40)', dbf_type='db3')\n"
        "u.open(dbf.READ_WRITE)\n"
        "u.append((1234, 999, 'ALTA FIRMA SRL'))\n"
        "u.close()\n"
        "t = dbf.Table('" + d.data_file() + "', 'CAEN N(4,0); CODI N(13,0); F10_0101 N(15,2); F20_0101 N(15,2); "
        "F20_0152 N(15,2)', dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append((1234, 999, 5.5, 6.5, 7.5))\n"
        "t.close()\n"
        "print('made')\n",
        d.dir);
    ASSERT_NE(made.find("made"), std::string::npos) << made;
    const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
    const std::string data_bytes = xb::testing::read_bytes(d.data_file());
    const std::string screen = d.screen_when_waiting([] { EXPECT_TRUE(OP_EXPDGFPJ()); });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Suprascrieti"), std::string::npos) << screen;
    EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
    EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);
  }
}

}  // namespace
}  // namespace formula

namespace formula {
namespace {

// A DATE.DBF of 2,000 fields: a C cell field and fields outside the cell
// pattern are left alone, a narrow N field takes what fits, the rest get 0.
TEST(OfficialFiles, AWideFileWithOddFields) {
  OfficialDemo d;
  d.values({{"B10", "010", {"1234.50", "7"}}, {"B10", "015", {"12", "1"}}});
  std::vector<xb::dbf::Field> fields = {{"CAEN", 'N', 4, 0, 0},     {"CODI", 'N', 13, 0, 0},
                                        {"F10_0101", 'C', 15, 0, 0}, {"F10_0102", 'N', 3, 0, 0},
                                        {"F10_0151", 'N', 2, 0, 0},  {"NOTA", 'N', 5, 0, 0},
                                        {"F10_0152", 'N', 15, 2, 0}};
  for (int i = 0; fields.size() < 2000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d_%03d%d", 30 + i / 900, i / 9 % 100, i % 9 + 1);
    fields.push_back({name, 'N', 15, 2, 0});
  }
  ASSERT_TRUE(xb::table::create_table(d.data_file(), fields));
  d.keys("Enter\n");  // the warning
  EXPECT_TRUE(OP_EXPDGFPJ());
  const std::string out = testing::python(
      "import dbfread\n"
      "t = dbfread.DBF('" + d.data_file() + "')\n"
      "r = list(t)[0]\n"
      "print(len(t.field_names), r['CODI'], repr(r['F10_0101']), r['F10_0102'], r['F10_0151'], r['NOTA'],\n"
      "      r['F10_0152'], sum(1 for k, v in r.items() if k.startswith('F3') and v == 0))\n",
      d.dir);
  EXPECT_EQ(out, "2000 11223344 '' 7 12 None 1.0 1993\n");
}

// DATE.DBF held open by another station: the exclusive open retries, then
// asks " Reluare "/" Abandon ", nothing changed.
TEST(OfficialFiles, FilesInUseElsewhereAreLeftAsTheyWere) {
  OfficialDemo d;
  some_values(d);
  const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
  const std::string data_bytes = xb::testing::read_bytes(d.data_file());
  xb::Runtime other;
  {
    xb::RuntimeScope scope(other);
    ASSERT_TRUE(xb::testing::use(d.data_file(), "held", true));
  }
  const std::string screen = d.screen_when_waiting([] { OP_EXPDGFPJ(); });
  EXPECT_NE(screen.find("Incerc sa deschid EXCLUSIV fisierul Fisier: DATE.DBF (DGFPJ)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Abandon"), std::string::npos) << screen;
  EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
  EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);
  // Cut short at that question; once the other station lets go, the next
  // run opens them afresh and fills them.
  {
    xb::RuntimeScope scope(other);
    xb::table::work_areas().close_all();
  }
  d.keys("Enter\n");  // the closing warning
  EXPECT_TRUE(OP_EXPDGFPJ());
  const std::map<std::string, std::string> data = first_record(d.data_file(), d.dir);
  EXPECT_EQ(data.at("RECORDS"), "1");
  EXPECT_EQ(data.at("F10_0101"), "1234.5");
}

}  // namespace
}  // namespace formula

namespace formula {
namespace {

std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Files this company's run filled, then damaged or made read-only: the
// refusal names the file, neither file changes, nothing stays open and the
// program goes on; once the file is sound again the next run fills it.
TEST(OfficialFiles, DamagedOrReadOnlyFilesAreRefused) {
  using Bytes = std::string;
  constexpr std::size_t kAll = std::string::npos;
  struct Case {
    const char* name;
    bool unit;                                      // UNITATE.DBF, else DATE.DBF
    std::size_t keep;                               // the bytes kept
    std::vector<std::pair<std::size_t, char>> set;  // bytes changed
    int refused_with;                               // writing refused by the seam with this errno
    const char* message;
  } cases[] = {
      {"cut short", false, 20, {}, 0, "Fisier DGFPJ eronat: DATE.DBF"},
      {"empty", false, 0, {}, 0, "Fisier DGFPJ eronat: DATE.DBF"},
      {"header length past the end", true, kAll, {{8, '\xFF'}, {9, '\xFF'}}, 0, "Fisier DGFPJ eronat: UNITATE.DBF"},
      {"record count past the end", false, kAll, {{6, '\x7F'}}, 0, "Fisier DGFPJ eronat: DATE.DBF"},
      {"unknown version", true, kAll, {{0, '\x42'}}, 0, "Fisier DGFPJ eronat: UNITATE.DBF"},
      {"read-only", true, kAll, {}, EACCES, "Fisier DGFPJ protejat la scriere: UNITATE.DBF"},
      {"read-only medium", false, kAll, {}, EROFS, "Fisier DGFPJ protejat la scriere: DATE.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fs = std::make_unique<xb::FaultyFileSystem>();
    xb::FaultyFileSystem& faults = *fs;
    OfficialDemo d(std::move(fs));
    d.values({{"B10", "010", {"1234.50", "7"}}});
    ASSERT_TRUE(OP_EXPDGFPJ());  // both files now hold this company
    const std::string target = c.unit ? d.unit_file() : d.data_file();
    const Bytes sound = xb::testing::read_bytes(target);
    if (c.refused_with == 0) {
      Bytes damaged = sound.substr(0, c.keep);
      for (const auto& [at, byte] : c.set) damaged[at] = byte;
      xb::testing::write_bytes(target, damaged);
    } else {
      faults.fail(c.unit ? "/UNITATE.DBF" : "/DATE.DBF", c.refused_with, true);
    }
    d.values({{"B10", "015", {"5", "6"}}});
    const Bytes unit_bytes = xb::testing::read_bytes(d.unit_file());
    const Bytes data_bytes = xb::testing::read_bytes(d.data_file());
    const std::size_t descriptors = open_descriptors();
    const std::string screen = d.screen_when_waiting([] { EXPECT_TRUE(OP_EXPDGFPJ()); });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
    EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);
    EXPECT_EQ(open_descriptors(), descriptors);
    for (const char* alias : {"bfinU", "bfinD"}) {
      EXPECT_EQ(xb::table::work_areas().number_of(alias), 0) << alias;
      EXPECT_EQ(services::slot_of(alias), 0) << alias;
    }
    // Sound again: the next run opens both afresh and fills the new cells.
    if (c.refused_with == 0) {
      xb::testing::write_bytes(target, sound);
    } else {
      faults.clear();
    }
    EXPECT_TRUE(OP_EXPDGFPJ());
    const std::map<std::string, std::string> data = first_record(d.data_file(), d.dir);
    EXPECT_EQ(data.at("RECORDS"), "1");
    EXPECT_EQ(data.at("F10_0101"), "1234.5");
    EXPECT_EQ(data.at("F10_0151"), "5.0");
  }
}

}  // namespace
}  // namespace formula

namespace formula {
namespace {

// Another company's record in only one of the two files: the question is
// asked all the same, naming CODI - DENI of UNITATE's first record, or
// DATE's CODI with no name; " Abandon " changes nothing.
TEST(OfficialFiles, ARecordInEitherFileIsAskedAbout) {
  const struct {
    bool in_unit;
    const char* named;
  } cases[] = {{true, "999 - ALTA FIRMA SRL"}, {false, "999 - "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    OfficialDemo d;
    d.values({{"B10", "010", {"1234.50", "7"}}});
    const std::string made = testing::python(
        "import dbf\n"
        "t = dbf.Table('" + (c.in_unit ? d.unit_file() : d.data_file()) + "')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(" + (c.in_unit ? "{'codi': 999, 'deni': 'ALTA FIRMA SRL'}" : "{'codi': 999}") + ")\n"
        "t.close()\n"
        "print('made')\n",
        d.dir);
    ASSERT_NE(made.find("made"), std::string::npos) << made;
    const std::string unit_bytes = xb::testing::read_bytes(d.unit_file());
    const std::string data_bytes = xb::testing::read_bytes(d.data_file());
    std::string question;
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "", ui::native([&](std::span<const xb::Value>) {
                                      question = d.terminal.dump();
                                      return xb::Value();
                                    })));
    d.keys("F10\nEnter\n");
    EXPECT_TRUE(OP_EXPDGFPJ());
    EXPECT_NE(question.find("Suprascrieti ?"), std::string::npos) << question;
    const std::size_t at = question.find(c.named);
    ASSERT_NE(at, std::string::npos) << question;
    // Nothing more on the name's line of the box.
    const std::size_t after = at + std::string(c.named).size();
    EXPECT_EQ(question.find_first_not_of(' ', after), question.find("\xE2\x94\x82", after)) << question;
    EXPECT_EQ(xb::testing::read_bytes(d.unit_file()), unit_bytes);
    EXPECT_EQ(xb::testing::read_bytes(d.data_file()), data_bytes);
  }
}

}  // namespace
}  // namespace formula
