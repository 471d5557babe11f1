// The values window's checks and lists on the demo directory: "Verificare "
// names the element a hand edit made fail, an extraction with errors shows
// its list at once, "Lista de erori" prints the list through the list
// driver to the disk list "LERR", and F5 after a restart shows it again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "formula/extraction/runs.h"
#include "formula/list_lines.h"
#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/screens/values.h"
#include "statements/shell/main_menu.h"
#include "values_fixture.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/keys.h"

namespace statements::screens {
namespace {

using xb::Value;

constexpr const char* kTables = "rndb,sitb,drdb";

std::vector<std::string> error_list() {
  return formula::testing::crlf_lines(xb::testing::read_bytes(formula::extraction::error_list_path()));
}

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The values window of a statement as "Alegere situatie " opens it, run
// until the script ends; the screen then.
std::string window_on(testing::Demo& d, const char* statement, const char* keys) {
  d.keys(keys);
  std::string screen;
  d.with_tables(kTables, [&] {
    ASSERT_TRUE(VF_SITB(statement).found);
    screen = d.screen_when_waiting([] { OP_RNDB(Value("ALL")); });
  });
  return screen;
}

// A row's first value read as a number.
double first_value(const std::string& statement, const std::string& row) {
  EXPECT_TRUE(VF_RNDB(rndb_key(statement, row)).found);
  return xb::val(testing::field("rndb", "C01")).num();
}

std::string figure(double n, int width) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.0f", width, n);
  return text;
}

// "Verificare " on A001 after its extraction: every correlation holds; once
// the total C001 compares is raised by 1000 by hand, C001 fails with one
// line naming its rows, with both rounded values and the difference, and
// the list is shown titled "Corelatii neverificate", then again by F5.
TEST(ValuesWindowLists, VerificationNamesTheElementAHandEditMadeFail) {
  testing::Demo d;
  // "Extragere " (the bar starts on it), " Da ", then "Verificare " once the
  // run is over (a run takes any key typed meanwhile as a try at Esc).
  std::string screen = window_on(d, "A001", "Enter\nLeft\nEnter\nwait 1\nRight\nRight\nEnter\n");
  EXPECT_TRUE(shows(screen, "Toate corelatiile se verifica")) << screen;
  std::vector<std::string> list = error_list();
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[2], "VARMOLT V 3.30 -Lista corelatiilor neverificate - ");
  EXPECT_EQ(list[3], "Selectie: A001 --> Bilant");
  EXPECT_EQ(list.back(), "Total corelatii neverificate: 0");

  // C001: "rd <total> = rd <fixed> + <current>".
  std::string total, fixed, current;
  double left = 0, parts = 0;
  d.with_tables("corb,rndb", [&] {
    xb::table::WorkArea& corb = xb::table::aliased_table("corb");
    ASSERT_TRUE(corb.seek(Value("A001C001")));
    total = xb::trim(testing::field("corb", "ST")).substr(3);
    const std::string sum = xb::trim(testing::field("corb", "DR"));
    const std::size_t plus = sum.find(" + ");
    ASSERT_NE(plus, std::string::npos) << sum;
    fixed = sum.substr(3, plus - 3);
    current = sum.substr(plus + 3);
    parts = std::round(first_value("A001", fixed) + first_value("A001", current));
    const double raised = first_value("A001", total) + 1000;
    left = std::round(raised);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", raised);
    xb::table::WorkArea& rndb = xb::table::aliased_table("rndb");
    ASSERT_TRUE(rndb.lock_record(0, true));
    rndb.put(rndb.field_index("C01"), Value(testing::right(text)));
    rndb.commit();
    rndb.unlock();
  });
  screen = window_on(d, "A001", "Right\nRight\nEnter\n");
  list = error_list();
  ASSERT_EQ(list.size(), 10u);
  const std::string heading = std::string(" Sit. Cor.") + std::string(20, ' ') + "Eroare" + std::string(21, ' ') +
                              "Diferenta" + std::string(38, ' ') + "Corelatie" + std::string(37, ' ');
  EXPECT_EQ(list[5], heading);
  EXPECT_EQ(list[8], " A001 C001 " + figure(left, 18) + "  =   " + figure(parts, 18) + "   " + figure(left - parts, 10) +
                         "  rd " + total + " col 1 = rd " + fixed + "+" + current + " col 1");
  EXPECT_EQ(list[9], "Total corelatii neverificate: 1");
  EXPECT_TRUE(shows(screen, "Corelatii neverificate")) << screen;
  EXPECT_TRUE(shows(screen, " A001 C001 ")) << screen;
  // F5 shows the same list again.
  shell::register_global_keys(false);
  screen = d.screen_when_waiting([] { ui::run_key_action(ui::find_key(ui::global_keys(), xb::key::f_key(5))); });
  for (const char* text : {"Corelatii neverificate", " Sit. Cor.", " A001 C001 ", "Total corelatii neverificate: 1"}) {
    EXPECT_TRUE(shows(screen, text)) << text << "\n" << screen;
  }
}

// The text of a disk list without its printer sequences (ESC and what
// follows up to a capital letter), in lines.
std::vector<std::string> printed_lines(const std::string& bytes) {
  std::string plain;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      plain += bytes[i];
      continue;
    }
    while (i + 1 < bytes.size() && !(bytes[i + 1] >= 'A' && bytes[i + 1] <= 'Z')) ++i;
    ++i;
  }
  return formula::testing::crlf_lines(plain);
}

