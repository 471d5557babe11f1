// Column sums and counts of a browse (Ctrl T) on the headless screen: the
// picture rule, the figures and where they stand, the empty set, the count
// of a text column, a scan broken off by a key, and F4 / Shift F4 putting
// Ctrl T / Alt T before a browse only.
#include "framework/ui/browse/column_sums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/form_support.h"
#include "framework/ui/keys.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

TEST(ColumnSums, PictureRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "999999999999999"},      {"99999.999", "99999999999.999"}, {"999,999.99", "999999999999.99"},
      {"99999", "999999999999999"}, {"9.9", "9999999999999.9"},       {"@Z 999", "999999999999.99"},
  };
  for (const auto& [picture, want] : cases) EXPECT_EQ(sum_picture(picture), want) << picture;
}

// Table S: CODE C4, AMOUNT N10.3 holding 12.5, -2.5, 0, 10; a browse with
// CODE (prefix) and AMOUNT (picture "99999.999", H_FNUM).
struct Sums {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  std::vector<std::string> shown;  // the screen's rows when F9 came
  Value browse;

  Sums() {
    EXPECT_TRUE(xb::table::create_table(dir.file("S.DBF"), {{"CODE", 'C', 4, 0}, {"AMOUNT", 'N', 10, 3}}));
    EXPECT_TRUE(xb::testing::use(dir.file("S.DBF")));
    xb::table::WorkArea& a = xb::table::current_table();
    int i = 0;
    for (double v : {12.5, -2.5, 0.0, 10.0}) {
      a.append();
      xb::testing::set_field("CODE", Value("A" + std::to_string(++i)));
      xb::testing::set_field("AMOUNT", Value(v));
    }
    a.flush();
    a.go_top();
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)})");
    const Value amount =
        xb::eval_text("H_NEWFCOLUMN('   Suma  ', {|| AMOUNT}, '99999.999', '', {|v, t| H_FNUM(v, t)})");
    browse = H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code, amount}),
                             Value());
    H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([this](std::span<const Value>) {
                              shown.clear();
                              for (int r = 0; r < 25; ++r) shown.push_back(c.row_text(r));
                              return Value();
                            })));
  }
  // F9 once the scan has ended (time passes only while a key is awaited),
  // then a key for "Apasati orice", then Esc ends the browse.
  void after_scan(xb::KeyScript& s) { s.wait(1).key(xb::key::f_key(9)).wait(1).key("Enter").key("Esc"); }
  // The row and column where `text` shows.
  std::pair<int, int> where(const std::string& text) const {
    for (std::size_t r = 0; r < shown.size(); ++r) {
      const auto p = shown[r].find(text);
      if (p != std::string::npos) return {static_cast<int>(r), static_cast<int>(p)};
    }
    return {-1, -1};
  }
};

TEST(ColumnSums, TotalsPositivesNegativesAndZeros) {
  Sums s;
  s.c.script().key("Ctrl+Right").key("Ctrl+T");
  s.after_scan(s.c.script());
  H_POPUPWINDOW(s.browse);
  const auto [r, p] = s.where("TOTAL:");
  ASSERT_GE(r, 0);
  const int left = p - 2;
  const auto at = [&](int row, int col, std::size_t n) {
    return s.shown[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col), n);
  };
  EXPECT_EQ(at(r, left + 19, 15), "         20.000");
  EXPECT_EQ(at(r, left + 38, 7), "      4");
  EXPECT_EQ(at(r, left + 46, 15), "          5.000");
  EXPECT_EQ(at(r + 1, left + 1, 61), std::string(61, '-'));
  EXPECT_EQ(at(r + 2, left + 2, 13), "d.c. pozitive");
  EXPECT_EQ(at(r + 2, left + 19, 15), "         22.500");
  EXPECT_EQ(at(r + 2, left + 38, 7), "      2");
  EXPECT_EQ(at(r + 2, left + 46, 15), "         11.250");
  EXPECT_EQ(at(r + 3, left + 19, 15), "         -2.500");
  EXPECT_EQ(at(r + 3, left + 38, 7), "      1");
  EXPECT_EQ(at(r + 4, left + 38, 7), "      1");
  EXPECT_NE(s.shown[r - 2].find("Suma"), std::string::npos) << s.shown[r - 2];  // the title row
  EXPECT_NE(s.shown[24].find("Apasati orice pentru continuare"), std::string::npos);
  EXPECT_EQ(s.c.tones(150), 0);
}

