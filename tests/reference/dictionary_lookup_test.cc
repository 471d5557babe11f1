#include "reference/dictionary_lookup.h"

#include <gtest/gtest.h>

#include "reference/reference_fixture.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"

namespace reference {
namespace {

using testing::ReferenceTables;

// Rubric "Moneda" (width 3: EUR, USD) and rubric "TARA" (RO, ROMANIA cut to
// its width 2 would clash, so: RO, US).
struct TwoRubrics : ReferenceTables {
  explicit TwoRubrics(bool open_dict = true) : ReferenceTables(open_dict) {
    if (!open_dict) {
      EXPECT_TRUE(services::H_USEALIAS(xb::Value("dict"), state));
    }
    tara_ro = term("TARA", "RO", 2, "Romania");
    usd = term("Moneda", "USD", 3, "Dolar american");
    eur = term("Moneda", "EUR", 3, "Euro");
    tara_us = term("TARA", "US", 2, "Statele Unite");
    area("dict").go_to(tara_us);
    if (!open_dict) services::H_CLOSEALIAS(xb::Value("dict"), state);
  }
  std::uint32_t tara_ro, usd, eur, tara_us;
};

TEST(VfDict, RubricsTermsAndMisses) {
  struct Case {
    const char* key;
    bool soft;
    bool found;
    const char* name;  // trimmed
    int counter;
    std::uint32_t TwoRubrics::*record;
  };
  const Case cases[] = {
      {"Moneda      ", false, true, "Euro", 0, &TwoRubrics::eur},  // a bare rubric: its first term
      {"Moneda      US", false, true, "Dolar american", 0, &TwoRubrics::usd},
      {"Moneda      EUR", false, true, "Euro", 0, &TwoRubrics::eur},
      {"Moneda      USDX", false, false, "", 0, &TwoRubrics::eur},  // missed: the rubric's first term
      {"MONEDA      ", false, false, "", 0, &TwoRubrics::tara_us},   // the rubric is compared exactly
      {"LIPSA       ", false, false, "", 0, &TwoRubrics::tara_us},   // unknown: where it stood
      {"Moneda      USDX", true, false, "Euro", 0, &TwoRubrics::eur},
      {"TARA        US", false, true, "Statele Unite", 0, &TwoRubrics::tara_us},  // the fast path
  };
  for (const Case& c : cases) {
    TwoRubrics d;
    xb::rt().settings.softseek = c.soft;
    xb::table::work_areas().select(ReferenceTables::area("cf").number());
    const DictLookup got = VF_DICT(c.key);
    EXPECT_EQ(got.found, c.found) << c.key;
    EXPECT_EQ(xb::rtrim(got.name), c.name) << c.key;
    EXPECT_EQ(got.name.size(), static_cast<std::size_t>(kCfDenWidth)) << c.key;
    EXPECT_EQ(got.counter, c.counter) << c.key;
    EXPECT_EQ(ReferenceTables::area("dict").recno(), d.*c.record) << c.key;
    EXPECT_EQ(xb::table::work_areas().current_number(), ReferenceTables::area("cf").number()) << c.key;
  }
}

TEST(VfDict, OpensTheDictionaryForTheCallOnly) {
  TwoRubrics d(/*open_dict=*/false);
  ASSERT_EQ(xb::table::work_areas().find("dict"), nullptr);
  xb::rt().vars.assign("N", xb::Value());
  xb::rt().vars.assign("C", xb::Value());
  EXPECT_TRUE(xb::eval_text("VF_DICT('Moneda      USD', @N, @C)").logical());
  EXPECT_EQ(xb::rtrim(xb::rt().vars.get("N").str()), "Dolar american");
  EXPECT_EQ(xb::table::work_areas().find("dict"), nullptr);
  EXPECT_FALSE(xb::eval_text("VF_DICT(5, @N, @C)").logical());
  EXPECT_EQ(DICT_LDEN(), kCfDenWidth);
  EXPECT_FALSE(DICT_NDEN());
}

TEST(VfDict, DeletedCurrentRecordAndWidthsOutOfRule) {
  TwoRubrics d;
  xb::table::WorkArea& dict = ReferenceTables::area("dict");
  // A stored width of 0 counts as 30: the whole term is significant.
  const std::uint32_t odd = ReferenceTables::term("ZERO", "ABCDEF", 0, "Sase");
  EXPECT_TRUE(VF_DICT("ZERO        ABCDEF").found);
  EXPECT_EQ(dict.recno(), odd);
  EXPECT_FALSE(VF_DICT("ZERO        ABCDEFG").found);
  // A deleted current record is not taken by the fast path.
  dict.go_to(d.usd);
  ASSERT_TRUE(dict.lock_record(d.usd, true));
  dict.remove();
  dict.commit();
  dict.unlock(d.usd);
  EXPECT_FALSE(VF_DICT("Moneda      USD").found);
}

TEST(DictShape, SecondNameAndWidth) {
  ReferenceTables t(/*open_dict=*/true, /*den2=*/true);
  EXPECT_TRUE(DICT_NDEN());
  EXPECT_EQ(DICT_LDEN(), kCfDenWidth);
  EXPECT_TRUE(xb::eval_text("DICT_NDEN()").logical());
}

}  // namespace
}  // namespace reference
