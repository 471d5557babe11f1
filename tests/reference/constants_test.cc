/*
 * Checks how coded constants, interval functions and dictionary terms are looked up and
 * calculated, and which error text each failure gives. Each test first constructs a
 * ReferenceTables object, adds its rows where it needs them, and then calls the lookups directly
 * or as expression text. In the text form, results come back through runtime variables passed with
 * @, so the variables, settings and table positions are shared state. A test must therefore set
 * the variables before a call and read them before the next one resets them.
 */
#include "reference/constants.h"

#include <gtest/gtest.h>

#include <string>

#include "reference/cf_lookups.h"
#include "reference/impozit_cases.h"
#include "reference/reference_fixture.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace reference {
namespace {

using testing::ReferenceTables;

xb::VariableStore& vars() { return xb::rt().vars; }

// Evaluates a stored expression with the variables E (error), TAX and GROSS
// reset first.
xb::Value eval_constants(const std::string& text) {
  // E starts as a marker text, so a test that expects other text there also proves that the call
  // wrote to E.
  vars().assign("E", xb::Value("stale"));
  vars().assign("TAX", xb::Value());
  vars().assign("GROSS", xb::Value());
  return xb::eval_text(text);
}

// The result is pasted into expression source, so the number reaches the function through the
// expression parser and not as a double.
std::string num_text(double v) { return xb::number_text(xb::Number{v, 0, 6}); }

TEST(Cofct, WorkedValuesThroughStoredExpressions) {
  ReferenceTables t;
  ReferenceTables::impozit();
  for (const testing::DirectCase& c : testing::impozit_direct_cases()) {
    const std::string x = num_text(c.x);
    // The empty place before @E leaves out the decimals, so the result is unrounded and is
    // compared here at 6 decimals.
    const xb::Value v = eval_constants("COFCT('IMPOZIT', " + x + ", , @E)");
    EXPECT_EQ(xb::round_half_away(v.num(), 6), c.value) << x;
    EXPECT_EQ(vars().get("E").str(), c.found ? "" : "COFCT(), IMPOZIT - argument in afara limitelor !") << x;
    const xb::Value r = eval_constants("COFCT('IMPOZIT', " + x + ", 2, @E)");
    // Comparing the STR texts checks the decimals shown as well as the value. The expected number
    // goes through round_number too, so that both sides are formatted alike.
    EXPECT_EQ(xb::str_number(r.number(), -1, -1), xb::str_number(xb::round_number(c.rounded2, 2).number(), -1, -1))
        << x;
  }
}

TEST(FuniInvcalc, WorkedValuesThroughStoredExpressions) {
  ReferenceTables t;
  ReferenceTables::impozit();
  // The inverse starts from y and returns two answers: the gross, compared exactly, and the tax,
  // compared at 2 decimals. Its error text stands alone, without the function name and code that
  // COFCT puts in front.
  for (const testing::InverseCase& c : testing::impozit_inverse_cases()) {
    const std::string y = num_text(c.y);
    const bool ok = eval_constants("FUNI_INVCALC('IMPOZIT', " + y + ", @TAX, @GROSS, @E)").logical();
    EXPECT_EQ(ok, c.found) << y;
    EXPECT_EQ(vars().get("GROSS").num(), c.gross) << y;
    EXPECT_EQ(xb::round_half_away(vars().get("TAX").num(), 2), c.tax) << y;
    EXPECT_EQ(vars().get("E").str(), c.found ? "" : "argument in afara limitelor !") << y;
  }
}

TEST(FuniInvcalc, PropertiesThroughStoredExpressions) {
  ReferenceTables t;
  ReferenceTables::impozit();
  ReferenceTables::constant("DOUA", "P");
  // The upper interval is added before the lower one, so correct answers cannot depend on the
  // order in which the records were added.
  ReferenceTables::interval("DOUA", 1000, 5000, 100, 16);
  ReferenceTables::interval("DOUA", 0, 1000, 0, 10);
  for (const char* code : {"IMPOZIT", "DOUA"}) {
    const std::string c(code);
    // The property check receives the direct and the inverse calculation as two callables, and the
    // interval list must describe the same code that they capture.
    testing::check_inverse_properties(
        c == "IMPOZIT" ? testing::impozit_intervals() : testing::two_band_intervals(),
        {[&](double x) { return eval_constants("COFCT('" + c + "', " + num_text(x) + ", , @E)").num(); },
         [&](double y) {
           // The call has to come before the two reads: eval_constants resets TAX and GROSS, and
           // FUNI_INVCALC then fills them. The error argument is left out here, so only the
           // logical result reports a failure.
           InverseAnswer a;
           a.found = eval_constants("FUNI_INVCALC('" + c + "', " + num_text(y) + ", @TAX, @GROSS)").logical();
           a.gross = vars().get("GROSS").num();
           a.tax = vars().get("TAX").num();
           return a;
         }},
        600);
  }
}

TEST(Cofct, KindsOfConstantsAndTheirErrors) {
  ReferenceTables t;
  ReferenceTables::constant("TVA", "C", xb::Value(19.5));
  ReferenceTables::constant("INTOCM-NUME", "O", {}, "POPESCU");
  ReferenceTables::constant("MONEDA", "D", {}, "EUR");
  ReferenceTables::constant("GOL", "P");  // a function without intervals
  ReferenceTables::constant("FIX", "F");
  ReferenceTables::interval("FIX", 0, 100, 10, 0);
  struct Case {
    const char* expression;
    const char* value;  // the result as STR/text shows it
    const char* error;
  };
  // Codes are matched with regard to case, so 'tva ' misses TVA, and the error text shows the code
  // without its trailing blank. Decimals left out differ from decimals of 0: 19.5 shows as 19.50
  // in the first case and as 20 in the second. A failed call gives the number 0 together with its
  // error text.
  const Case cases[] = {
      {"COFCT('TVA', , , @E)", "19.50", ""},
      {"COFCT('tva ', , 0, @E)", "0", "COFCT(), tva - constanta/functie inexistenta !"},
      {"COFCT('TVA', , 0, @E)", "20", ""},
      {"COFCT('TVA', , 'x', @E)", "19.50", ""},  // decimals that are not a number round nothing
      {"COFCT('TVA', , -1, @E)", "19.50", ""},
      {"COFCT('INTOCM-NUME', , , @E)", "POPESCU        ", ""},  // untrimmed, 15 characters
      {"COFCT('INTOCM-NUME', , 2, @E)", "POPESCU        ", ""},  // a text is not rounded
      {"COFCT('MONEDA', , , @E)", "EUR            ", ""},
      {"COFCT('GOL', 5, , @E)", "0", "COFCT(), GOL - cod functie eronat !"},
      {"COFCT('XYZ', 5, , @E)", "0", "COFCT(), XYZ - constanta/functie inexistenta !"},
      {"COFCT(12, 5, , @E)", "0", "COFCT() - argument eronat !"},
      {"COFCT(, 5, , @E)", "0", "COFCT() - argument eronat !"},
      {"COFCT({'FIX'}, 5, , @E)", "0", "COFCT() - argument eronat !"},
      {"COFCT('FIX', 'a', , @E)", "0", "COFCT(), FIX - apel eronat !"},
      {"COFCT('FIX', CTOD(''), , @E)", "0", "COFCT(), FIX - apel eronat !"},
      {"COFCT('FIX', , , @E)", "0", "COFCT(), FIX - apel eronat !"},
      {"COFCT('FIX', 50, , @E)", "10", ""},
  };
  for (const Case& c : cases) {
    const xb::Value v = eval_constants(c.expression);
    // Texts are compared with their padding, so a constant that came back trimmed would fail here.
    const std::string shown = v.is_string() ? v.str() : xb::number_text(v.number());
    EXPECT_EQ(shown, c.value) << c.expression;
    EXPECT_EQ(vars().get("E").str(), c.error) << c.expression;
  }

  // The field being calculated prefixes every error text.
  xb::eval_text("CALC_FLD('S_01')");
  // The field set by CALC_FLD stays in force for later evaluations, which is why the call after
  // this check sets it again.
  eval_constants("COFCT('XYZ', 5, , @E)");
  EXPECT_EQ(vars().get("E").str(), "Cimp S_01: COFCT(), XYZ - constanta/functie inexistenta !");
  xb::eval_text("CALC_FLD('')");
}

TEST(Cofct, TablesNotOpenAnswerAsUnknownCodes) {
  ReferenceTables t;
  ReferenceTables::impozit();
  // The order of closing matters. With only "funi" closed, the code is still found in "cf" and the
  // error is about the function. Once "cf" is closed as well, the code itself is unknown.
  services::H_CLOSEALIAS(xb::Value("funi"), t.state);
  eval_constants("COFCT('IMPOZIT', 5, , @E)");
  EXPECT_EQ(vars().get("E").str(), "COFCT(), IMPOZIT - cod functie eronat !");
  EXPECT_FALSE(eval_constants("FUNI_INVCALC('IMPOZIT', 5, @TAX, @GROSS, @E)").logical());
  EXPECT_EQ(vars().get("E").str(), "cod functie eronat !");
  services::H_CLOSEALIAS(xb::Value("cf"), t.state);
  EXPECT_EQ(eval_constants("COFCT('IMPOZIT', 5, , @E)").num(), 0);
  EXPECT_EQ(vars().get("E").str(), "COFCT(), IMPOZIT - constanta/functie inexistenta !");
  vars().assign("N", xb::Value("x"));
  // CODICT also starts from the "cf" record, so it reports an unknown code under its own prefix,
  // but answers nil where COFCT gives 0.
  EXPECT_TRUE(eval_constants("CODICT('IMPOZIT', @N, @E)").is_nil());
  EXPECT_EQ(vars().get("E").str(), "CoDict(), IMPOZIT - constanta/functie inexistenta !");
}

TEST(FuniInvcalc, WrongArgumentsAndTheFunctionLeftOnItsInterval) {
  ReferenceTables t;
  ReferenceTables::impozit();
  // The three calls cover a code that is a number, an amount given as text, which is refused and
  // not converted, and an amount left out.
  for (const char* call : {"FUNI_INVCALC(5, 100, @TAX, @GROSS, @E)", "FUNI_INVCALC('IMPOZIT', '100', @TAX, @GROSS, @E)",
                           "FUNI_INVCALC('IMPOZIT', , @TAX, @GROSS, @E)"}) {
    EXPECT_FALSE(eval_constants(call).logical()) << call;
    EXPECT_EQ(vars().get("E").str(), "apel eronat !") << call;
    EXPECT_EQ(vars().get("GROSS").num(), 0) << call;
    EXPECT_EQ(vars().get("TAX").num(), 0) << call;
  }
  // The direct evaluation leaves "funi" on the interval that answered.
  const int area = xb::table::work_areas().current_number();
  vars().assign("V", xb::Value());
  // FUNI_DIRCALC is given the code already padded to 12 characters and the function's type, and
  // puts the value in V. The logical result only tells whether an interval answered.
  EXPECT_TRUE(eval_constants("FUNI_DIRCALC(PADR('IMPOZIT', 12), 'P', 6000, @V, @E)").logical());
  EXPECT_EQ(vars().get("V").num(), 680);
  // The key is the code padded to 12, then the interval's bound aligned to the right. For 6000 the
  // bound is 3000.00, so intervals are keyed by where they start.
  EXPECT_EQ(funi_key_of_current(), "IMPOZIT             3000.00");
  // Only the record position inside "funi" moves; the selected work area must be the same as
  // before the call.
  EXPECT_EQ(xb::table::work_areas().current_number(), area);
}

TEST(Codict, TermOfADictionaryConstant) {
  ReferenceTables t;
  ReferenceTables::term("Moneda", "EUR", 3, "Euro");
  ReferenceTables::term("Moneda", "USD", 3, "Dolar american");
  ReferenceTables::term("CALIT", "EXPERT", 10, "Expert contabil");
  ReferenceTables::constant("Moneda", "D", {}, "USDX");  // longer than the rubric's width: kept whole
  ReferenceTables::constant("CALIT", "D", {}, "EXPERT");
  ReferenceTables::constant("LIPSA", "D", {}, "ABC");
  ReferenceTables::constant("TVA", "C", xb::Value(19));
  struct Case {
    const char* code;
    bool nil;
    const char* term;
    const char* name;  // trimmed; "<untouched>" when not assigned
    const char* error;
  };
  // CALIT is found and comes back padded to its rubric's width of 10. USDX does not fit the width
  // of 3, so no term matches; it is returned whole and the error names the term. With no rubric at
  // all, the value keeps its 15 characters and the error names the constant's code. TVA exists but
  // is not a dictionary constant: the answer is nil, without an error.
  const Case cases[] = {
      {"CALIT", false, "EXPERT    ", "Expert contabil", ""},
      {"Moneda", false, "USDX", "", "CoDict(), USDX - Termen inexistent !"},
      {"LIPSA", false, "ABC            ", "", "CoDict(), LIPSA - Rubrica inexistenta !"},
      {"TVA", true, "", "<untouched>", ""},
      {"NIMIC", true, "", "<untouched>", "CoDict(), NIMIC - constanta/functie inexistenta !"},
  };
  for (const Case& c : cases) {
    // The marker separates a name that was written as blanks from one that was never assigned, as
    // happens when the answer is nil.
    vars().assign("N", xb::Value("<untouched>"));
    const xb::Value v = eval_constants(std::string("CODICT('") + c.code + "', @N, @E)");
    EXPECT_EQ(v.is_nil(), c.nil) << c.code;
    EXPECT_EQ(v.str_or(), c.term) << c.code;
    EXPECT_EQ(xb::rtrim(vars().get("N").str()), c.name) << c.code;
    EXPECT_EQ(vars().get("E").str(), c.error) << c.code;
  }
  vars().assign("N", xb::Value());
  // Moneda holds USDX, which is a miss, and the name must still be filled to full width. The loop
  // above trims the name and cannot check this.
  eval_constants("CODICT('Moneda', @N, @E)");
  EXPECT_EQ(vars().get("N").str(), std::string(kCfDenWidth, ' '));  // blanks of DEN's width
  eval_constants("CODICT(3, @N, @E)");
  EXPECT_EQ(vars().get("E").str(), "CoDict() - argument eronat !");
}

TEST(CfLookups, ConstantRepeatedlyReadsNoRecords) {
  ReferenceTables t;
  ReferenceTables::constant("A", "C", xb::Value(1));
  ReferenceTables::constant("TVA", "C", xb::Value(19));
  ReferenceTables::constant("Z", "C", xb::Value(2));
  xb::table::WorkArea& cf = ReferenceTables::area("cf");
  std::string error;
  EXPECT_EQ(COFCT(xb::Value("TVA"), {}, {}, error).num(), 19);
  // The counter is taken after a first call that may read records, so the 1000 repeats must be
  // answered without reading any more.
  const std::uint64_t before = cf.records_read();
  for (int i = 0; i < 1000; ++i) COFCT(xb::Value("TVA"), {}, {}, error);
  EXPECT_EQ(cf.records_read(), before);
}

TEST(CfLookups, FoundMissedAndSoftSeek) {
  ReferenceTables t;
  const std::uint32_t a = ReferenceTables::constant("A", "C", xb::Value(1));
  // The keys are A, M and Z, so the later search for P falls between M and Z and has a next key to
  // stop on.
  ReferenceTables::add("cf", {{"COD", xb::Value("M")}, {"TIP", xb::Value("C")}, {"NB_UPD", xb::Value(7)}});
  const std::uint32_t z = ReferenceTables::constant("Z", "C", xb::Value(2));
  xb::table::WorkArea& cf = ReferenceTables::area("cf");
  // Standing on A before each search gives a known place, which shows whether a miss moved the
  // table.
  cf.go_to(a);
  vars().assign("N", xb::Value("x"));
  vars().assign("C", xb::Value(5));
  EXPECT_TRUE(xb::eval_text("VF_CF(PADR('M', 12), @N, @C)").logical());
  EXPECT_EQ(vars().get("N").str(), "");
  EXPECT_EQ(vars().get("C").num(), 7);
  cf.go_to(a);
  EXPECT_FALSE(xb::eval_text("VF_CF(PADR('P', 12), @N, @C)").logical());
  EXPECT_EQ(cf.recno(), a);  // back where it stood
  // The miss overwrites the 7 left by the earlier hit, so a caller does not see the previous
  // record's counter.
  EXPECT_EQ(vars().get("C").num(), 0);
  // Soft seek changes only where a miss leaves the table; the answer is still false. The setting
  // is global, so it is switched off again before the last call.
  xb::rt().settings.softseek = true;
  EXPECT_FALSE(xb::eval_text("VF_CF(PADR('P', 12), @N, @C)").logical());
  EXPECT_EQ(cf.recno(), z);  // soft: on the next key
  xb::rt().settings.softseek = false;
  EXPECT_FALSE(xb::eval_text("VF_CF(3, @N, @C)").logical());
}

TEST(ConstantNames, TypeNamesAndPictures) {
  ReferenceTables t;
  EXPECT_EQ(xb::eval_text("CF_NUME('P')").str(), "Functie cu cota progresiva");
  EXPECT_EQ(xb::eval_text("CF_NUME('D')").str(), "Cod pe baza de dictionar");
  EXPECT_EQ(xb::eval_text("CF_NUME('X')").str(), "");
  // The picture follows the field's width and decimals: 12 nines, the point and 2 nines make 15
  // characters. For type 'I' the same field loses its point and decimals and keeps 12 nines.
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT('funi', 'ARGI', 'P')").str(), "999999999999.99");
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT('funi', 'ARGI', 'I')").str(), "999999999999");
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT('funi', 'CPRO', 'P')").str(), "999.99");
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT('funi', 'NB_UPD', 'P')").str(), "999");  // 0 decimals: w nines
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT('funi', 'NIMIC', 'P')").str(), "");
  EXPECT_EQ(xb::eval_text("CF_FUNI_PICT()").str(), "");
}

}  // namespace
}  // namespace reference

