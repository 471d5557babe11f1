/*
 * Runs the shell's routines inside the test process and checks their answers, menu texts, screens
 * and warning tones. A test that needs a runtime makes a Console (bare runtime) or a Started (data
 * directory opened, records read) before it calls a routine, and closes one before it makes the
 * next. Keys are scripted ahead of the call that reads them. When a routine wants a key the script
 * no longer holds, the wait throws, and screen_when_waiting turns that into the screen text to
 * search. Rejected keys are counted as tones of frequency 150.
 */
#include <gtest/gtest.h>

#include <regex>

#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/app_records.h"
#include "xbase/io/files.h"
#include "xbase/names.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/records.h"
#include "statements/shell/info.h"
#include "statements/shell/main_menu.h"
#include "statements/shell/routines.h"
#include "statements/shell/shell_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/screen_text.h"

namespace shell {
namespace {

using services::testing::DataDir;
using testing::Console;
using testing::Started;

TEST(Shell, MaintenanceNeedsTheOptionAndTheArgumentNetworkModeFollowsExclusive) {
  struct Case {
    const char* options;
    std::optional<std::string> argument;
    const char* letter;
    bool exclusive;
    bool answer;
  };
  // Columns are the company's options, the remembered argument, the letter asked, exclusive mode
  // and the answer. M needs both the option and the argument "M"; either alone is refused, and so
  // is "XM" with a small "m". R and Q have no options here: R answers true only in the case
  // without exclusive use, Q is true with it.
  const Case cases[] = {
      {"M", "M", "M", false, true},         {"M", std::nullopt, "M", false, false}, {"", "M", "M", false, false},
      {"XM", "m", "M", false, false},       {"", std::nullopt, "R", false, true},   {"", std::nullopt, "R", true, false},
      {"", std::nullopt, "Q", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.options) + "/" + k.argument.value_or("-") + "/" + k.letter);
    Console c;
    services::company_cache().options = xb::Value(k.options);
    remember_second_argument(k.argument);
    xb::rt().settings.exclusive = k.exclusive;
    EXPECT_EQ(X_OPTLOC(k.letter), k.answer);
    // The same question by name through the registry, so the registered routine must agree with
    // the direct C++ call.
    EXPECT_EQ(xb::call("X_OPTLOC", {xb::Value(k.letter)}).logical(), k.answer);
  }
}

TEST(Shell, RecordScreenLinesFollowTheScreenHeight) {
  // The expected count is the screen rows less 13, held at 15: 25 gives 12, 27 gives 14, 28 gives
  // 15, and 43 would give 30 but stays at 15.
  const std::pair<int, int> cases[] = {{25, 12}, {27, 14}, {28, 15}, {43, 15}};
  for (const auto& [rows, lines] : cases) {
    Console c(rows);
    EXPECT_EQ(X_NRMAXCOL(), lines) << rows;
  }
}

TEST(Shell, TheDateRoutineIsApartFromTheVariable) {
  Console c;
  xb::rt().vars.declare_public("DATACURENTA", xb::Value("2017.03"));
  EXPECT_EQ(xb::eval_text("DATACURENTA").str_or(), "2017.03");
  // The parentheses alone choose the routine over the public variable of the same name. Comparing
  // with the virtual clock keeps the result independent of the real date.
  EXPECT_EQ(xb::eval_text("DATACURENTA()").date(), c.clock->today());
}

TEST(Shell, PlaceholdersSayTheyAreLocalAndAnswerTrue) {
  // The texts are matched exactly as the routines show them, including whether a space stands
  // before the name.
  const std::pair<const char*, const char*> cases[] = {{"VF_PER", "implementat local VF_PER!"},
                                                       {"VF_COR", "implementat localVF_COR!"},
                                                       {"HLP_ICM", "implementat localHLP_ICM!"},
                                                       {"PELDAVER", "implementat local PELDAVER!"}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    {
      // First run, with no keys: the routine stops at its message and the screen is captured. The
      // block closes this console before the second run opens its own.
      Console c;
      const std::string call = std::string(name) + "()";
      const std::string screen = c.screen_when_waiting([&call] { xb::eval_text(call); });
      EXPECT_NE(screen.find(text), std::string::npos) << screen;
    }
    Console c;
    // The Enter dismisses the message so that the call returns; without it the wait would throw
    // and there would be no answer to check.
    c.keys("Enter\n");
    EXPECT_TRUE(xb::eval_text(std::string(name) + "()").logical_or(false));
  }
  // Only four routines are run above, but the size of the whole list is fixed here, so adding or
  // removing a placeholder means changing this number.
  EXPECT_EQ(placeholder_routines().size(), 28u);
}

TEST(Shell, OfferedRoutinesNotBuiltRaiseUndefinedFunctionNamingThem) {
  xb::Registry r;
  // Registered before the shell's functions on purpose: the answer 7 further down shows that
  // registration leaves an existing entry in place.
  r.add("HSET", [](xb::Args&) { return xb::Value(7); });
  register_shell_functions(r);
  for (std::string_view name : offered_routines()) EXPECT_NE(r.find(name), nullptr) << name;
  Console c;
  // Calls go through the local registry with no arguments, not through the process registry that
  // Console fills.
  auto call_in = [&](std::string_view name) {
    xb::Args none({});
    return r.find(name)->fn(none);
  };
  EXPECT_EQ(call_in("HSET").num_or(0), 7);  // one already built stays
  for (const char* name : {"TXMLDOCUMENT", "CREATEOBJECT", "__DBTOTAL", "TIPCLIENTHTTP"}) {
    SCOPED_TRACE(name);
    try {
      call_in(name);
      // Reached only when the call returned normally, which for these names is a failure.
      ADD_FAILURE() << "no error";
    } catch (const xb::ErrorException& e) {
      EXPECT_EQ(e.error.gen_code, xb::ErrorCode::NoFunc);
      EXPECT_EQ(e.error.operation, name);
    }
  }
  // The console-window routines are stand-ins that find nothing.
  EXPECT_TRUE(call_in("SETCONSOLETITLE").logical_or(false));
  EXPECT_EQ(call_in("FINDWINDOW").num_or(-1), 0);
}

// The texts of the bar's commands and of each one's pull-down.
std::vector<std::string> menu_texts() {
  std::vector<std::string> out;
  const xb::Value bar = main_menu_commands();
  // Elements are counted from 1, here and in the pull-down loop.
  for (std::size_t i = 1; i <= ui::length(bar); ++i) {
    const ui::BCmd cmd(ui::element(bar, i));
    out.push_back(cmd.text());
    if (!cmd.drops()) continue;
    // The two leading blanks are added here to tell pull-down items from bar commands; the
    // expected lists below count on them.
    for (std::size_t j = 1; j <= ui::length(cmd.action()); ++j) out.push_back("  " + ui::PCmd(ui::element(cmd.action(), j)).text());
  }
  return out;
}

TEST(Shell, TheMenuFollowsTheCatalog) {
  {
    // The default data directory gives the shortest menu. It is closed at the end of the block,
    // before the second one is built.
    Started s;
    ASSERT_TRUE(settle_engine_files());  // no notes table: the engine's files are off
    EXPECT_EQ(menu_texts(), (std::vector<std::string>{" Operatii curente ", " Descriere situatii ", "  Grupe de situatii",
                                                      "  Situatii", "  Rinduri", "  Corelatii", " Configurare ",
                                                      "  Parametri", " Terminare "}));
  }
  Started s(services::testing::data_dir([](DataDir& d) {
    // Three more catalog rows add the "Cataloage" command with its item, and two items ahead of
    // "Parametri". The exchange-rate item has the menu's own wording, not the row's title
    // "Cursuri".
    d.more = {services::testing::row("csch", "CSCH", "", "Cursuri"), services::testing::row("cf", "CF", "", "Constante"),
              services::testing::row("dict", "DICT", "", "Dictionar")};
  }));
  ASSERT_TRUE(settle_engine_files());
  EXPECT_EQ(menu_texts(), (std::vector<std::string>{" Operatii curente ", " Descriere situatii ", "  Grupe de situatii",
                                                    "  Situatii", "  Rinduri", "  Corelatii", " Cataloage ",
                                                    "  Cursusri de schimb", " Configurare ", "  Constante", "  Dictionar",
                                                    "  Parametri", " Terminare "}));
}

TEST(Shell, AnEnabledNotesFileAddsASeparatorAndItsItem) {
  for (const char* plural : {"Notite", "Notite de lucru ale firmei"}) {
    SCOPED_TRACE(plural);
    Started s;
    // The file list is replaced directly, so the notes file is enabled without a catalog row. It
    // holds one entry: code, plural, singular, an empty value and 0.
    xb::rt().vars.declare_private(
        "X_FISIERE", xb::Value(xb::make_array({xb::Value(xb::make_array(
                         {xb::Value("J_"), xb::Value(plural), xb::Value("Notita"), xb::Value(), xb::Value(0)}))})));
    const std::vector<std::string> texts = menu_texts();
    // The separator is as wide as the longest title but at least 9: "Notite" (6) gives 9, the
    // longer title gives 26.
    const std::size_t width = std::max<std::size_t>(9, std::string(plural).size());
    ASSERT_GE(texts.size(), 3u);
    // Counted from the end: the last text is the closing bar command, the item stands before it
    // and the separator before the item.
    EXPECT_EQ(texts[texts.size() - 3], "  " + std::string(width, '\xC4'));
    EXPECT_EQ(texts[texts.size() - 2], std::string("  ") + plural);
    EXPECT_EQ(CALC_WIDTH("J_", 9), static_cast<int>(width));
  }
}

// CALC_WIDTH counts the files whose code begins with one of the codes: "J"
// is not a file of "J_", "J_X" is.
TEST(Shell, CalcWidthCountsFilesWhoseCodeBeginsWithACode) {
  Started s;
  auto file = [](const char* code, const char* plural) {
    return xb::Value(xb::make_array({xb::Value(code), xb::Value(plural), xb::Value("x"), xb::Value(), xb::Value(0)}));
  };
  xb::rt().vars.declare_private(
      "X_FISIERE", xb::Value(xb::make_array({file("J", "Jurnale de toate felurile"), file("J_X", "Notite extinse"),
                                             file("K_", "Kontrol fisiere lung"), file("AJ_", "Altele cu nume lung")})));
  struct Case {
    const char* codes;
    int width;
  };
  // The width is the longest matching title, or the minimum 5 when none matches. "J_" finds only
  // "Notite extinse" (14), since "AJ_" (title of 19) merely contains it; "X" finds nothing for the
  // same reason. An empty code matches no file, so the semicolon ending "J_X;" leaves 14 and does
  // not let in the 25 of "J".
  const Case cases[] = {{"J_", 14}, {"J_;K_", 20}, {"K_;J_", 20}, {"X", 5}, {"", 5}, {"J", 25}, {"J_X;", 14}};
  for (const Case& c : cases) EXPECT_EQ(CALC_WIDTH(c.codes, 5), c.width) << c.codes;
}

TEST(Shell, EscAsksWhetherToEnd) {
  struct Case {
    const char* keys;
    bool ends;
  };
  // "Da" is selected at first, so Enter alone ends the program; Right moves to "Nu", and Esc
  // counts as no.
  const Case cases[] = {{"Enter\n", true}, {"Right\nEnter\n", false}, {"Esc\n", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Started s;
    s.keys(k.keys);
    const xb::Value answer = X_ESC();
    // Ending is answered with a logical false, staying with nil, so the type is tested before the
    // value is read.
    EXPECT_EQ(answer.is_logical() && !answer.logical(), k.ends);
    if (!k.ends) {
      EXPECT_TRUE(answer.is_nil());
    }
  }
  Started s;
  const std::string screen = s.screen_when_waiting([] { X_ESC(); });
  EXPECT_NE(screen.find(" Sfirsit program ? "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Da "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Nu "), std::string::npos) << screen;
}

TEST(Shell, TheInformationLineNamesProgramVersionCompanyAndPeriod) {
  Started s;
  X_INFGEN();
  const std::string row = xb::row_text(xb::screen(), 0);
  EXPECT_EQ(row.substr(0, 16), " VARMOLT V 3.30 ");
  // The company is right-aligned and ends one column short of the 80-column edge: 17 characters
  // from column 62 to 78. With the period added it is 27 characters, from column 52.
  EXPECT_EQ(row.substr(79 - 17, 17), "DEMO CONSTRUCT SA");
  xb::rt().vars.declare_public("DATACURENTA", xb::Value("2017.03"));
  xb::rt().vars.assign("DATACURENTA", xb::Value("2017.03"));
  X_INFGEN();
  EXPECT_EQ(xb::row_text(xb::screen(), 0).substr(79 - 27, 27), "DEMO CONSTRUCT SA / 2017.03");
}

TEST(Shell, TheInformationWindowShowsTheRunAndCannotOpenTwice) {
  Started s;
  // F7 has no meaning until the global keys are registered; X_GETINFO is then called directly, so
  // the scripted F7 is the second request.
  register_global_keys(false);
  s.keys("F7\n");  // F7 again inside the window
  const std::string screen = s.screen_when_waiting([] { X_GETINFO(); });
  for (const char* line : {"INFORMATII", "Situatii si analize economico-financiare", "VARMOLT V 3.30",
                           "Proprietar program     : PROPRIETAR SRL", "Proprietar baza de date: DEMO CONSTRUCT SA",
                           "Versiune baza de date  : V 3.30", "Consultare si actualizare", " Numarul statiei   : ",
                           " Spatiu disc liber : ", " Mo", " Memorie libera    : "}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  EXPECT_EQ(s.tones(150), 1);  // the second F7: the invalid-key signal
  // The free memory is 7 characters and a unit, however much there is.
  static const std::regex memory(" Memorie libera    : [ 0-9]{7} (Ko|Mo|Go|To) ");
  EXPECT_TRUE(std::regex_search(screen, memory)) << screen;
}

TEST(Shell, InformationFiguresAreSevenWideInTheFirstUnitTheyFit) {
  struct Case {
    double amount;
    const char* shown;
  };
  // Rounding comes before the width test: 9999999.6 Ko would round to eight digits, so it is
  // divided by 1024 and shown as 9766 Mo. An amount too large even for the last unit is held at
  // 9999999.
  const Case cases[] = {
      {0, "      0 Ko"},          {512.4, "    512 Ko"},         {9999999, "9999999 Ko"},
      {9999999.6, "   9766 Mo"}, {22555568, "  22027 Mo"},      {1024.0 * 1024 * 10240, "  10240 Go"},
      {1024.0 * 1024 * 1024 * 10000, "  10000 To"},              {1e30, "9999999 To"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(figure_in_units(c.amount, {"Ko", "Mo", "Go", "To"}, 1024), c.shown) << c.amount;
  }
  // The unit list and the divisor belong to the caller: 12345678 has eight digits, and divided by
  // 1000 it rounds to 12346 in the second unit.
  EXPECT_EQ(figure_in_units(12345678, {"Mo", "Go", "To"}, 1000), "  12346 Go");
}

// Ctrl F1 edits the notes file; a notes file that is not there is told
// (no window), and Ctrl F1 inside the open editor does not open it twice.
TEST(Shell, NotesAreEditedOnceAndAMissingNotesFileIsTold) {
  Started s;
  register_global_keys(false);
  // This call is left by the exception of the unanswered message; the later call on the same
  // Started must still open the editor.
  const std::string missing = s.screen_when_waiting([] { XNOTITE(); });
  EXPECT_NE(missing.find("Eroare DOS 2 ptr. fisierul "), std::string::npos) << missing;
  // The notes file lies in the directory of alias "apl" and is named after the program in
  // capitals.
  const std::string notes = services::alias_path("apl") + xb::upper_name(services::program_name()) + ".NOT";
  ASSERT_TRUE(xb::io::memo_write(notes, "Notite\r\n"));
  s.keys("Ctrl+F1\n");
  const std::string screen = s.screen_when_waiting([] { XNOTITE(); });
  EXPECT_NE(screen.find("Notite"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Ctrl W-terminare cu salvare"), std::string::npos) << screen;
  // The count covers the whole test, so the missing-file message must not have sounded this tone
  // either.
  EXPECT_EQ(s.tones(150), 1);
}

TEST(Shell, F4AndShiftF4OnAMenuBarGiveTheInvalidKeySignal) {
  // The sum and count keys put Ctrl T / Alt T before a menu bar, which does
  // not take them: the signal, and no "Operatie indisponibila".
  Started s;
  register_global_keys(false);
  const xb::Value bar = ui::H_NEWMENUBAR("", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value(),
                                         xb::Value(), ui::make_record({ui::H_NEWBCMD(xb::Value(" Unu "))}), xb::Value());
  // The Esc closes the menu; without it the bar would wait for a fourth key and the exception
  // would end the test before the tones are counted.
  s.keys("F4\nShift+F4\nEsc\n");
  ui::H_POPUPWINDOW(bar);
  EXPECT_EQ(s.tones(150), 2);
}

TEST(Shell, GlobalKeysInTheirOrderCtrlF4OnlyInMaintenance) {
  for (bool maintenance : {false, true}) {
    SCOPED_TRACE(maintenance);
    Console c;
    register_global_keys(maintenance);
    std::vector<int> codes;
    const xb::Value keys = ui::global_keys();
    for (std::size_t i = 1; i <= ui::length(keys); ++i) codes.push_back(ui::Key(ui::element(keys, i)).code());
    using namespace xb::key;
    std::vector<int> expected = {f_key(4), shift_f_key(4), f_key(7), f_key(8), f_key(9), shift_f_key(9), f_key(5), ctrl_f_key(1)};
    // Ctrl F4 belongs third, between Shift F4 and F7; the vectors are compared whole, so a changed
    // order fails as well as a missing key.
    if (maintenance) expected.insert(expected.begin() + 2, ctrl_f_key(4));
    EXPECT_EQ(codes, expected);
  }
}

}  // namespace
}  // namespace shell
