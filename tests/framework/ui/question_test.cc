/*
 * Asks questions with H_MESQRY on the bottom row, in its letter form and its button form, and
 * checks the row, the answer and the returned flag. The button form needs the mouse on and a
 * bracketed list in the text; otherwise a letter is typed and Enter confirms it. The answer string
 * goes in as the default and can come out changed even when the question is refused, so the flag
 * has to be looked at first. Timed keys and RowAt's clock callbacks alternate, which lets a test
 * read the row while the question is waiting.
 */
#include "framework/ui/question.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"

namespace ui {
namespace {

using testing::Console;
using xb::Value;

// Snapshots of the bottom row taken at given times of the virtual clock.
struct RowAt {
  explicit RowAt(Console& console) : c(console) {}
  Console& c;
  std::map<double, std::string> rows;
  void at(double t) {
    // The callback holds `this`, so the RowAt must stay in place until the clock has passed t. The
    // time is also the map key, so a lookup needs the same value that was scheduled.
    c.clock->at(t, [this, t] { rows[t] = c.row_text(24); });
  }
};

// The text of 18, a blank and the answer cell make 20 columns, so the text starts at (80 - 20) / 2
// = 30 and the answer is at 30 + 19 = 49. A wrong letter stays visible there until another
// replaces it.
TEST(Question, TheLetterFormShowsTheDefaultAndRefusesWhatIsNoChoice) {
  Console c;
  RowAt rows(c);
  rows.at(0.5);
  rows.at(1.5);
  rows.at(3.5);
  c.script().at(1).keys("x").at(2).key("Enter").at(3).keys("d").at(4).key("Enter");
  std::string answer = "n";
  EXPECT_TRUE(H_MESQRY("Stergeti ? [D/N] :", "DN", answer));
  EXPECT_EQ(answer, "D");
  EXPECT_EQ(rows.rows[0.5].substr(30, 20), "Stergeti ? [D/N] : N");
  EXPECT_EQ(rows.rows[1.5].substr(49, 1), "X");
  EXPECT_EQ(rows.rows[3.5].substr(49, 1), "D");
  EXPECT_EQ(c.tones(150), 2);  // "x", then Enter on it
}

TEST(Question, EscRefusesAndAnInvalidDefaultSignalsAtOnce) {
  Console c;
  c.script().key("Enter").key("Esc");
  std::string answer = "q";
  EXPECT_FALSE(H_MESQRY("Continuati ?", "DN", answer));
  EXPECT_EQ(c.tones(150), 2);  // the default, then Enter
  // The default comes back in upper case although it is no choice and the question was refused.
  EXPECT_EQ(answer, "Q");
}

TEST(Question, TheButtonFormDropsTheBracketsAndShowsButtons) {
  struct Case {
    const char* text;
    int text_col;
    const char* shown;
    int first_button;
  };
  // A text of 11 columns, a blank and 7 columns of buttons make 19, so the text starts at (80 -
  // 19) / 2 = 30 and the first button at 30 + 11 + 1 = 42. With 13 columns of text the same sum
  // gives 29 and 43.
  const Case cases[] = {
      {"Stergeti ? [D/N] :", 30, "Stergeti ? ", 42},
      {"Stergeti ? [D,N] :", 30, "Stergeti ? ", 42},
      {"Continuati ? [D/N]", 29, "Continuati ? ", 43},  // exactly the bracketed part goes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Console c;
    c.mouse_on();
    RowAt rows(c);
    rows.at(0.5);
    c.script().at(1).key("Enter");
    std::string answer = "N";
    EXPECT_TRUE(H_MESQRY(k.text, "DN", answer));
    EXPECT_EQ(answer, "N");
    const std::string& row = rows.rows[0.5];
    EXPECT_EQ(row.substr(static_cast<std::size_t>(k.text_col), std::string(k.shown).size()), k.shown) << row;
    // The angle brackets mark the current button, here N from the default.
    EXPECT_EQ(row.substr(static_cast<std::size_t>(k.first_button), 7), " D  <N>") << row;
    EXPECT_EQ(row.find('['), std::string::npos);
  }
}

// D covers columns 42 to 44 and N 46 to 48, and the row above takes clicks as well. Moving the
// pointer over a button is enough to make it current. After Left and Esc the answer is D although
// the question was refused.
TEST(Question, ButtonsAreChosenByClickLetterOrMovingThenEnter) {
  struct Case {
    const char* name;
    std::function<void(xb::KeyScript&)> keys;
    bool answered;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"click on D", [](xb::KeyScript& s) { s.click(24, 43); }, true, "D"},
      {"double click on the row above", [](xb::KeyScript& s) { s.double_click(23, 47); }, true, "N"},
      {"letter", [](xb::KeyScript& s) { s.keys("d"); }, true, "D"},
      {"right wraps", [](xb::KeyScript& s) { s.key("Right").key("Enter"); }, true, "D"},
      {"home", [](xb::KeyScript& s) { s.key("Home").key("Enter"); }, true, "D"},
      {"move over a button", [](xb::KeyScript& s) { s.move(24, 42).key("Enter"); }, true, "D"},
      {"escape", [](xb::KeyScript& s) { s.key("Left").key("Esc"); }, false, "D"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    c.mouse_on();
    k.keys(c.script());
    std::string answer = "N";
    EXPECT_EQ(H_MESQRY("Stergeti ? [D/N] :", "DN", answer), k.answered);
    EXPECT_EQ(answer, k.answer);
  }
}

TEST(Question, AChoiceIsHeldAMomentWithoutLosingTheNextKey) {
  Console c;
  c.mouse_on();
  c.script().keys("dz");
  std::string answer;
  EXPECT_TRUE(H_MESQRY("Stergeti ? [D/N] :", "DN", answer));
  EXPECT_EQ(answer, "D");
  // "z" was already waiting behind "d"; the pause after the choice must leave it in the keyboard
  // buffer for the next reader.
  EXPECT_EQ(xb::keyboard().inkey(), 'z');
}

// The text of 12, a blank and the answer cell make 14 columns, so the text starts at (80 - 14) / 2
// = 33 and the cell is at 33 + 13 = 46.
TEST(Question, ARightClickOnTheAnswerOffersTheChoices) {
  Console c;
  c.mouse_on();
  // "Continuati ?" has no bracketed list: the letter form, answer cell at 46.
  c.script().press(24, 46, xb::InputEvent::kRight).wait(0.5).keys("D").wait(0.5).key("Enter");
  std::string answer = "N";
  EXPECT_TRUE(H_MESQRY("Continuati ?", "DN", answer));
  EXPECT_EQ(answer, "D");
}

TEST(Question, StoredExpressionsGetTheAnswerByReference) {
  Console c;
  c.script().keys("d").key("Enter");
  // The reference and the test share this cell, so what the routine writes to its third argument
  // can be read here.
  auto cell = std::make_shared<Value>(Value("N"));
  EXPECT_TRUE(xb::call("H_MESQRY", {Value("Sigur ?"), Value("DN"), xb::make_ref(cell)}).logical());
  EXPECT_EQ(cell->str(), "D");
}

// The nil arguments ahead of the wrong one pass, so each message names the position under test.
// "1+" is text, but it fails as a formula because it does not compile.
TEST(Question, PromptArgumentsOfTheWrongKindEndTheProgram) {
  struct Case {
    std::vector<Value> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{Value("x"), Value(1)}, "parametru titlu, functia: h_GParam()"},
      {{Value("x"), Value(), Value(true)}, "parametru titlu cimp, functia: h_GParam()"},
      {{Value("x"), Value(), Value(), Value("1+")}, "parametru formula ajutor, functia: h_GParam()"},
      {{Value("x"), Value(), Value(), Value(), Value(3)}, "parametru formula validare, functia: h_GParam()"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    Console c;
    c.script().key("Enter");
    EXPECT_EQ(testing::exit_code_of([&] { xb::call("H_GETPARAM", std::span<const Value>(k.args)); }), 1);
    EXPECT_NE(c.console().find(std::string("EROARE: ") + k.message), std::string::npos) << c.console();
  }
}

}  // namespace
}  // namespace ui