namespace reference {
namespace {

// A constants table changed behind its index: a hit on a record holding
// another code ends the program; a plain miss is only a miss.
TEST(CfLookups, ADamagedIndexEndsTheProgramAPlainMissDoesNot) {
  ReferenceTables t;
  ReferenceTables::constant("A", "C", xb::Value(1));
  ReferenceTables::constant("B", "C", xb::Value(2));
  // Record 2 is B. Its code is overwritten in the file alone, so the index still leads from B to a
  // record that now holds ZZZ.
  xb::testing::write_behind(t.dir.file("CF.DBF"), 2, "COD", "ZZZ");
  // Without dropping the cache, the lookup could be answered from the old copy of the record and
  // the damage would not show.
  ReferenceTables::area("cf").dbf().drop_cache();
  // A still works because the check concerns only the record reached, and C has no index entry, so
  // there is no record to compare.
  EXPECT_TRUE(VF_CF(xb::padded("A", kCfCodeWidth)).found);
  EXPECT_FALSE(VF_CF(xb::padded("C", kCfCodeWidth)).found);
  // The lookup of B ends the program, so it runs inside run_to_end, which hands back the exit code
  // and the console text for the checks below.
  const services::testing::Ending e =
      services::testing::run_to_end(t.t, [] { VF_CF(xb::padded("B", kCfCodeWidth)); });
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.console.find("Indecsii fisierului Constante si functii distrusi !"), std::string::npos) << e.console;
}

}  // namespace
}  // namespace reference
