// The dictionary's term forms on the headless screen: adding, copying
// (never reserved), editing and deleting a term, and the refusals for
// reserved terms and other applications' rubrics.
#include <gtest/gtest.h>

#include <string>

#include "constants_screen_fixture.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_screen.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using testing::ConstantsDir;
using xb::Value;

void dictionary_rows() {
  const auto term = [](const char* rubric, const char* term, const char* tip, bool reserved) {
    ConstantsDir::add("dict", {{"RUB", Value(rubric)}, {"TERM", Value(term)}, {"LUNG", Value(3)},
                               {"UPPER", Value(true)}, {"TIP", Value(tip)}, {"DEN", Value(std::string("Nume ") + term)},
                               {"REZ", Value(reserved)}});
  };
  term("Moneda", "EUR", "B", false);
  term("Moneda", "RON", "B", true);
  term("ALTA", "T1", "X", false);
}

std::string dict_text(const char* field) {
  xb::table::WorkArea& a = xb::table::aliased_table("dict");
  return xb::rtrim(a.raw(a.field_index(field)));
}

// Runs `op` on the term `key` with the keys given; gives the screen where
// the keys ran out ("" when nothing waited).
std::string on_term(ConstantsDir& d, const std::string& key, const char* keys, bool (*op)()) {
  d.keys(keys);
  std::string screen;
  d.with_tables([&] {
    xb::table::work_areas().select(xb::table::work_areas().number_of("dict"));
    ASSERT_TRUE(VF_DICT(key).found) << key;
    screen = d.screen_when_waiting([op] { op(); });
  });
  return screen;
}

TEST(DictionaryScreen, ReservedTermsAndOtherApplicationsRubricsAreKept) {
  struct Case {
    const char* key;
    bool edit;
    const char* message;
  };
  const Case cases[] = {
      {"Moneda      RON", true, "Rezervat de programator. Modificare abandonata !"},
      {"Moneda      RON", false, "Rezervat de programator. Stergere abandonata !"},
      {"ALTA        T1", true, ". MODIFICARE ABANDONATA !"},
      {"ALTA        T1", false, ". STERGERE ABANDONATA !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ConstantsDir d;
    d.with_tables([] { dictionary_rows(); });
    const std::string screen = on_term(d, c.key, "", c.edit ? &DICT_EDIT : &DICT_DELETE);
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (std::string(c.key).starts_with("ALTA")) {
      EXPECT_NE(screen.find("Termenul nu este de tip "), std::string::npos) << screen;
    }
    d.with_tables([&] { EXPECT_TRUE(VF_DICT(c.key).found); });
  }
}

TEST(DictionaryScreen, AddCopyEditAndDeleteATerm) {
  ConstantsDir d;
  d.with_tables([] { dictionary_rows(); });
  // A new term of the rubric of EUR.
  on_term(d, "Moneda      EUR", "\"GBP\"\nEnter\n\"Lira\"\nEnter\nEnter\n", [] { return DICT_ADD("r"); });
  // A copy of the reserved RON, under another code: not reserved.
  on_term(d, "Moneda      RON", "\"RO2\"\nCtrl+W\n", [] { return DICT_ADD("o"); });
  // EUR's name changed, then EUR deleted.
  on_term(d, "Moneda      EUR", "Ctrl+Y\n\"Euro nou\"\nCtrl+W\n", &DICT_EDIT);
  d.with_tables([] {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    ASSERT_TRUE(VF_DICT("Moneda      GBP").found);
    EXPECT_EQ(dict_text("DEN"), "Lira");
    EXPECT_EQ(dict_text("TIP"), "B");
    EXPECT_EQ(xb::trim(dict_text("LUNG")), "3");
    ASSERT_TRUE(VF_DICT("Moneda      RO2").found);
    EXPECT_EQ(dict_text("DEN"), "Nume RON");
    xb::table::WorkArea& a = xb::table::aliased_table("dict");
    EXPECT_FALSE(a.get(a.field_index("REZ")).logical_or(true));
    ASSERT_TRUE(VF_DICT("Moneda      EUR").found);
    EXPECT_EQ(dict_text("DEN"), "Euro nou");
    EXPECT_EQ(a.get(a.field_index("NB_UPD")).num_or(-1), 1);
  });
  on_term(d, "Moneda      EUR", "\"D\"\nEnter\n", &DICT_DELETE);
  d.with_tables([] {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    EXPECT_FALSE(VF_DICT("Moneda      EUR").found);
    EXPECT_TRUE(VF_DICT("Moneda      RON").found);
  });
}

}  // namespace
}  // namespace reference

namespace reference {
namespace {

// The window opens on this application's rubrics ("T" filtered on "D").
TEST(DictionaryScreen, TheWindowShowsThisApplicationsRubrics) {
  ConstantsDir d;
  d.with_tables([] { dictionary_rows(); });
  d.keys("");
  const std::string screen = d.screen_when_waiting([] { OP_DICT(Value(), Value(), Value()); });
  EXPECT_NE(screen.find("Dictionar"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Nume EUR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Nume RON"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Nume T1"), std::string::npos) << screen;
}

}  // namespace
}  // namespace reference
