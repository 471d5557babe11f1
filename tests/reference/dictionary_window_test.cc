// The dictionary window and its rubric form on the headless screen: the
// browse in rubric order, the "Fereastra" choice of name, adding a rubric
// (its checks, the width cutting the term, the inclusion of another
// application's rubric), the terms list's operation keys and the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "constants_screen_fixture.h"
#include "print/job.h"
#include "print/report.h"
#include "reference/dictionary_list.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_pick.h"
#include "reference/dictionary_rubric.h"
#include "reference/dictionary_screen.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using testing::ConstantsDir;
using xb::Value;

struct WindowTerm {
  const char* rubric;
  const char* term;
  const char* tip;
  bool reserved = false;
};

void window_terms(const std::vector<WindowTerm>& terms, bool den2 = false) {
  for (const WindowTerm& t : terms) {
    testing::ScreenRow row{{"RUB", Value(t.rubric)}, {"TERM", Value(t.term)},
                           {"LUNG", Value(3)},        {"UPPER", Value(true)},
                           {"TIP", Value(t.tip)},     {"DEN", Value(std::string("Nume ") + t.term)},
                           {"REZ", Value(t.reserved)}};
    if (den2) row.push_back({"DEN2", Value(std::string("Doi ") + t.term)});
    ConstantsDir::add("dict", row);
  }
}

// The dictionary's row `key` (exact), its field rtrimmed; "?" when absent.
std::string window_field(const std::string& key, const char* field) {
  xb::SettingGuard exact(xb::rt().settings.softseek, false);
  if (!VF_DICT(key).found) return "?";
  xb::table::WorkArea& a = xb::table::aliased_table("dict");
  return xb::rtrim(a.get(a.field_index(field)).is_logical() ? (a.get(a.field_index(field)).logical() ? "T" : "F")
                                                            : std::string(a.raw(a.field_index(field))));
}

std::size_t window_at(const std::string& screen, const char* text) {
  const std::size_t at = screen.find(text);
  EXPECT_NE(at, std::string::npos) << text << "\n" << screen;
  return at;
}

// The window lists the terms by rubric and term, whatever order they were
// added in.
TEST(DictionaryWindow, BrowsesByRubric) {
  ConstantsDir d;
  d.with_tables([] {
    window_terms({{"ZETA", "Z1", "B"}, {"Moneda", "USD", "B"}, {"Moneda", "EUR", "B"}, {"ALFA", "A1", "B"}});
  });
  d.keys("");
  const std::string screen = d.screen_when_waiting([] { OP_DICT(Value(), Value(), Value()); });
  const std::size_t a1 = window_at(screen, "Nume A1"), eur = window_at(screen, "Nume EUR"),
                    usd = window_at(screen, "Nume USD"), z1 = window_at(screen, "Nume Z1");
  EXPECT_LT(a1, eur);
  EXPECT_LT(eur, usd);
  EXPECT_LT(usd, z1);
}

