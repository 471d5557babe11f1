#include <gtest/gtest.h>

#include <filesystem>

#include "formula/verification.h"
#include "verification_fixture.h"
#include "xbase/runtime.h"
#include "xbase/term/headless_terminal.h"

namespace formula {
namespace {

using testing::CheckFixture;
using testing::screen_when_waiting;

struct CheckRun : CheckFixture {
  CheckRun() {
    statement("A001", "Bilant");
    statement("A002", "Cont de profit");
    statement("B001", "Anexa");
    values("A001", "1", {"10.40", "5"});
    values("A001", "2", {"9.60", "5"});
    values("A001", "3", {"10.60", "6"});
    values("B001", "1", {"40"});
    values("B001", "2", {"77"});
    std::filesystem::remove(extraction::error_list_path());
  }
  std::string check(std::string_view statement) {
    return screen_when_waiting([&] { COREL_VERIF(statement); });
  }
  std::vector<std::string> list_lines() { return lines(error_list()); }
};

bool run_screen_shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// Every failing element and every error is one line, in key order of the
// correlations; a correlation that holds adds nothing; the list is shown
// under its title with its closing count.
TEST(CorrelationRun, ListsEachFailingElementAndError) {
  CheckRun f;
  f.correlation("A001", "C3", "rd 1 col 2", "=>", "rd 2 col 2");
  f.correlation("A001", "C1", "rd 1", "=", "rd 2");
  f.correlation("A001", "C2", "rd 1 si 3", "=", "rd 2, 2");
  const std::string screen = f.check("A001");
  EXPECT_EQ(xb::rt().vars.get("LSTERR").num_or(-1), 0);
  const std::vector<std::string> got = f.list_lines();
  ASSERT_EQ(got.size(), 11u) << f.error_list();
  EXPECT_NE(got[2].find(" -Lista corelatiilor neverificate - "), std::string::npos);
  EXPECT_EQ(got[3], "Selectie: A001 --> Bilant");
  EXPECT_EQ(got[5].substr(0, 10), " Sit. Cor.");
  EXPECT_EQ(got[8].substr(0, 11), " A001 C2   ");
  EXPECT_EQ(got[8].substr(68), "rd 3 col 1 = rd 2 col 1");
  EXPECT_EQ(got[8].substr(56, 12), "         1  ");
  EXPECT_EQ(got[9].substr(0, 30), " A001 C3   RELATIE NEPERMISA !");
  EXPECT_EQ(got[9].substr(68), "rd 1 col 2 => rd 2 col 2");
  EXPECT_EQ(got[10], "Total corelatii neverificate: 2");
  EXPECT_TRUE(run_screen_shows(screen, "Corelatii neverificate")) << screen;
  EXPECT_TRUE(run_screen_shows(screen, " A001 C2                   11  =                   10            1  rd 3 col 1"))
      << screen;
  EXPECT_FALSE(xb::rt().vars.get("X_ACTCOR").logical_or(true));
}

// What a run ends with when nothing fails: all hold, or none are defined;
// the list is written either way.
TEST(CorrelationRun, AllHoldingOrNone) {
  CheckRun f;
  f.correlation("A001", "C1", "rd 1", "=", "rd 2");
  EXPECT_TRUE(run_screen_shows(f.check("A001"), "Toate corelatiile se verifica"));
  EXPECT_EQ(f.list_lines().back(), "Total corelatii neverificate: 0");
  EXPECT_TRUE(run_screen_shows(f.check("A002"), "Nu sint corelatii definite"));
  EXPECT_EQ(f.list_lines()[3], "Selectie: A002 --> Cont de profit");
}

// A condition is checked first: where it fails for an element the relation
// is neither checked nor counted; an error of the condition is listed. A
// condition with one side empty is none. XB_SIT is the correlation's
// statement before each correlation; a "st" reference carries over to what
// follows within the correlation only.
TEST(CorrelationRun, ConditionsAndTheCurrentStatement) {
  CheckRun f;
  f.correlation("A001", "C1", "rd 1", "=", "rd 3", "rd 3 si 1 col 2", ">", "rd 1 si 2 col 2");  // 6 > 5, 5 > 5
  f.correlation("A001", "C2", "rd 1", "=", "rd 3", "rd 1", "<", "");         // no condition: fails
  f.correlation("A001", "C3", "rd 1", "=", "rd 3", "rd 1", "<", "rd 99");    // condition error
  f.correlation("A001", "C4", "rd 1", "=", "rd 2", "st B001 rd 1", ">", "nr 0");  // the relation reads B001
  f.correlation("A001", "C5", "st B001 rd 1", "=", "rd 1");  // both sides read B001
  f.correlation("A001", "C6", "rd 1", "=", "nr 10");         // A001 again
  f.check("A001");
  const std::vector<std::string> got = f.list_lines();
  ASSERT_EQ(got.size(), 14u) << f.error_list();
  EXPECT_EQ(got[8].substr(0, 11), " A001 C2   ");
  EXPECT_EQ(got[9].substr(0, 36), " A001 C3   INEXISTENT: st A001 rd 99");
  EXPECT_EQ(got[9].substr(68), "rd 1 = rd 3");
  EXPECT_EQ(got[10], std::string(68, ' ') + "daca rd 1 < rd 99" + std::string(80 - 17, ' '));
  EXPECT_EQ(got[11].substr(0, 11), " A001 C4   ");
  EXPECT_EQ(got[11].substr(68), "st B001 rd 1 col 1 = st B001 rd 2 col 1");
  EXPECT_EQ(got[13], "Total corelatii neverificate: 3");
}

// Correlations written elsewhere, with sides the editor would refuse or
// that fill their fields: one line each, and the run goes on.
TEST(CorrelationRun, CorrelationsMadeElsewhere) {
  CheckRun f;
  std::string left = "rd 1";
  while (left.size() + 4 <= 100) left += " + 1";  // 100 characters: rd 1 + 1 + ... (row 1 many times)
  std::string right = "rd 2";
  while (right.size() + 4 <= 200) right += " + 2";
  f.correlation("A001", "C1", "%%%", "=", "rd 1");
  f.correlation("A001", "C2", "rd 1", "=>", "rd 2");
  f.correlation("A001", "C3", "(1 +)", "=", "rd 1");
  f.correlation("A001", "C4", "rd 1", "=", "(NO_SUCH_ROUTINE())");
  f.correlation("A001", "C5", "rd 1", "=", "rd 3", "", ">", "rd 2");
  f.correlation("A001", "C6", left, "=", right);
  f.correlation("A001", "C7", "rd 1", "=", "rd 3");
  f.check("A001");
  const std::vector<std::string> got = f.list_lines();
  ASSERT_GE(got.size(), 17u) << f.error_list();
  const char* starts[] = {" A001 C1   EROARE DE SINTAXA !", " A001 C2   RELATIE NEPERMISA !",
                          " A001 C3   EROARE DE SINTAXA !", " A001 C4   EROARE LA EVALUARE: ", " A001 C5   "};
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    EXPECT_EQ(got[8 + i].rfind(starts[i], 0), 0u) << got[8 + i];
  }
  EXPECT_EQ(got[13].rfind(" A001 C6   ", 0), 0u) << got[13];
  std::size_t at = 14;
  while (at < got.size() && got[at].rfind(std::string(69, ' '), 0) == 0) ++at;  // the pieces of C6's text
  EXPECT_EQ(at - 13, 3u) << f.error_list();  // the element's text, 193 characters, in pieces of 80
  ASSERT_EQ(got.size(), at + 2) << f.error_list();
  EXPECT_EQ(got[at].rfind(" A001 C7   ", 0), 0u) << got[at];
  EXPECT_EQ(got[at + 1], "Total corelatii neverificate: 7");
}

// Esc during a check warns and closes the list as interrupted, without
// showing it; the selection's own words differ by a blank.
TEST(CorrelationRun, EscInterrupts) {
  CheckRun f;
  f.correlation("A001", "C1", "rd 1", "=", "rd 3");
  f.console.script().key("Esc");
  const std::string screen = f.check("A001");
  EXPECT_TRUE(run_screen_shows(screen, "Verificare abandonata!")) << screen;
  // The run window (rows 4 to 18, columns 3 to 76) shows the correlation.
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
      out.push_back(screen.substr(at, end - at));
    }
    return out;
  }();
  ASSERT_GT(rows.size(), 18u);
  EXPECT_EQ(rows[4].find("┌"), 3u) << screen;
  EXPECT_TRUE(run_screen_shows(rows[5], "VERIFICARE CORELATII")) << screen;  // the title stays
  EXPECT_TRUE(run_screen_shows(rows[8], "│Cod situatie:  A001 --> Bilant")) << screen;
  EXPECT_TRUE(run_screen_shows(rows[10], "│Cod corelatie: C1")) << screen;
  EXPECT_TRUE(run_screen_shows(rows[16], "│Nr. corelatii neverificate: 0")) << screen;
  EXPECT_TRUE(run_screen_shows(rows[18], "└")) << screen;
  f.console.script().key("Esc").key("Enter");
  EXPECT_EQ(f.check("A001"), "");
  EXPECT_EQ(f.list_lines().back(), "Verificare intrerupta! ");
  f.console.script().key("Esc");
  EXPECT_TRUE(run_screen_shows(screen_when_waiting([] { SCOREL_VERIF({"A001"}, "Grupa A"); }), "Verificare abandonata !"));
  f.console.script().key("Esc").key("Enter");
  SCOREL_VERIF({"A001"}, "Grupa A");
  EXPECT_EQ(f.list_lines().back(), "Verificare intrerupta!");
}

