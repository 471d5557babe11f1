// H_CSSAYA: the line telling how many fields a screen does not show, added
// to a form's item list and shown where the form shows its says.
#include <gtest/gtest.h>

#include "framework/ui/form/items.h"
#include "framework/ui/form/supplementary_fields.h"
#include "framework/ui/records.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "form_support.h"

#include <optional>

namespace ui::form {
namespace {

// The count is padded with a zero to two digits, and zero itself still gives a line.
TEST(SupplementaryFields, TheHiddenFieldsLine) {
  EXPECT_EQ(hidden_fields_text(3), "Campuri neafisate: 03");
  EXPECT_EQ(hidden_fields_text(12), "Campuri neafisate: 12");
  EXPECT_EQ(hidden_fields_text(0), "Campuri neafisate: 00");
}

TEST(SupplementaryFields, AppendsASayItemAtColumnOneAndByName) {
  testing::Console c;
  xb::Value items(xb::make_array({make_record({xb::Value(0), xb::Value(1), xb::eval_text("{|| 'Cod'}"), xb::Value("")})}));
  // The count comes first and the row second. The list is extended in place and the same array
  // comes back, so a caller may use either one.
  const xb::Value same = H_CSSAYA(4, 9, items);
  EXPECT_EQ(same.array(), items.array());
  ASSERT_EQ(item_count(items), 2);
  const xb::Value item = items.arr().at1(2);
  ASSERT_TRUE(is_say_item(item));
  EXPECT_EQ(item.arr().at1(1).num(), 9);
  EXPECT_EQ(item.arr().at1(2).num(), 1);
  // The offsets are added to the item's own place: row 9 + 2 = 11, column 1 + 0 = 1. Reading 23
  // bytes from column 0 takes in the 21 characters of the text and a blank on each side.
  show_say_item(item, 2, 0);
  EXPECT_EQ(c.bytes(11, 0, 23), " Campuri neafisate: 04 ");
  // From a stored expression, on a list of its own.
  xb::rt().vars.declare_public("X_SAYS", xb::Value(xb::make_array({})));
  xb::eval_text("H_CSSAYA(15, 3, X_SAYS)");
  const xb::Value says = xb::rt().vars.get("X_SAYS");
  ASSERT_EQ(item_count(says), 1);
  EXPECT_EQ(xb::eval(says.arr().at1(1).arr().at1(3), {}).str(), "Campuri neafisate: 15");
}

// A rubric look-up standing in for the dictionary: "MONEDA" of term length 3
// (not upper case), "ALFA" upper case with term length 10, "LISTA" of term
// length 5.
std::optional<Rubric> stand_in_rubric(const std::string& padded) {
  // Names arrive padded with blanks to twelve characters, so the keys compared here must carry the
  // same padding or nothing is found.
  if (padded == "MONEDA      ") return Rubric{"Moneda", false, 3};
  if (padded == "ALFA        ") return Rubric{"ALFA", true, 10};
  if (padded == "LISTA       ") return Rubric{"Lista", false, 5};
  return std::nullopt;
}

TEST(SupplementaryFields, DescribesTheFieldsAfterTheUpdateCounter) {
  // COD stands before NB_UPD and is left out, as are the memo NOTE and ODD with its type I. A_OPT,
  // a logical field whose name goes on after the underscore, opens a group: it is not listed
  // itself but lends its name to the prompt of A_ALFA, and A_BETA gets nine blanks there instead.
  const std::vector<TableField> table = {{"COD", 'C', 4, 0},    {"NB_UPD", 'N', 3, 0}, {"A_OPT", 'L', 1, 0},
                                         {"A_ALFA", 'C', 10, 0}, {"A_BETA", 'N', 8, 2}, {"NOTE", 'M', 10, 0},
                                         {"ZDATA", 'D', 8, 0},   {"ODD", 'I', 4, 0},    {"B_", 'L', 1, 0},
                                         {"B_X", 'C', 2, 0},     {"MONEDA", 'C', 3, 0}};
  const auto d = describe_supplementary(table, {}, 80);
  ASSERT_TRUE(d);
  struct Expect {
    const char* name;
    const char* prompt;
    const char* picture;
    int position;
  };
  // Positions count from 1 over the whole table, so the fields left out make gaps: A_BETA is 5 and
  // ZDATA is 7, because NOTE is 6.
  const Expect expected[] = {{"A_ALFA", "Opt     :Alfa", "@x XXXXXXXXXX", 4},
                             {"A_BETA", "         Beta", "99999.99", 5},
                             {"ZDATA", "Zdata", "@D", 7},
                             {"B_", "B_", "@L", 9},  // no third character: not a group
                             {"B_X", "B_x", "@x XX", 10},
                             {"MONEDA", "Moneda", "@x XXX", 11}};
  ASSERT_EQ(d->size(), std::size(expected));
  for (std::size_t i = 0; i < d->size(); ++i) {
    EXPECT_EQ((*d)[i].name, expected[i].name);
    EXPECT_EQ((*d)[i].prompt, expected[i].prompt) << expected[i].name;
    EXPECT_EQ((*d)[i].picture, expected[i].picture) << expected[i].name;
    EXPECT_EQ((*d)[i].position, expected[i].position) << expected[i].name;
  }
  EXPECT_EQ((*d)[0].value.str(), std::string(10, ' '));
  EXPECT_EQ((*d)[1].value.num(), 0);
  EXPECT_TRUE((*d)[2].value.is_date());
  // The label is the prompt brought to ten characters, then a colon, so a group member keeps just
  // the first letter of its own name.
  EXPECT_EQ(supplementary_label((*d)[0]), "Opt     :A:");
  EXPECT_EQ(supplementary_label((*d)[1]), "         B:");
  // No width: no pictures. No update counter: no list.
  EXPECT_EQ(describe_supplementary(table, {}, std::nullopt)->at(0).picture, "");
  // No list and an empty list are different answers: without the counter the optional has no
  // value, while a counter with nothing after it, found here in lower case, gives a list of size
  // zero.
  EXPECT_FALSE(describe_supplementary({{"COD", 'C', 4, 0}, {"NUME", 'C', 10, 0}}, {}, 80));
  EXPECT_TRUE(describe_supplementary({{"nb_upd", 'N', 3, 0}}, {}, 80)->empty());
  // The rubric binds character fields only.
  const auto bound = describe_supplementary({{"NB_UPD", 'N', 3, 0}, {"MONEDA", 'C', 3, 0}, {"ALFA", 'N', 3, 0}},
                                            stand_in_rubric, 80);
  EXPECT_EQ(bound->at(0).rubric, "Moneda");
  EXPECT_EQ(bound->at(0).term_length, 3);
  EXPECT_EQ(bound->at(1).rubric, "");
}

TEST(SupplementaryFields, Pictures) {
  struct Case {
    char type;
    int length;
    int decimals;
    const char* rubric;
    bool upper;
    int term;
    int width;
    std::string picture;
  };
  // Terms of length 5 are parted by commas: 4 * 5 + 3 = 23 characters, and at 24 a comma ends the
  // picture. Length 7 cannot hold two terms and a comma (11), so it stays plain. An upper-case
  // rubric gives "!" throughout, with no commas. When the screen is too narrow, S sets the columns
  // shown: 14 for a width of 30, and still 1 for a width of 10.
  const Case cases[] = {
      {'C', 23, 0, "R", false, 5, 80, "@x XXXXX,XXXXX,XXXXX,XXXXX"},
      {'C', 23, 0, "R", false, 5, 30, "@xS14 XXXXX,XXXXX,XXXXX,XXXXX"},
      {'C', 23, 0, "R", true, 5, 80, std::string(23, '!')},
      {'C', 23, 0, "R", true, 5, 30, "@S14 " + std::string(23, '!')},
      {'C', 24, 0, "R", false, 5, 80, "@x XXXXX,XXXXX,XXXXX,XXXXX,"},
      {'C', 7, 0, "R", false, 5, 80, "@x XXXXXXX"},
      {'C', 7, 0, "", false, 0, 80, "@x XXXXXXX"},
      {'C', 7, 0, "", false, 0, 10, "@xS1 XXXXXXX"},
      {'N', 8, 2, "", false, 0, 80, "99999.99"},
      {'N', 5, 0, "", false, 0, 80, "99999"},
      {'D', 8, 0, "", false, 0, 80, "@D"},
      {'L', 1, 0, "", false, 0, 80, "@L"},
  };
  for (const Case& c : cases) {
    SupplementaryField f;
    f.type = c.type;
    f.length = c.length;
    f.decimals = c.decimals;
    f.rubric = c.rubric;
    f.upper = c.upper;
    f.term_length = c.term;
    EXPECT_EQ(supplementary_picture(f, c.width), c.picture) << c.type << c.length << " width " << c.width;
  }
}

TEST(SupplementaryFields, ColumnsFitByTheirShownWidth) {
  SupplementaryField wide;
  wide.type = 'C';
  wide.length = 20;
  wide.prompt = "Ab";
  EXPECT_EQ(supplementary_title(wide), "Ab");
  EXPECT_EQ(supplementary_width(wide), 20);  // not the title's 2
  SupplementaryField member = wide;
  member.prompt = "Opt     :Alfa";
  // A long field is held to 20 columns, and the title is what follows the colon of the group
  // prompt.
  member.length = 40;
  EXPECT_EQ(supplementary_title(member), "Alfa");
  EXPECT_EQ(supplementary_width(member), 20);
  SupplementaryField date;
  date.type = 'D';
  date.prompt = "Data";
  // No length is set here: the ten columns come from the date type alone.
  EXPECT_EQ(supplementary_width(date), 10);

  // Wanted columns appended while they fit: 1 + (30 + 1) used, then 20 + 1
  // each within column 79.
  const std::vector<std::string> titles = {"Ab", "Cod client", "Alta", "Ultima"};
  const std::vector<int> widths = {20, 20, 20, 20};
  // Names match without case or blanks, so "codclient" finds "Cod client". The room runs 32, 53,
  // 74, and "ultima" would need 95, past 79. The next call shows that it does fit when it is
  // wanted alone.
  EXPECT_EQ(fitting_wanted(titles, widths, {"codclient", "ab", "ultima"}, {30}, 79),
            (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(fitting_wanted(titles, widths, {"ultima"}, {30}, 79), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(fitting_wanted(titles, widths, {"ab"}, {70}, 79).empty());

  // Priorities {2, 1, 3}: the priority-1 column goes first, and no more once
  // the rest fit.
  EXPECT_EQ(drop_by_priority({30, 30, 30}, {2, 1, 3}, 80), (std::vector<std::size_t>{0, 2}));
  // The answer holds the indexes of the columns kept. 150 is too wide, and so is 100 once priority
  // 1 has gone, so priority 2 goes as well and only index 2 is left.
  EXPECT_EQ(drop_by_priority({50, 50, 50}, {2, 1, 3}, 80), (std::vector<std::size_t>{2}));
  EXPECT_EQ(drop_by_priority({10, 10}, {1, 2}, 80), (std::vector<std::size_t>{0, 1}));
}

TEST(SupplementaryFields, CompressMovesTheRestOfTheFormUp) {
  testing::Console c;
  auto say = [](int row) { return make_record({xb::Value(row), xb::Value(1), xb::eval_text("{|| 'x'}"), xb::Value("")}); };
  xb::Value items(xb::make_array({say(1), say(2), say(3), say(4)}));
  xb::Value positions(xb::make_array({xb::Value(2), xb::Value(4)}));
  // Positions are indexes into the item list, not rows. Item 2 joins item 1 on row 1 and all that
  // follows moves up by one. The call changes both arguments: the 2 is used up, and the 4 stays
  // because it still names the fourth item, now on row 3.
  EXPECT_TRUE(CS_COMPRESS(items, positions));
  std::vector<double> rows;
  for (const xb::Value& i : items.arr().items) rows.push_back(i.arr().at1(1).num());
  EXPECT_EQ(rows, (std::vector<double>{1, 1, 2, 3}));
  ASSERT_EQ(positions.arr().size(), 1u);
  EXPECT_EQ(positions.arr().at1(1).num(), 4);
  // A position beyond the four items, like an empty list of positions, gives false and moves
  // nothing, so the last item is still on row 3 at the end.
  xb::Value outside(xb::make_array({xb::Value(9)}));
  EXPECT_FALSE(CS_COMPRESS(items, outside));
  xb::Value none(xb::make_array({}));
  EXPECT_FALSE(CS_COMPRESS(items, none));
  EXPECT_EQ(items.arr().at1(4).arr().at1(1).num(), 3);
}

TEST(SupplementaryFields, ReadWriteAndIndexByName) {
  testing::Console c;
  // A field record built by hand, so the order of its ten elements matters: the name is first, the
  // value sixth and the picture seventh, followed by the rubric, its upper-case flag and the term
  // length.
  xb::rt().vars.declare_public(
      "X_CS", xb::Value(xb::make_array({xb::Value(xb::make_array(
                  {xb::Value("MONEDA"), xb::Value("C"), xb::Value(3), xb::Value(5), xb::Value("Moneda"),
                   xb::Value("   "), xb::Value("@x XXX"), xb::Value(""), xb::Value(false), xb::Value(0)}))})));
  // The index counts from 1 and ignores case, which leaves 0 free to mean that the name is not
  // there. Reading such a name gives nil and writing to it gives false, with no error raised.
  EXPECT_EQ(xb::eval_text("H_CSINDEX(X_CS, 'moneda')").num(), 1);
  EXPECT_EQ(xb::eval_text("H_CSINDEX(X_CS, 'LIPSA')").num(), 0);
  EXPECT_TRUE(xb::eval_text("H_CSVREAD(X_CS, 'LIPSA')").is_nil());
  EXPECT_TRUE(xb::eval_text("H_CSVWRITE(X_CS, 'MONEDA', 'EUR')").logical());
  EXPECT_EQ(xb::eval_text("H_CSVREAD(X_CS, 'MONEDA')").str(), "EUR");
  EXPECT_FALSE(xb::eval_text("H_CSVWRITE(X_CS, 'MONEDA', 12)").logical());  // another type changes nothing
  EXPECT_FALSE(xb::eval_text("H_CSVWRITE(X_CS, 'LIPSA', 'x')").logical());
  // Read once more after the two refused writes, to show that neither touched the stored value.
  EXPECT_EQ(xb::eval_text("H_CSVREAD(X_CS, 'MONEDA')").str(), "EUR");
}

}  // namespace
}  // namespace ui::form