// With DEN2, "Fereastra" chooses which name the browse shows.
TEST(DictionaryWindow, FereastraChoosesTheName) {
  struct Case {
    const char* keys;
    const char* title;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {"", "Dictionar", "Nume EUR", "Doi EUR"},
      {"Enter\nDown\nEnter\n", "Dictionar / Denumire 2", "Doi EUR", "Nume EUR"},
      {"Enter\nDown\nEnter\nEnter\nEnter\n", "Dictionar / Denumire 1", "Nume EUR", "Doi EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ConstantsDir d(true);
    d.with_tables([] { window_terms({{"Moneda", "EUR", "B"}, {"Moneda", "USD", "B"}}, true); });
    d.keys(c.keys);
    const std::string screen = d.screen_when_waiting([] { OP_DICT(Value(), Value(), Value()); });
    EXPECT_NE(screen.find("Fereastra"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.title), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find(c.hidden), std::string::npos) << screen;
  }
}

// Runs fn with the tables open; gives the screen where the keys ran out.
template <class Fn>
std::string window_run(ConstantsDir& d, const char* keys, Fn&& fn) {
  d.keys(keys);
  std::string screen;
  d.with_tables([&] {
    xb::table::work_areas().select(xb::table::work_areas().number_of("dict"));
    screen = d.screen_when_waiting(fn);
  });
  return screen;
}

// A new code rubric: the term upper case, cut to the width chosen after it.
TEST(DictionaryRubric, ANewRubricAndItsFirstTerm) {
  ConstantsDir d;
  d.with_tables([] { window_terms({{"Moneda", "EUR", "B"}}); });
  window_run(d,
             "\"TARI\"\nEnter\n\"C\"\nEnter\nEnter\n\"roabcdefg\"\nEnter\nUp\nUp\n\"05\"\nEnter\nEnter\n"
             "\"Tara\"\nEnter\nEnter\nEnter\n",
             [] { DICT_ADDRUB(); });
  d.with_tables([] {
    EXPECT_EQ(window_field("TARI        ROABC", "TERM"), "ROABC");
    EXPECT_EQ(window_field("TARI        ROABC", "LUNG"), " 5");
    EXPECT_EQ(window_field("TARI        ROABC", "UPPER"), "T");
    EXPECT_EQ(window_field("TARI        ROABC", "TIP"), "B");
    EXPECT_EQ(window_field("TARI        ROABC", "DEN"), "Tara");
  });
}

TEST(DictionaryRubric, TheFormsChecks) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"Enter\n", "Rubrica vida !"},
      {"\"Moneda\"\nEnter\n", "Rubrica existenta !"},
      {"\"NOUA\"\nEnter\n\"X\"\nEnter\n", "Tastati: C-cod, T-text !"},
      {"\"NOUA\"\nEnter\n\"T\"\nEnter\n\"31\"\nEnter\n", "Eroare interval: 1 - 30"},
      {"\"NOUA\"\nEnter\n\"T\"\nEnter\n\"3\"\nEnter\n\"EUR\"\nEnter\n", "ADAUGARE RUBRICA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ConstantsDir d;
    d.with_tables([] { window_terms({{"Moneda", "EUR", "B"}}); });
    const std::string screen = window_run(d, c.keys, [] { DICT_ADDRUB(); });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

// The column where the rubric form's first label stands: a form opened
// outside the dictionary screen is moved to column 3, one opened from the
// screen's "Adaugare" / "Rubrica" is centred.
TEST(DictionaryRubric, OutsideTheDictionaryScreenTheFormStandsAtColumnThree) {
  const auto label_column = [](const std::string& screen) {
    std::size_t line_start = 0;
    for (std::size_t end; (end = screen.find('\n', line_start)) != std::string::npos; line_start = end + 1) {
      const std::string line = screen.substr(line_start, end - line_start);
      const std::size_t at = line.find("Rubrica   :");
      if (at == std::string::npos) continue;
      // Screen columns: the dump is UTF-8, the frame's characters take 3 bytes.
      return static_cast<int>(std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at),
                                            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
    ADD_FAILURE() << screen;
    return -1;
  };
  ConstantsDir outside;
  outside.with_tables([] { window_terms({{"Moneda", "EUR", "B"}}); });
  const int by_name = label_column(window_run(outside, "", [] { DICT_ADDRUB(); }));
  ConstantsDir screen;
  screen.with_tables([] { window_terms({{"Moneda", "EUR", "B"}}); });
  const int from_screen = label_column(window_run(
      screen, "wait 0.2\nRight\nwait 0.2\nRight\nwait 0.2\nEnter\nwait 0.2\nDown\nwait 0.2\nEnter\n",
      [] { OP_DICT(Value(), Value(), Value()); }));
  // The label is the form's third column inside its frame.
  EXPECT_EQ(by_name, 3 + 1 + 2);
  int cols = 0;
  screen.with_tables([&cols] { cols = std::min(16 + DICT_LDEN(), 80 - 4); });
  EXPECT_EQ(from_screen, (80 - cols) / 2 + 1 + 2);
}

// Another application's rubric is included: this application's code is
// added to TIP on each of its terms that lacks it; a TIP of ten codes
// refuses, and so does a rubric gone meanwhile.
TEST(DictionaryRubric, InclusionOfAnotherApplicationsRubric) {
  struct Case {
    const char* rubric;
    const char* first_tip;
    const char* second_tip;
    const char* message;  // "" none
    const char* first_after;
    const char* second_after;
  };
  const Case cases[] = {
      {"ALTA", "X", "BX", "", "XB", "BX"},
      {"PLIN", "ACDEFGHIJK", "ACDEFGHIJK", "Rubrica folosita de 10 aplicatii. Includere imposibila !",
       "ACDEFGHIJK", "ACDEFGHIJK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rubric);
    ConstantsDir d;
    d.with_tables([&] { window_terms({{c.rubric, "T1", c.first_tip}, {c.rubric, "T2", c.second_tip}}); });
    const std::string keys = std::string("\"") + c.rubric + "\"\nEnter\nEnter\n";
    const std::string screen = window_run(d, keys.c_str(), [] { DICT_ADDRUB(); });
    if (*c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
    d.with_tables([&] {
      const std::string rubric = xb::padded(c.rubric, 12);
      EXPECT_EQ(window_field(rubric + "T1", "TIP"), c.first_after);
      EXPECT_EQ(window_field(rubric + "T2", "TIP"), c.second_after);
      EXPECT_EQ(ConstantsDir::count("dict", "RUB", rubric), 2);
    });
  }
  ConstantsDir d;
  const std::string screen = window_run(d, "", [] { include_rubric("NIMIC"); });
  EXPECT_NE(screen.find("Modificari de alt utilizator. Rubrica nu poate fi inclusa in "), std::string::npos)
      << screen;
}

// The terms list's keys: a reserved term is neither edited nor deleted.
TEST(DictionaryPickKeys, ReservedTermsAndTheOperations) {
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"Down\nwait 0.5\nAlt+M\n", "Moneda rezervat. Modificare interzisa !"},
      {"Down\nwait 0.5\nAlt+S\n", "Moneda rezervat. Stergere interzisa !"},
      {"Alt+V\n", "VIZUALIZARE Moneda"},
      {"Alt+S\n", "Stergeti ?"},
      {"F10\n", "Copiere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ConstantsDir d;
    d.with_tables([] { window_terms({{"Moneda", "EUR", "B"}, {"Moneda", "RON", "B", true}}); });
    const std::string screen = window_run(d, c.keys, [] {
      HELP_DICT(Value(xb::make_array({Value(), Value(), Value(), Value(), Value("Moneda")})));
    });
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
  // Alt V on the rubric list shows the terms of the highlighted rubric.
  ConstantsDir d;
  d.with_tables([] { window_terms({{"ALTA", "T1", "X"}, {"Moneda", "EUR", "B"}}); });
  const std::string screen =
      window_run(d, "Down\nwait 0.5\nAlt+V\n", [] { HLP_DICTR(Value(), Value(), Value(), Value(), Value()); });
  EXPECT_NE(screen.find("Nume EUR"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Nume T1"), std::string::npos) << screen;
}

// The listing to a disk list: one line per term (two with DEN2), the
// columns one blank apart.
TEST(DictionaryList, OneLinePerTermWithItsRubricsFacts) {
  for (const bool den2 : {false, true}) {
    SCOPED_TRACE(den2);
    ConstantsDir d(den2);
    std::string text;
    d.with_tables([&] {
      window_terms({{"Moneda", "EUR", "B"}, {"ALTA", "T1", "X", true}}, den2);
      xb::table::work_areas().select(xb::table::work_areas().number_of("dict"));
      xb::table::current_table().go_top();
      print::PrintObject o = dictionary_list();
      ASSERT_TRUE(print::run_job(o, [&] { print::H_REPORT(o, Value()); }));
      std::ifstream in(d.dir.path + "/LISTE/DICT.LST", std::ios::binary);
      text = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (!xb::trim(l).empty()) lines.push_back(xb::rtrim(l));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    const std::size_t name = 60;  // DEN's width
    const auto line = [name](const char* rubric, const char* term, const std::string& den, const char* rest) {
      std::string l = xb::padded(rubric, 12);
      l += "     ";
      l += xb::padded(term, 30);
      l += " ";
      l += xb::padded(den, name);
      l += rest;
      return xb::rtrim(l);
    };
    std::vector<std::string> expected = {line("ALTA", "T1", "Nume T1", "      3 Cod     Nu       Da")};
    if (den2) expected.push_back(xb::rtrim(std::string(12 + 5 + 30 + 1, ' ') + "Doi T1"));
    expected.push_back(line("Moneda", "EUR", "Nume EUR", "      3 Cod     Da       Nu"));
    if (den2) expected.push_back(xb::rtrim(std::string(12 + 5 + 30 + 1, ' ') + "Doi EUR"));
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("ALTA") == std::string::npos) ++first;
    ASSERT_LT(first + expected.size(), lines.size() + 1) << text;
    const std::size_t margin = lines[first].find("ALTA");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(lines[first + i].substr(std::min(margin, lines[first + i].size())), expected[i]) << text;
    }
  }
}

// COFCT called from a stored expression without the error argument shows
// its error on the message row and waits for a key.
TEST(DictionaryList, CofctWithoutItsErrorArgumentWaitsForAKey) {
  ConstantsDir d;
  d.keys("");
  std::string screen;
  d.with_tables([&] {
    screen = d.screen_when_waiting([] { xb::eval_text("COFCT('NIMIC')"); });
  });
  EXPECT_NE(screen.find("COFCT(), NIMIC - constanta/functie inexistenta !"), std::string::npos) << screen;
}

}  // namespace
}  // namespace reference