// The disk list "LERR" of an error list: the page header (the program's
// name, the list code, the date and the page), one blank title line, then
// every line of the file without its trailing blanks, all after the left
// margin of 10.
std::vector<std::string> expected_lerr(const std::vector<std::string>& file) {
  const std::string margin(10, ' ');
  const std::string name = "VARMOLT - situatii economico-financiare";
  const std::string page = "LERR " + xb::dtoc(xb::rt().clock().today()) + " Pag.  1";
  std::vector<std::string> out{margin + name + std::string(150 - name.size() - page.size(), ' ') + page,
                               margin + std::string(150, ' ')};
  for (const std::string& line : file) out.push_back(margin + xb::rtrim(line));
  return out;
}

// An extraction with an error, from the values window: its list is shown at
// once titled "Erori de extragere"; "Listare " / "Lista de erori" prints it
// through the list driver to the disk list "LERR"; after a restart (a new
// workstation runtime, nothing run yet) F5 shows the same list with the
// same title and "Listare erori " of the statements window prints it again.
TEST(ValuesWindowLists, AnExtractionsErrorsShownPrintedAndShownAfterARestart) {
  testing::Demo d;
  d.with_tables("drdb", [] {
    testing::rewrite_description("A002", "010", kDataRow, "C01", [](const std::string&) { return "sfd 999"; });
  });
  // "Extragere " and " Da ": the list at once.
  std::string screen = window_on(d, "A002", "Enter\nLeft\nEnter\n");
  const std::vector<std::string> file = error_list();
  ASSERT_EQ(file.size(), 10u);
  EXPECT_EQ(file[2], "VARMOLT V 3.30 -Lista erorilor de extragere - ");
  EXPECT_EQ(file[8], " A002 010  1   CONT INEXISTENT: 999                         sfd 999");
  EXPECT_EQ(file[9], "Numar erori de extragere: 1");
  for (const char* text : {"Erori de extragere", " A002 010  1   CONT INEXISTENT: 999"}) {
    EXPECT_TRUE(shows(screen, text)) << text << "\n" << screen;
  }

  // Esc leaves the list; "Listare " / "Lista de erori", destination "DISC",
  // accepted.
  const std::string lerr = d.dir.path + "/LISTE/LERR.LST";
  window_on(d, "A002", "Right\nRight\nRight\nEnter\nDown\nDown\nEnter\nDown\nDown\nEnter\nEnter\n");
  const std::string printed = xb::testing::read_bytes(lerr);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed[0], '\x1b');  // the printer type's sequences first
  EXPECT_EQ(printed_lines(printed), expected_lerr(file));

  std::filesystem::remove(lerr);
  testing::Station b(d.dir.path);
  b.as([&] {
    shell::register_global_keys(false);
    EXPECT_EQ(xb::rt().vars.get("LSTERR").num_or(-1), 0);
    screen = b.screen_when_waiting([] { ui::run_key_action(ui::find_key(ui::global_keys(), xb::key::f_key(5))); });
    for (const char* text : {"Erori de extragere", " A002 010  1   CONT INEXISTENT: 999"}) {
      EXPECT_TRUE(shows(screen, text)) << text << "\n" << screen;
    }
    // "Alegere grupa" on A, "Listare erori ", "DISC", accepted.
    b.keys("Enter\nRight\nRight\nRight\nEnter\nDown\nDown\nEnter\nEnter\n");
    b.screen_when_waiting([] { OP_GRSD(Value("OP-CRT"), Value()); });
  });
  EXPECT_EQ(printed_lines(xb::testing::read_bytes(lerr)), expected_lerr(file));
}

// Opened from the statements window ("Alegere situatie " on A001), the
// values window takes the very first key typed in it: "Extragere " runs.
TEST(ValuesWindowLists, TheFirstKeyTypedInTheWindowIsTaken) {
  testing::Demo d;
  d.keys("Enter\nEnter\nEnter\nLeft\nEnter\n");  // group A, "Alegere situatie ", "Extragere ", " Da "
  const std::string screen = d.screen_when_waiting([] { OP_GRSD(Value("OP-CRT"), Value()); });
  EXPECT_TRUE(shows(screen, "A001-Bilant")) << screen;
  d.with_tables(kTables, [] { EXPECT_TRUE(VF_RNDB(rndb_key("A001", "010")).found); });
}


// "Verificare sel." in the statements window over the statements two typed
// filters leave (code from "A00", name from "B": A001 alone, not yet
// extracted): the list's "Selectie: " names the filters joined by " si "
// and holds nothing of the statements left out; Esc typed at once abandons
// the run.
TEST(StatementsWindowCheck, TheSelectionOfTheTypedFilters) {
  struct Case {
    const char* more_keys;
    const char* shown;
    const char* last_line;
  };
  const Case cases[] = {
      {"", "Corelatii neverificate", "Total corelatii neverificate: 3"},
      {"Esc\n", "Verificare abandonata !", ""},
      {"Esc\nEsc\n", "Alegere situatie", "Verificare intrerupta!"},  // the message seen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    testing::Demo d;
    // Group A; down into the statements; the filters; Right hands over to the
    // bar, one item on: "Verificare sel.".
    d.keys((std::string("Enter\nDown\n\"A00\"\nCtrl+Right\n\"B\"\nRight\nEnter\n") + c.more_keys).c_str());
    const std::string screen = d.screen_when_waiting([] { OP_GRSD(Value("OP-CRT"), Value()); });
    EXPECT_TRUE(shows(screen, c.shown)) << screen;
    const std::vector<std::string> list = error_list();
    if (*c.last_line == '\0') continue;  // the message waits: no list yet
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[3], "Selectie: =A si Sit.=A00 si Denumire=B");  // the group's own filter first
    EXPECT_EQ(list.back(), c.last_line);
    for (const std::string& line : list) EXPECT_EQ(line.find(" A002 "), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace statements::screens
