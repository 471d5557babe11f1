// The exchange-rate catalog on the headless screen: typed entry with its
// checks and the plausibility warning, the selective delete under a typed
// filter, the bank pages, and the helpers behind them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reference/rates/rates_catalog.h"
#include "reference/rates/rates_forms.h"
#include "reference/rates/rates_screen_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keyboard.h"
#include "xbase/runtime.h"

namespace reference {
namespace {

using testing::RatesScreen;
using xb::Value;

TEST(RateForms, TenPercentTestIsDecimal) {
  struct Case {
    double previous, typed;
    bool refused;
  };
  const Case cases[] = {
      {4.97, 5.60, true},  {4.97, 5.50, false}, {0.9, 1.0, true},   // exactly 10 %: refused
      {1.1, 1.0, true},    {1.09, 1.0, false},  {0, 5.60, false},  {4.97, 0, false},
      {300, 333.333333, false}, {300, 333.333334, true},  // 3333.3333 < 3333.33333; 3333.3334 >= 3333.33334
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rate_differs_much(c.previous, c.typed), c.refused) << c.previous << " " << c.typed;
  }
}

TEST(RateForms, PicturesAndLimitsFollowTheFieldWidth) {
  xb::testing::TempDir dir;
  xb::testing::TestRuntime t;
  for (int width : {12, 9}) {
    const std::string file = dir.path + "/W" + std::to_string(width) + ".DBF";
    std::vector<xb::dbf::Field> fields = rates_fields();
    fields[2].length = width;
    ASSERT_TRUE(xb::table::create_table(file, fields));
    testing::with_scratch_table(file, {}, [width](xb::table::WorkArea& a) {
      EXPECT_EQ(rate_picture(a, "CURS"), width == 12 ? "99999.999999" : "99.999999");
      EXPECT_EQ(rate_picture(a, "CURSREV", true), "@Z 99999.999999");
      EXPECT_TRUE(rate_fits(a, "CURS", 99.999999));
      EXPECT_EQ(rate_fits(a, "CURS", 100), width == 12);
      EXPECT_EQ(rate_fits(a, "CURS", 304.1123), width == 12);
      EXPECT_FALSE(rate_fits(a, "CURSREV", 100000));
    });
  }
}

// Date (today's), currency, rate: Enter after each.
std::string typed_add(const char* currency, const char* rate) {
  return std::string("Enter\n\"") + currency + "\"\nEnter\n\"" + rate + "\"\nEnter\n";
}

TEST(RatesCatalog, TypedAddWarnsOnceAndSavesTheTermOrder) {
  {
    RatesScreen s;
    s.rows({{"EUR", "20240110", 4.97, 0}});
    s.keys(typed_add("EUR", "5.6").c_str());
    const std::string screen = s.screen_when_waiting([] { OP_CSCH(Value("A"), Value()); });
    EXPECT_NE(screen.find("Curs actual difera semnificativ de cursul precedent"), std::string::npos) << screen;
  }
  // 5.60 against 4.97 the day before: refused once (a key after the
  // message), accepted on the next Enter; the next pass (USD, no rate
  // before) is saved at once.
  RatesScreen s2;
  s2.rows({{"EUR", "20240110", 4.97, 0}});
  s2.keys((typed_add("EUR", "5.6") + "Space\nEnter\n" + "Ctrl+Y\n\"13012024\"\nEnter\n\"USD\"\nEnter\n\"5.5\"\nEnter\nEsc\n")
              .c_str());
  EXPECT_TRUE(OP_CSCH(Value("A"), Value()));
  const std::vector<RatesScreen::Stored> rows = s2.stored();
  const std::vector<RatesScreen::Stored> want = {{"EUR", "20240111", "001", 5.6, 0},
                                                 {"EUR", "20240110", "   ", 4.97, 0},
                                                 {"USD", "20240113", "002", 5.5, 0}};
  EXPECT_EQ(rows, want);
}

TEST(RatesCatalog, TypedAddRefusals) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"Enter\nEnter\n", "Moneda vida !"},
      {"Enter\n\"XYZ\"\nEnter\n", "Moneda INEXISTENTA in DICTIONAR !"},
      {"Enter\n\"USD\"\nEnter\n", "Curs de schimb EXISTENT !"},
      {"Enter\n\"EUR\"\nEnter\n\"-1\"\nEnter\n", "Curs negativ !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RatesScreen s;
    s.rows({{"USD", "20240111", 4.5, 0}});
    s.keys(c.keys);
    const std::string screen = s.screen_when_waiting([] { OP_CSCH(Value("A"), Value()); });
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

TEST(RatesCatalog, SelectiveDeleteTakesExactlyTheFilteredRows) {
  for (const char* answer : {"N", "D"}) {
    SCOPED_TRACE(answer);
    RatesScreen s;
    s.rows({{"EUR", "20240105", 4.97, 0}, {"USD", "20240105", 4.5, 0}, {"EUR", "20240110", 4.98, 0},
            {"USD", "20240110", 4.51, 0}});
    // In the browse: the currency column, "USD", Enter to the bar (it
    // starts on "Modificare "); Stergere / selectiva, the answer; then leave.
    s.keys((std::string("Ctrl+Right\n\"USD\"\nEnter\nRight\nRight\nEnter\nDown\nEnter\n\"") + answer +
            "\"\nEnter\nEsc\nEsc\nEsc\nEsc\n")
               .c_str());
    EXPECT_TRUE(OP_CSCH(Value(""), Value()));
    std::vector<std::string> left;
    for (const RatesScreen::Stored& r : s.stored()) left.push_back(r.currency + r.day);
    if (std::string(answer) == "N") {
      EXPECT_EQ(left.size(), 4u);
    } else {
      EXPECT_EQ(left, (std::vector<std::string>{"EUR20240110", "EUR20240105"}));
    }
  }
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(RatesCatalog, BankPagesOpenTheirAddressThroughRund) {
  RatesScreen s;
  int width = 0;
  const Value items = CSCH_GETBANCI(width);
  ASSERT_EQ(items.arr().size(), 2u);  // BANCAX is no {name, address} pair
  EXPECT_EQ(items.arr().at1(1).arr().at1(1).str(), "Banca A");
  EXPECT_EQ(width, 7);

  const std::string out = s.dir.path + "/args.txt";
  const std::string stub = s.dir.path + "/browser.sh";
  std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n";
  ::chmod(stub.c_str(), 0755);
  ::setenv("H_EXEHTM", stub.c_str(), 1);
  s.keys("Enter\n");  // the first page
  EXPECT_TRUE(OP_CSCH(Value("V"), Value()));
  ::unsetenv("H_EXEHTM");
  EXPECT_EQ(read_text(out), "http://127.0.0.1:9/a?x=$(touch x)\n");
  EXPECT_FALSE(std::filesystem::exists(s.dir.path + "/x"));

}

TEST(RatesCatalog, NoBankPages) {
  RatesScreen none("");
  EXPECT_TRUE(bank_pages().empty());
  const std::string screen = none.screen_when_waiting([] { OP_CSCH(Value("V"), Value()); });
  EXPECT_NE(screen.find("Nu exista pagini definite in parametrii pentru cursuri de schimb !"), std::string::npos)
      << screen;
}

TEST(RatesCatalog, CurrencyListIsTheRubricCutToItsWidth) {
  RatesScreen s;
  s.keys("");
  EXPECT_EQ(xb::eval_text("H_USEALIAS('dict')").logical_or(true), true);
  const Value list = xb::eval_text("CSCH_LISTMONEDE()");
  ASSERT_TRUE(list.is_array());
  std::vector<std::string> codes;
  for (const Value& v : list.arr().items) codes.push_back(v.str());
  EXPECT_EQ(codes, (std::vector<std::string>{"EUR", "USD", "XAU"}));
}

// The keys waiting in the keyboard buffer, Ctrl Y as "^Y".
std::string typed_keys() {
  std::string out;
  xb::Keyboard& k = xb::keyboard();
  for (std::size_t i = 0; i < k.pending(); ++i) {
    const int code = k.pending_at(i);
    out += code == 537 ? std::string("^Y") : std::string(1, static_cast<char>(code));
  }
  k.clear();
  return out;
}

TEST(RatesCatalog, PickListTypesTheCurrencyOfTheRowChosen) {
  struct Case {
    const char* call;
    const char* keys;
    const char* typed;
  };
  const Case cases[] = {
      {"HLP_CSCH(2, 2, 20, .F., '', '')", "Enter\n", "^YEUR"},          // order 1: EUR first
      {"HLP_CSCH(2, 2, 20, .F., 'USD', '')", "Enter\n", "^YUSD"},       // the list of one currency
      {"HLP_CSCH(2, 2, 20, {|| DTOS(DATAC)}, 'USD', '')", "wait 0.1\nDown\nwait 0.1\nEnter\n", "^Y20240105"},
      {"HLP_CSCH(2, 2, 20, .F., '', '')", "Esc\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    RatesScreen s;
    s.rows({{"EUR", "20240110", 4.98, 0}, {"USD", "20240105", 4.5, 0}, {"USD", "20240110", 4.51, 0}});
    services::TableUse use;
    ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
    xb::keyboard().clear();
    s.keys(c.keys);
    xb::eval_text(c.call);
    EXPECT_EQ(typed_keys(), c.typed);
  }
}

// The list's own keys follow the result asked: with one, Enter chooses and
// Alt A adds a row and stands on it; without one (a list to look at) Enter
// and Alt A do nothing. F10 offers adding only with a result; Alt V opens
// the bank pages.
TEST(RatesCatalog, PickListKeysFollowTheResultAsked) {
  struct Case {
    const char* call;
    const char* keys;
    const char* typed;    // what the list typed ("-" the list still waits)
    const char* shown;    // on the screen while it waits ("" nothing asked)
    const char* absent;   // not on that screen
    std::size_t rows;     // rows of the table afterwards
  };
  // The form's Esc shows its abandon warning for a second: the list's keys
  // come after it.
  const Case cases[] = {
      {"HLP_CSCH(2, 2, 20, .F., '', '')", "Alt+A\nEnter\n\"XAU\"\nEnter\n\"300\"\nEnter\nEsc\nwait 1.5\nEnter\n",
       "^YXAU", "", "", 4},
      {"HLP_CSCH(2, 2, 20, , '', '')", "Enter\nAlt+A\n", "-", "Curs oper", "ADAUGARE", 3},
      {"HLP_CSCH(2, 2, 20, .F., '', '')", "F10\n", "-", "Adaugare", "", 3},
      {"HLP_CSCH(2, 2, 20, , '', '')", "F10\n", "-", "Vizualizare", "Adaugare", 3},
      {"HLP_CSCH(2, 2, 20, , '', '')", "Alt+V\n", "-", "Banca B", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.keys);
    RatesScreen s;
    s.rows({{"EUR", "20240110", 4.98, 0}, {"USD", "20240105", 4.5, 0}, {"USD", "20240110", 4.51, 0}});
    {
      services::TableUse use;
      ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
      xb::keyboard().clear();
      s.keys(c.keys);
      const std::string screen = s.screen_when_waiting([&c] { xb::eval_text(c.call); });
      if (std::string(c.typed) == "-") {
        EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
        if (*c.absent) {
          EXPECT_EQ(screen.find(c.absent), std::string::npos) << screen;
        }
        xb::keyboard().clear();
      } else {
        EXPECT_EQ(screen, "(nothing waited for a key)");
        EXPECT_EQ(typed_keys(), c.typed);
      }
    }
    EXPECT_EQ(s.stored().size(), c.rows);
  }
}

// F5 from a window over "inc" whose MONEDA is filled: the list of that
// currency only, standing on its row in force at the DATA of "inc". Any
// other key: the whole table.
TEST(RatesCatalog, F5FromAnIncomingRowRestrictsTheList) {
  for (const char* key : {"F5", "F6"}) {
    SCOPED_TRACE(key);
    RatesScreen s;
    s.rows({{"EUR", "20240110", 4.98, 0}, {"USD", "20240105", 4.5, 0}, {"USD", "20240110", 4.51, 0}});
    services::testing::make_table(s.dir.path + "/INC.DBF", {{"MONEDA", 'C', 3, 0, 0}, {"DATA", 'D', 8, 0, 0}},
                                  {{{"MONEDA", Value("USD")}, {"DATA", Value(xb::stod("20240107"))}}});
    services::TableUse use;
    ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
    xb::table::UseSpec spec;
    spec.path = s.dir.path + "/INC.DBF";
    spec.alias = "inc";
    spec.new_area = true;
    ASSERT_TRUE(xb::table::work_areas().use(spec));
    const Value columns(xb::make_array({ui::browse::H_NEWFCOLUMN(Value("Ziua"), xb::eval_text("{|| DTOS(DATA)}"),
                                                                 Value(""), Value(""), Value(), Value(""), Value(),
                                                                 Value())}));
    const Value browse = ui::browse::H_NEWFILEWINDOW("", Value(2), Value(0), Value(20), Value(30), Value(""), Value(),
                                                     columns, ui::make_record({Value("inc"), Value(1), Value(1), Value()}));
    for (int code : {xb::key::f_key(5), xb::key::f_key(6)}) {
      ui::H_SETFUNCKEY(browse, ui::H_NEWKEY(Value(code), "", ui::native([](std::span<const Value>) {
                                              return Value(OP_CSCH(Value("H"), Value()));
                                            })));
    }
    s.keys((std::string(key) + "\n").c_str());
    // The list waits: the table stands where the list does.
    const std::string screen = s.screen_when_waiting([&browse] { ui::H_POPUPWINDOW(browse); });
    ASSERT_NE(screen.find("Curs oper"), std::string::npos) << screen;
    xb::table::WorkArea& rates = xb::table::aliased_table("csch");
    if (std::string(key) == "F5") {
      EXPECT_EQ(screen.find("EUR"), std::string::npos) << screen;
      EXPECT_EQ(rates.raw(rates.field_index("MONEDA")), "USD");
      EXPECT_EQ(xb::dtos(rates.get(rates.field_index("DATAC")).date()), "20240105");
    } else {
      EXPECT_NE(screen.find("EUR"), std::string::npos) << screen;
    }
    xb::keyboard().clear();
  }
}

// The date column's text "aaaa.ll" is sought in order 2 as DTOS holds it:
// the month's rows and only they, first to last (End and Home).
TEST(RatesCatalog, TheDateFilterSeeksTheMonth) {
  struct Case {
    const char* keys;
    std::vector<std::string> shown;  // the dates on the browse's lines, top first
  };
  const Case cases[] = {
      {"\"2024.01\"\nEnter\n", {"2024.01.05", "2024.01.05", "2024.01.10"}},
      {"\"2024.01\"\nEnter\nEnd\nHome\n", {"2024.01.05", "2024.01.05", "2024.01.10"}},
      {"\"2023.12.29\"\nEnter\n", {"2023.12.29"}},
      {"\"2024.03\"\nEnter\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RatesScreen s;
    s.rows({{"EUR", "20231229", 4.96, 0}, {"EUR", "20240105", 4.97, 0}, {"USD", "20240105", 4.5, 0},
            {"EUR", "20240110", 4.98, 0}, {"EUR", "20240201", 4.99, 0}});
    s.keys(c.keys);
    const std::string screen = s.screen_when_waiting([] { OP_CSCH(Value(""), Value()); });
    std::vector<std::string> shown;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
      // A browse line: the frame's bar, the date and the currency (the
      // filter row holds the date alone).
      const std::size_t at = line.find("\xE2\x94\x82");
      if (at == std::string::npos || line.size() < at + 3 + 14) continue;
      const std::string date = line.substr(at + 3, 10);
      const bool currency = line[at + 13] == ' ' && std::isupper(static_cast<unsigned char>(line[at + 14]));
      if (date[4] == '.' && date[7] == '.' && date[0] == '2' && currency) shown.push_back(date);
    }
    EXPECT_EQ(shown, c.shown) << screen;
  }
}

}  // namespace
}  // namespace reference
