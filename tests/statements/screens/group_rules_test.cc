/*
 * Feeds literal dates, names, paths and commands to the rule functions behind the group screens
 * and compares the returned messages, values and menu items; no table or window is opened. The two
 * checks return an empty string when the input is accepted, and the directory rule returns its
 * value and its message together. The pull-down test chains two functions: the letters gathered by
 * the first select the commands shown by the second.
 */
#include "statements/screens/group_rules.h"

#include <gtest/gtest.h>

namespace statements::screens {
namespace {

xb::Date d(int y, int m, int day) { return xb::Date::from_ymd(y, m, day); }

TEST(GroupRules, PeriodDates) {
  struct Case {
    xb::Date start, end;
    const char* error;
  };
  // Each refused row breaks one rule, so its message is unambiguous: 1 May to 31 March 2017 has
  // correct month ends and a single year, leaving only the order to refuse. An end on the first of
  // a month passes only when it equals the start, as 1 June shows; 1 March to 1 April is refused.
  const Case cases[] = {
      {d(2017, 3, 15), d(2017, 3, 31), "Data de inceput nu este pima zi din luna !"},
      {d(2017, 3, 1), d(2017, 4, 1), "Data de sfarsit nu este ultima zi din luna !"},
      {d(2017, 3, 1), d(2017, 3, 15), "Data de sfirsit nu este prima sau ultima zi din luna !"},
      {d(2016, 12, 1), d(2017, 1, 31), "Inceput perioada si sfirsit perioada trebuie sa fie in acelasi an !"},
      {d(2017, 5, 1), d(2017, 3, 31), "Inceput perioada > sfarsit perioada !"},
      {d(2017, 6, 1), d(2017, 6, 1), ""},
      {d(2017, 1, 1), d(2017, 12, 31), ""},
      {d(2016, 2, 1), d(2016, 2, 29), ""},
      {d(2017, 6, 1), xb::Date{}, "Data eronata !"},
      {xb::Date{}, xb::Date{}, ""},             // an unused period
      {xb::Date{}, d(2017, 3, 15), ""},         // its end is skipped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(period_dates_error(c.start, c.end), c.error) << c.start.day << " " << c.end.day;
  }
}

TEST(GroupRules, PeriodNames) {
  // Positions count from 1. Names 2 and 6 are equal and both are refused, so the comparison looks
  // at later names as well as earlier ones.
  const std::vector<std::string> names = {"AN CURENT", "AN PRECEDENT", "AN CURENT ", "", "", "AN PRECEDENT"};
  EXPECT_EQ(period_name_error(names, 1), "");  // trailing blanks count
  EXPECT_EQ(period_name_error(names, 2), "Perioada existenta !");
  EXPECT_EQ(period_name_error(names, 4), "");  // empty names repeat freely
  EXPECT_EQ(period_name_error(names, 6), "Perioada existenta !");
}

TEST(GroupRules, ChosenDirectoryValue) {
  struct Case {
    const char* data;
    const char* chosen;
    const char* value;
    bool refused;
  };
  // A directory inside the data directory is stored relative to it, a sibling gets "..\", and one
  // elsewhere keeps its full path. DATAX guards against comparing bare text: it begins with DATA
  // yet is a sibling. The last path has 37 characters, over the limit of 30, and leaves the value
  // empty.
  const Case cases[] = {
      {"/d/DATA", "/d/CONT2017", "..\\CONT2017", false},
      {"/d/DATA/", "/d/CONT2017/", "..\\CONT2017", false},
      {"/d/DATA", "/d/DATA/CONT2023", "CONT2023", false},
      {"/d/DATA", "/d/DATA/ANI/CONT2023/", "ANI\\CONT2023", false},
      {"/d/DATA", "/e/X/CONT", "\\e\\X\\CONT", false},
      {"/d/DATA", "/d/DATAX", "..\\DATAX", false},
      {"/d/DATA", "/e/un/drum/mult/prea/lung/pentru/camp", "", true},
  };
  for (const Case& c : cases) {
    const DirectoryValue v = chosen_directory_value(c.data, c.chosen);
    EXPECT_EQ(v.value, c.value) << c.chosen;
    EXPECT_EQ(v.error, c.refused ? "Cale prea lunga (maxim 30 caractere) !" : "") << c.chosen;
  }
}

TEST(GroupRules, OperationsPullDown) {
  const std::vector<Command> e = {{"E01   ", "Export A  "}, {"E02   ", "Calc"}};
  // Only VEXP_X survives: Y is among the letters but its text begins with "<", and Z is not among
  // them.
  const std::vector<Command> vexp = {
      {"VEXP_X", "Xml"}, {"VEXP_Y", "<Hidden name"}, {"VEXP_Z", "Zed and more text"}};
  const std::string letters = collected_letters({"XY  ", "Y"});
  EXPECT_EQ(letters, "XY");
  auto texts = [](const std::vector<PullDownItem>& items) {
    std::vector<std::string> out;
    for (const PullDownItem& i : items) out.push_back(i.text);
    return out;
  };
  const std::string rule(12, '\xC4');
  EXPECT_EQ(texts(operation_items(e, vexp, letters)), (std::vector<std::string>{"Export A", "Calc", rule, "Xml"}));
  EXPECT_EQ(operation_items(e, vexp, letters)[2].code, "");
  // The code keeps its trailing blanks although the displayed text loses them.
  EXPECT_EQ(operation_items(e, vexp, letters)[0].code, "E01   ");
  // No letter matches: no separator.
  EXPECT_EQ(texts(operation_items(e, vexp, "Q")), (std::vector<std::string>{"Export A", "Calc"}));
  // No E command: no separator.
  EXPECT_EQ(texts(operation_items({}, vexp, letters)), (std::vector<std::string>{"Xml"}));
  // Nothing at all.
  EXPECT_TRUE(operation_items({}, vexp, "").empty());
}

}  // namespace
}  // namespace statements::screens
