// The correlations on the demo directory, driven by keys on the headless
// screen: the term and condition rules of the form, adding, editing the
// condition, the selective delete of what the browse shows and the list's
// print object.
#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/correlations.h"
#include "statements/tables/encodings.h"
#include "statements/tables/lookups.h"
#include "formula/extraction/runs.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/records.h"
#include "print/print_object.h"
#include "statements/screens/table_window.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"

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
    EXPECT_EQ(widths, (std::vector<int>{4, 4, 37, 3, 36, 4, 26, 3, 25}));
    std::string headings;
    for (const ::print::PrintColumn& c : o.columns()) headings += services::trim(c.caption_lines().front());
    EXPECT_NE(headings.find("Corelatii"), std::string::npos) << headings;
    EXPECT_NE(headings.find("Conditie(Daca)"), std::string::npos) << headings;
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
  EXPECT_NE(b_screen.find("Incerc sa blochez un articol in fis."), std::string::npos) << b_screen;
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
