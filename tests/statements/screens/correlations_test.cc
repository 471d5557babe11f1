// The correlations on the demo directory, driven by keys on the headless
// screen: the term and condition rules of the form, adding, editing the
// condition, the selective delete of what the browse shows and the list's
// print object.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "framework/services/blanks.h"
#include "xbase/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/correlations.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "support/esc_on_write.h"
#include "formula/extraction/runs.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/records.h"
#include "print/print_object.h"
#include "statements/screens/table_window.h"
#include "xbase/table/areas.h"
#include "xbase/filesystem.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/screen_text.h"

namespace statements::screens {
namespace {

std::string field(const char* name) {
  xb::table::WorkArea& a = xb::table::aliased_table("corb");
  return std::string(a.raw(a.field_index(name)));
}

// The correlation codes of the table (live records), "CODS CODC" each.
std::vector<std::string> correlations() {
  std::vector<std::string> out;
  xb::table::WorkArea& a = xb::table::aliased_table("corb");
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    out.push_back(field("CODS") + " " + field("CODC"));
  }
  return out;
}

// An add refused in a field: the message waits for a key and nothing is
// stored.
TEST(Correlations, AddRefusesBadFieldsWhereTheyAreTyped) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"\"Z001\"\nEnter\n", "Situatie INEXISTENTA !"},
      {"\"A001\"\nEnter\n\"C001\"\nEnter\n", "Corelatie EXISTENTA !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 10 rd\"\nEnter\n", "Eroare de sintaxa la cuvintul 3 !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"sid 411\"\nEnter\n", "Eroare de sintaxa la cuvintul 1 !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"(1+\"\nEnter\n", "Eroare de sintaxa la cuvintul 1 !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"(1+)\"\nEnter\n", "Eroare de sintaxa !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 1\"\nEnter\n\"=>\"\nEnter\n", "Relatie nepermisa !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 1\"\nEnter\nEnter\n", "Relatie nepermisa !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 1\"\nEnter\n\"=\"\nEnter\n\"rd\"\nEnter\n",
       "Eroare de sintaxa la cuvintul 2 !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 1\"\nEnter\n\"=\"\nEnter\n\"rd 2\"\nEnter\n\"rd 1 rd 2\"\nEnter\n",
       "Termen stinga: expresie vida !"},
      {"\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 1\"\nEnter\n\"=\"\nEnter\n\"rd 2\"\nEnter\n\"rd 1 = rd\"\nEnter\n",
       "Termen dreapta: eroare de sintaxa la cuvintul 2 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::Demo d;
    d.keys(c.keys);
    const std::string screen = d.screen_when_waiting([] {
      EXPECT_TRUE(OP_CORB(xb::Value("A"), xb::Value("r")));
    });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    d.with_tables("corb", [] { EXPECT_EQ(correlations().size(), 6u); });
  }
}