// Each window stands on its rectangle (the sum's 9 x 63 under the
// browse's middle, the count's 5 x 41), its figures inside its frame, and
// nothing of it stays once it is taken off.
TEST(ColumnSums, EachWindowStandsOnItsRectangle) {
  struct Case {
    const char* what;
    bool sum;
    int top, left, bottom, right;
    const char* text;
  };
  const Case cases[] = {{"sum", true, 11, 8, 19, 70, "TOTAL:"}, {"count", false, 16, 20, 20, 60, "Numar articole"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Sums s;
    std::vector<std::string> after;
    H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(8)), "", native([&](std::span<const Value>) {
                              for (int r = 0; r < 25; ++r) after.push_back(s.c.row_text(r));
                              return Value();
                            })));
    if (k.sum) s.c.script().key("Ctrl+Right");
    s.c.script().key("Ctrl+T").wait(1).key(xb::key::f_key(9)).wait(1).key("Enter").wait(0.5).key(
        xb::key::f_key(8)).key("Esc");
    H_POPUPWINDOW(s.browse);
    ASSERT_EQ(s.shown.size(), 25u);
    const auto at = [&s](int r, int c) { return s.shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; };
    EXPECT_EQ(at(k.top, k.left), '\xDA');
    EXPECT_EQ(at(k.top, k.right), '\xBF');
    EXPECT_EQ(at(k.bottom, k.left), '\xC0');
    EXPECT_EQ(at(k.bottom, k.right), '\xD9');
    const auto [r, c] = s.where(k.text);
    EXPECT_GT(r, k.top);
    EXPECT_LT(r, k.bottom);
    EXPECT_GT(c, k.left);
    ASSERT_EQ(after.size(), 25u);
    for (int row = k.top; row <= k.bottom; ++row) {
      const std::string outside = after[static_cast<std::size_t>(row)].substr(0, 32);  // left of the browse
      EXPECT_EQ(outside.find_first_not_of(' '), std::string::npos) << row << ": " << outside;
    }
  }
}

TEST(ColumnSums, AnEmptySetShowsZeros) {
  Sums s;
  s.c.script().key("Ctrl+Right").keys(">100").wait(0.1).key("Ctrl+T");
  s.after_scan(s.c.script());
  H_POPUPWINDOW(s.browse);
  const auto [r, p] = s.where("TOTAL:");
  ASSERT_GE(r, 0);
  EXPECT_EQ(s.shown[r].substr(static_cast<std::size_t>(p - 2 + 19), 15), "          0.000");
  EXPECT_EQ(s.shown[r].substr(static_cast<std::size_t>(p - 2 + 38), 7), "      0");
  EXPECT_EQ(s.shown[r].substr(static_cast<std::size_t>(p - 2 + 46), 15), "          0.000");
}

TEST(ColumnSums, CountOfATextColumnAndABrokenScan) {
  {
    Sums s;
    s.c.script().keys("A").wait(0.1).key("Ctrl+T");
    s.after_scan(s.c.script());
    H_POPUPWINDOW(s.browse);
    const auto [r, p] = s.where("Numar articole selectate: ");
    ASSERT_GE(r, 0);
    EXPECT_EQ(s.shown[r].substr(static_cast<std::size_t>(p + 26), 11), "          4");
    EXPECT_EQ(s.c.tones(150), 0);
  }
  {
    // A key at once breaks the scan off: the signal, the figures and a key
    // awaited all the same; the browse goes on.
    Sums s;
    s.c.script().key("Ctrl+T").key("Down");
    s.after_scan(s.c.script());
    H_POPUPWINDOW(s.browse);
    EXPECT_EQ(s.c.tones(150), 1);
    EXPECT_GE(s.where("Numar articole selectate: ").first, 0);
  }
}

TEST(ColumnSums, F4AndShiftF4OnlyBeforeABrowse) {
  Sums s;
  // In the browse F4 (H_SUMCOL) puts Ctrl T: the count window.
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(4)), "", xb::eval_text("{|| H_SUMCOL()}")));
  s.c.script().key("F4");
  s.after_scan(s.c.script());
  H_POPUPWINDOW(s.browse);
  EXPECT_GE(s.where("Numar articole selectate: ").first, 0);
  // Without a browse: the invalid-key signal, nothing typed.
  const int before = s.c.tones(150);
  H_CONTCOL();
  EXPECT_EQ(s.c.tones(150), before + 1);
  EXPECT_EQ(xb::keyboard().pending(), 0u);
}

// In a form F4 and Shift F4 give the invalid-key signal and type nothing
// into the field.
TEST(ColumnSums, F4AndShiftF4InAFormGiveTheSignal) {
  ui::testing::Console c;
  ui::form::testing::Form form({{"A", Value("ab  "), "XXXX", ui::form::kValid, ""}});
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(4)), "", xb::eval_text("{|| H_SUMCOL()}")));
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::shift_f_key(4)), "", xb::eval_text("{|| H_CONTCOL()}")));
  c.script().key("F4").key("Shift+F4").key("Esc");
  form.run();
  EXPECT_EQ(c.tones(150), 2);
  EXPECT_EQ(ui::form::testing::var("A").str(), "ab  ");
  EXPECT_EQ(xb::keyboard().pending(), 0u);
}

}  // namespace
}  // namespace ui::browse