// A selection: every statement in order, those without correlations
// skipped, the caller's selection text in the header.
TEST(CorrelationRun, Selection) {
  CheckRun f;
  f.correlation("B001", "K1", "rd 1", "=", "rd 2");
  f.correlation("A001", "C1", "rd 1", "=", "rd 3");
  const std::string screen =
      screen_when_waiting([] { SCOREL_VERIF({"B001", "A002", "A001"}, "Grupa: A si Denumire: Bil"); });
  EXPECT_TRUE(run_screen_shows(screen, "Corelatii neverificate")) << screen;
  const std::vector<std::string> got = f.list_lines();
  ASSERT_EQ(got.size(), 11u) << f.error_list();
  EXPECT_EQ(got[3], "Selectie: Grupa: A si Denumire: Bil");
  EXPECT_EQ(got[8].substr(0, 11), " B001 K1   ");
  EXPECT_EQ(got[9].substr(0, 11), " A001 C1   ");
  EXPECT_EQ(got[10], "Total corelatii neverificate: 2");
  EXPECT_TRUE(run_screen_shows(screen_when_waiting([] { SCOREL_VERIF({"A002"}, ""); }), "Nu sint corelatii definite"));
}

// A table that cannot be opened ends the run quietly after the data
// layer's own message: no list, never "Nu sint corelatii definite".
TEST(CorrelationRun, TablesThatCannotBeOpenedEndQuietly) {
  CheckRun f;
  xb::table::work_areas().close(f.area("corb").number());
  EXPECT_EQ(screen_when_waiting([] { SCOREL_VERIF({"A001"}, ""); }), "");
  EXPECT_EQ(f.check("A001"), "");
  EXPECT_FALSE(std::filesystem::exists(extraction::error_list_path()));
}

}  // namespace
}  // namespace formula