TEST(Correlations, AValidAddAndAConditionEditSave) {
  testing::Demo d;
  // Empty right term accepted; the condition split at its operator.
  d.keys("\"A001\"\nEnter\n\"C009\"\nEnter\n\"rd 10 + rd 15\"\nEnter\n\">=\"\nEnter\nEnter\n\"rd 1 <= nr 0\"\nCtrl+W\n");
  EXPECT_TRUE(OP_CORB(xb::Value("A"), xb::Value("r")));
  d.with_tables("corb,sitb", [] {
    ASSERT_TRUE(VF_CORB("A001C009").found);
    EXPECT_EQ(services::rtrim(field("ST")), "rd 10 + rd 15");
    EXPECT_EQ(field("REL"), ">=");
    EXPECT_EQ(services::rtrim(field("DR")), "");
    EXPECT_EQ(services::rtrim(field("CST")), "rd 1");
    EXPECT_EQ(field("CREL"), "<=");
    EXPECT_EQ(services::trim(field("CDR")), "nr 0");
    EXPECT_EQ(services::trim(field("NB_UPD")), "0");
  });
  // The edit shows "rd 1 <= nr 0"; it is replaced by a condition with "=".
  d.keys("Down\nDown\nDown\nCtrl+Y\n\"rd 5 = nr 0\"\nCtrl+W\n");
  d.with_tables("corb,sitb", [] {
    ASSERT_TRUE(VF_CORB("A001C009").found);
    EXPECT_TRUE(OP_CORB(xb::Value("E"), xb::Value()));
  });
  d.with_tables("corb,sitb", [] {
    ASSERT_TRUE(VF_CORB("A001C009").found);
    EXPECT_EQ(services::rtrim(field("CST")), "rd 5");
    EXPECT_EQ(field("CREL"), "= ");
    EXPECT_EQ(services::trim(field("CDR")), "nr 0");
    EXPECT_EQ(services::trim(field("NB_UPD")), "1");
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// A browse of the correlations as the window builds it, with a filter typed
// in "Sit.".
xb::Value browse_with_statement_filter(const std::string& text) {
  const xb::Value columns(xb::make_array({column("", "CODS+CODC", "", 1, "N"),
                                          column("Sit.", "CODS", "H_FDOT(v, t)", 1, "", xb::Value(), text),
                                          column("Cor.", "CODC", "H_FNAME(v, t)")}));
  return ui::browse::H_NEWFILEWINDOW("", xb::Value(6), xb::Value(0), xb::Value(23), xb::Value(79), xb::Value(""),
                                     xb::Value(), columns,
                                     ui::make_record({xb::Value("corb"), xb::Value(1), xb::Value(1), xb::Value(1)}));
}

TEST(CorrelationsSelectiveDelete, DeletesWhatTheBrowseShowsAndStopsOnEsc) {
  testing::Demo d;
  // Abandon (the default) deletes nothing; " Da " deletes A001's three.
  d.keys("Enter\nLeft\nEnter\n");
  d.with_tables("corb,sitb", [] {
    const xb::Value browse = browse_with_statement_filter("A001");
    EXPECT_TRUE(CORB_SDELETE(browse));
    EXPECT_EQ(correlations().size(), 6u);
    EXPECT_TRUE(CORB_SDELETE(browse));
    EXPECT_EQ(correlations(), (std::vector<std::string>{"A002 C001", "A002 C002", "A003 C001"}));
  });
  // Esc waiting: taken, the message waits for a key, the key after stays.
  d.keys("Left\nEnter\nEsc\nEnter\n\"X\"\n");
  d.with_tables("corb,sitb", [] {
    EXPECT_TRUE(CORB_SDELETE(browse_with_statement_filter("A00")));
    EXPECT_EQ(correlations().size(), 3u);
    EXPECT_EQ(xb::keyboard().next_key(), 'X');
    xb::keyboard().inkey();
  });
}

TEST(CorrelationsList, ColumnsAndTheCountInTheClosingLine) {
  testing::Demo d;
  d.with_tables("corb,sitb", [] {
    const ::print::PrintObject o = correlation_list_object();
    std::vector<int> widths;
    for (const ::print::PrintColumn& c : o.columns()) widths.push_back(c.width());
    // A box line before each column but those under a heading spanning
    // several, one after the last.
    EXPECT_EQ(widths, (std::vector<int>{5, 5, 38, 3, 36, 5, 27, 3, 26}));
    std::string headings;
    for (const ::print::PrintColumn& c : o.columns()) headings += c.caption_lines().at(1);
    EXPECT_NE(headings.find(" Corelatii "), std::string::npos) << headings;
    EXPECT_NE(headings.find(" Conditie (Daca) "), std::string::npos) << headings;
    // Moving past the six records counts them for the closing line.
    const xb::Value skip = o.array()->items[24];
    const xb::Value groups = o.array()->items[21];
    xb::table::WorkArea& corb = xb::table::aliased_table("corb");
    xb::table::work_areas().select(corb.number());
    const std::vector<xb::Value> with_object{o.value()};
    for (corb.go_top(); !corb.eof();) skip.block()->call(with_object);
    const xb::Value label = groups.arr().at1(1).arr().at1(2);
    const std::vector<xb::Value> args{xb::Value(), xb::Value("")};
    EXPECT_EQ(label.block()->call(args).str(), " Total corelatii: 6");
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// While station A's selective delete holds the correlations file (its
// question open), station B's save of a correlation meets the lock and asks
// " Reluare "/" Abandon "; A's Abandon deletes nothing.
TEST(CorrelationsTwoStations, ASaveMeetsTheSelectiveDeletesLock) {
  testing::Demo a;
  testing::Station b(a.dir.path);
  std::string b_screen;
  a.as_current([&] {
    ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "", ui::native([&](std::span<const xb::Value>) {
      b.as([&] {
        services::TableUse use;
        ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("corb"), xb::Value("sitb")}))));
        ASSERT_TRUE(VF_CORB("A002C001").found);
        RecordScreen screen("corb", "E");
        screen.read();
        screen.set("ST", xb::Value("rd 10"));
        b_screen = b.screen_when_waiting([&] { screen.save(); });
        use.close();
      });
      return xb::Value();
    })));
    a.keys("F10\nEnter\n");
    a.with_tables("corb,sitb", [] {
      EXPECT_TRUE(CORB_SDELETE(browse_with_statement_filter("A00")));
      EXPECT_EQ(correlations().size(), 6u);
    });
  });
  EXPECT_NE(b_screen.find("Reluare"), std::string::npos) << b_screen;
  EXPECT_NE(b_screen.find("Abandon"), std::string::npos) << b_screen;
  const std::size_t waiting = b_screen.find("Incerc sa blochez un articol in fis. ");
  ASSERT_NE(waiting, std::string::npos) << b_screen;
  // The table's own name, not its absolute path, so the text fits the row.
  EXPECT_NE(b_screen.compare(waiting + 37, 1, "/"), 0) << b_screen;
  b.as([] {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value("corb")));
    ASSERT_TRUE(VF_CORB("A002C001").found);
    EXPECT_NE(services::rtrim(field("ST")), "rd 10");
    use.close();
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// The window at the keyboard: the demo's correlations listed, "A001" typed
// in "Sit.", " Stergere " / "Selectiva" / " Da " deletes exactly A001's.
TEST(CorrelationsWindow, ListsAndDeletesWhatTheFilterShows) {
  testing::Demo d;
  d.snapshots();
  d.keys("F10\n\"A001\"\nRight\nRight\nRight\nEnter\nDown\nEnter\nLeft\nEnter\nHome\nEsc\nDown\nF10\nEsc\nEsc\nEsc\n");
  EXPECT_TRUE(OP_CORB(xb::Value(""), xb::Value()));
  for (const char* line : {"A001 C001 rd 150", "A001 C003 rd 140", "A002 C001", "A003 C001"}) {
    EXPECT_NE(d.shot(0).find(line), std::string::npos) << line << "\n" << d.shot(0);
  }
  EXPECT_EQ(d.shot(1).find("A001 C00"), std::string::npos) << d.shot(1);
  d.with_tables("corb", [] {
    EXPECT_EQ(correlations(), (std::vector<std::string>{"A002 C001", "A002 C002", "A003 C001"}));
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// A correlation saved with an empty side is listed by the correlation check
// with "EROARE DE SINTAXA !". The check is called by name; without it this
// test has nothing to verify.
TEST(CorrelationsVerified, AnEmptySideIsASyntaxErrorOfTheCheck) {
  testing::Demo d;
  d.keys("\"A003\"\nEnter\n\"C009\"\nEnter\n\"nr 5\"\nEnter\n\"=\"\nEnter\nEnter\nCtrl+W\n");
  EXPECT_TRUE(OP_CORB(xb::Value("A"), xb::Value("r")));
  d.with_tables("corb", [] { ASSERT_TRUE(VF_CORB("A003C009").found); });
  if (!xb::rt().registry->find("SCOREL_VERIF")) GTEST_SKIP() << "the correlation check is not registered";
  d.keys("Enter\nEnter\nEnter\nEsc\nEsc\n");
  d.screen_when_waiting([] {
    xb::call("SCOREL_VERIF", {xb::Value(xb::make_array({xb::Value("A003")})), xb::Value("Sit.=A003")});
  });
  const std::string list = xb::testing::read_bytes(formula::extraction::error_list_path());
  EXPECT_NE(list.find("EROARE DE SINTAXA !"), std::string::npos) << list;
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// A stored condition whose edit text does not fit its 202 characters is
// shown cut, cannot be edited, and is written back as it was.
TEST(Correlations, AConditionTooLongToEditIsKeptAsStored) {
  testing::Demo d;
  const std::string left = "a<=b" + std::string(95, 'x'), right = "c<=d" + std::string(95, 'y');
  d.with_tables("corb", [&] {
    ASSERT_TRUE(VF_CORB("A001C001").found);
    xb::table::WorkArea& a = xb::table::aliased_table("corb");
    ASSERT_TRUE(a.lock_record(a.recno(), true));
    a.put(a.field_index("CST"), xb::Value(left));
    a.put(a.field_index("CREL"), xb::Value("<="));
    a.put(a.field_index("CDR"), xb::Value(right));
    a.commit();
    a.unlock();
  });
  d.keys("Ctrl+Y\n\"rd 7\"\nCtrl+W\n");
  d.with_tables("corb,sitb", [] {
    ASSERT_TRUE(VF_CORB("A001C001").found);
    EXPECT_TRUE(OP_CORB(xb::Value("E"), xb::Value()));
  });
  d.with_tables("corb", [&] {
    ASSERT_TRUE(VF_CORB("A001C001").found);
    EXPECT_EQ(services::rtrim(field("ST")), "rd 7");
    EXPECT_EQ(services::rtrim(field("CST")), left);
    EXPECT_EQ(field("CREL"), "<=");
    EXPECT_EQ(services::rtrim(field("CDR")), right);
  });
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

void add_correlation(const std::vector<std::pair<const char*, std::string>>& fields) {
  xb::table::WorkArea& a = xb::table::aliased_table("corb");
  ASSERT_TRUE(a.append());
  for (const auto& [name, value] : fields) a.put(a.field_index(name), xb::Value(value));
  a.commit();
  a.unlock();
}

// " Listare selectiva " with "A001" typed in "Sit.": the disk list holds
// the boxed headings, exactly A001's correlations (a long term wrapped at
// its blanks and operators, a condition in its three columns) and their
// count.
TEST(CorrelationsList, ASelectiveListToADiskFile) {
  testing::Demo d;
  d.with_tables("corb", [] {
    add_correlation({{"CODS", "A001"}, {"CODC", "C009"},
                     {"ST", "rd 10 + rd 20 + rd 30 + rd 40 + rd 50 + rd 60 - rd 70"}, {"REL", "<="},
                     {"DR", "nr 1000"}, {"CST", "rd 1"}, {"CREL", "# "}, {"CDR", "nr 0"}});
    add_correlation({{"CODS", "A002"}, {"CODC", "C009"}, {"ST", "rd 1"}, {"REL", "= "}, {"DR", "rd 2"}});
  });
  // The bar's fifth item; in the print dialog (on its last field, the
  // destination) DISC from the destination's list, which accepts it; Esc
  // once the list is written (a key waiting while it is written stops it).
  d.keys("\"A001\"\nRight\nRight\nRight\nRight\nEnter\nCtrl+Y\nDown\nDown\nEnter\nwait 1\nEsc\n");
  EXPECT_TRUE(OP_CORB(xb::Value(""), xb::Value()));
  const std::string list = xb::testing::read_bytes(d.dir.file("LISTE/CORB_S.LST"));
  EXPECT_NE(list.find("Selectie: Sit.=A001"), std::string::npos) << list;

  auto rule = [](int n) { return std::string(static_cast<std::size_t>(n), '\xC4'); };
  auto padr = [](const std::string& t, int n) { return t + std::string(static_cast<std::size_t>(n) - t.size(), ' '); };
  auto padc = [&](const std::string& t, int n) {
    const int left = (n - static_cast<int>(t.size())) / 2;
    return padr(std::string(static_cast<std::size_t>(left), ' ') + t, n);
  };
  const std::string m(11, ' '), bold = "\x1B(s3B", plain = "\x1B(s0B", v = "\xB3";
  auto row = [&](const char* cods, const char* codc, const std::string& st, const char* rel, const char* dr,
                 const char* cst = "", const char* crel = "", const char* cdr = "") {
    return xb::rtrim(m + " " + cods + " " + codc + " " + padr(st, 37) + padr(rel, 3) + padr(dr, 36) + "     " + " " +
                     padr(cst, 26) + padr(crel, 3) + cdr);
  };
  // Sit. 4 and Cor. 4 each after a box line; the terms 37, 3 and 36 under
  // one heading; the blank column 4; the condition 26, 3 and 25.
  const std::vector<std::string> expected = {
      m + bold + "\xDA" + rule(4) + "\xC2" + rule(4) + "\xC2" + rule(76) + "\xC2" + rule(4) + "\xC2" + rule(54) +
          "\xBF" + plain,
      m + bold + v + "Sit." + v + "Cor." + v + padc("Corelatii", 76) + v + "    " + v + padc("Conditie (Daca)", 54) +
          v + plain,
      m + bold + "\xC0" + rule(4) + "\xC1" + rule(4) + "\xC1" + rule(76) + "\xC1" + rule(4) + "\xC1" + rule(54) +
          "\xD9" + plain,
      row("A001", "C001", "rd 150", "=", "rd 050 + 145"),
      row("A001", "C002", "rd 205", ">=", "rd 155"),
      row("A001", "C003", "rd 140", "#", "nr 0"),
      row("A001", "C009", "rd 10 + rd 20 + rd 30 + rd 40 + rd", "<=", "nr 1000", "rd 1", "#", "nr 0"),
      m + std::string(10, ' ') + "50 + rd 60 - rd 70",
      "",
      m + " Total corelatii: 4",
  };
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(xb::rtrim(l));
  }
  const auto top = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find('\xDA') != l.npos; });
  ASSERT_NE(top, lines.end()) << list;
  EXPECT_EQ(std::vector<std::string>(top, lines.end()), expected) << list;
}

}  // namespace
}  // namespace statements::screens

namespace statements::screens {
namespace {

// The live correlations as another reader (python3-dbfread) finds them on
// disk.
std::string on_disk(const testing::Demo& d) {
  return xb::testing::run_command(
      "/usr/bin/python3 -c \"import dbfread; print(' '.join(r['CODS'] + r['CODC'] for r in dbfread.DBF('" +
      d.dir.file("CORB.DBF") + "')))\" 2>&1");
}

// Esc during a selective delete of A001's three correlations: the first is
// deleted and on disk, the other two stay; "Stergere intrerupta !" waits
// for a key over the delete window showing the record deleted; afterwards
// the delete window is gone, the lock released and the browse shows what
// is left from its top.
TEST(CorrelationsSelectiveDelete, EscInTheMiddleKeepsWhatWasDeleted) {
  const char* select_and_delete = "\"A001\"\nRight\nRight\nRight\nEnter\nDown\nEnter\nLeft\nEnter\n";
  const std::string left = "A001C002 A001C003 A002C001 A002C002 A003C001\n";
  {
    auto fs = std::make_unique<testing_support::EscOnFirstWrite>("/CORB.DBF");
    testing_support::EscOnFirstWrite& esc = *fs;
    testing::Demo d(25, 80, std::move(fs));
    esc.arm();
    d.keys(select_and_delete);
    const std::string screen = d.screen_when_waiting([] { OP_CORB(xb::Value(""), xb::Value()); });
    EXPECT_NE(screen.find("Stergere intrerupta !"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Stergere corelatii selectate"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Cod situatie:  A001"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Cod corelatie: C001"), std::string::npos) << screen;
    EXPECT_EQ(on_disk(d), left);
  }
  auto fs = std::make_unique<testing_support::EscOnFirstWrite>("/CORB.DBF");
  testing_support::EscOnFirstWrite& esc = *fs;
  testing::Demo d(25, 80, std::move(fs));
  esc.arm();
  std::vector<std::string> disk;
  std::vector<bool> locked;
  ui::H_SETGLOBALKEY(ui::H_NEWKEY(xb::Value(xb::key::f_key(10)), "", ui::native([&](std::span<const xb::Value>) {
                                    d.shots.push_back(xb::screen_text(xb::screen()));
                                    disk.push_back(on_disk(d));
                                    locked.push_back(xb::table::aliased_table("corb").file_locked());
                                    return xb::Value();
                                  })));
  // Nothing typed after " Da " comes before the delete has stopped (a key
  // waiting ahead of the Esc would hide it): Enter for the message, Esc
  // from the pull-down, Down back into the browse.
  d.keys((std::string(select_and_delete) + "wait 1\nEnter\nEsc\nDown\nF10\nEsc\nEsc\nEsc\n").c_str());
  EXPECT_TRUE(OP_CORB(xb::Value(""), xb::Value()));
  ASSERT_EQ(d.shots.size(), 1u);
  const std::string& shot = d.shots[0];
  EXPECT_EQ(disk[0], left);
  EXPECT_FALSE(locked[0]);
  EXPECT_EQ(shot.find("Stergere intrerupta !"), std::string::npos) << shot;
  EXPECT_EQ(shot.find("Stergere corelatii selectate"), std::string::npos) << shot;
  const std::size_t first = shot.find("\n\u2502A001 C002"), second = shot.find("\n\u2502A001 C003");
  EXPECT_NE(first, std::string::npos) << shot;
  EXPECT_NE(second, std::string::npos) << shot;
  EXPECT_EQ(shot.find("A001 C001"), std::string::npos) << shot;
  // The first line of the browse is the first record it shows.
  EXPECT_LT(first, second);
  EXPECT_EQ(shot.find("\u2502A00", shot.find("\u2500\u2500\u2500\u2500\u2534")), first + 1) << shot;
  d.with_tables("corb", [] {
    EXPECT_EQ(correlations(),
              (std::vector<std::string>{"A001 C002", "A001 C003", "A002 C001", "A002 C002", "A003 C001"}));
  });
}

}  // namespace
}  // namespace statements::screens
