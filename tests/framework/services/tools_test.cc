// Dates, numbers and text tools: tables of cases.
#include <gtest/gtest.h>

#include "framework/services/date_tools.h"
#include "framework/services/number_tools.h"
#include "framework/services/service_fixture.h"
#include "framework/services/text_tools.h"
#include "xbase/compile.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/term.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

TEST(DateTools, TemplatesBothWays) {
  ServiceRuntime t;
  const xb::Date d = ymd(2017, 3, 9);
  // Template letters work in either case: zz is the day, ll the month number, l..l the month name,
  // and aa or aaaa the year.
  EXPECT_EQ(H_DTOC(d, "zz l..l aaaa"), "09 martie 2017");
  EXPECT_EQ(H_DTOC(d, "AAAA.LL"), "2017.03");
  EXPECT_EQ(H_DTOC(d, "aaaallzz"), "20170309");
  EXPECT_EQ(H_DTOC(d, "zz/ll/aa"), "09/03/17");
  // An empty date keeps the separators and fills the digit places with the given character, or
  // with blanks by default.
  EXPECT_EQ(H_DTOC(xb::Date(), "zz.ll.aaaa", '_'), "__.__.____");
  EXPECT_EQ(H_DTOC(xb::Date(), "aaaallzz"), "        ");
  EXPECT_EQ(H_DTOC(d), "09/03/2017");  // no template: the runtime's date text

  // Text that does not fit its template gives an empty date, not an error. Month names match in
  // either case, and a leading blank may stand for a zero. Two-digit years split at 50: 49 becomes
  // 2049 and 50 becomes 1950.
  struct {
    const char* text;
    const char* templ;
    xb::Date want;
  } cases[] = {
      {"09 martie 2017", "zz l..l aaaa", d},
      {" 9 MARTIE 2017", "zz l..l aaaa", d},
      {"9 martie 2017", "zz l..l aaaa", xb::Date()},  // lengths differ
      {"09 martxx 2017", "zz l..l aaaa", xb::Date()},
      {"31.02.2017", "zz.ll.aaaa", xb::Date()},
      {"09.03.17", "zz.ll.aa", d},
      {"09.03.49", "zz.ll.aa", ymd(2049, 3, 9)},
      {"09.03.50", "zz.ll.aa", ymd(1950, 3, 9)},
      {"09.3 .2017", "zz.ll.aaaa", xb::Date()},  // the last digit may not be blank
      {"09-03-2017", "zz.ll.aaaa", xb::Date()},
      {"0903", "zzll", xb::Date()},  // no year in the template
  };
  for (const auto& c : cases) EXPECT_EQ(H_CTOD(c.text, c.templ), c.want) << c.text;
}

TEST(DateTools, NamesDifferencesAndPeriods) {
  ServiceRuntime t;
  EXPECT_EQ(H_CMONTH(ymd(2017, 12, 1)), "decembrie");
  EXPECT_EQ(H_CDOW(ymd(2017, 3, 9)), "joi");
  EXPECT_EQ(H_DOW(ymd(2017, 3, 12)), 7);  // a Sunday
  // An empty date gives 0, which cannot be mistaken for a weekday because Sunday is 7.
  EXPECT_EQ(H_DOW(xb::Date()), 0);
  EXPECT_EQ(H_LDOM(ymd(2016, 2, 3)), ymd(2016, 2, 29));

  // Whole years are counted first, then months, then days. From 7 November 2016 one year and one
  // month lead to 7 December 2017, and 29 days remain to 5 January 2018.
  struct {
    xb::Date later, earlier;
    int y, m, d;
  } diffs[] = {
      {ymd(2017, 2, 28), ymd(2017, 1, 31), 0, 1, 0},  // both month ends
      {ymd(2017, 3, 10), ymd(2017, 2, 20), 0, 0, 18},
      {ymd(2018, 1, 5), ymd(2016, 11, 7), 1, 1, 29},
      {ymd(2017, 3, 9), ymd(2017, 3, 9), 0, 0, 0},
  };
  for (const auto& c : diffs) {
    const auto r = H_DIFDATE(c.later, c.earlier);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->years, c.y);
    EXPECT_EQ(r->months, c.m);
    EXPECT_EQ(r->days, c.d);
  }
  // Dates in the wrong order give no value here, while H_DIFDAY below answers 0.
  EXPECT_FALSE(H_DIFDATE(ymd(2017, 1, 1), ymd(2017, 1, 2)).has_value());
  EXPECT_EQ(H_DIFMONTH(ymd(2018, 1, 5), ymd(2016, 11, 7)), 13);
  EXPECT_EQ(H_DIFDAY(ymd(2017, 3, 1), ymd(2017, 2, 1)), 28);
  EXPECT_EQ(H_DIFDAY(ymd(2017, 2, 1), ymd(2017, 3, 1)), 0);

  // A month above 12 or written with one digit gives an empty text. A blank period comes back
  // unchanged, so an unfilled field stays unfilled.
  struct {
    const char* period;
    int months;
    const char* want;
  } adds[] = {{"2016.12", 1, "2017.01"}, {"2017.01", -1, "2016.12"}, {"2017.13", 1, ""},
              {"2017.1", 1, ""},         {" . ", 5, " . "},         {"2017.05", 24, "2019.05"}};
  for (const auto& c : adds) EXPECT_EQ(H_ADDPERIOADA(c.period, c.months), c.want) << c.period;
  // The fallback -99 keeps a missing result from passing as a real difference.
  EXPECT_EQ(H_DIFPERIOADE("2016.11", "2017.02").value_or(-99), 3);
  EXPECT_FALSE(H_DIFPERIOADE("2016.11", "2017.00").has_value());
  // Called from script, a malformed period gives 0 where the C++ call has no value.
  EXPECT_EQ(xb::eval_text("H_DIFPERIOADE('x', '2017.02', @E)").num(), 0);
}

TEST(DateTools, HolidaysAndDueDates) {
  ServiceRuntime t;
  EXPECT_EQ(easter(2017), ymd(2017, 4, 16));
  EXPECT_EQ(pentecost(2017), ymd(2017, 6, 4));
  // In 2024 the Orthodox Easter fell on 5 May and the Western one on 31 March, so this date tells
  // the two reckonings apart; in 2017 they coincide.
  EXPECT_EQ(easter(2024), ymd(2024, 5, 5));
  const xb::Value weekend = xb::eval_text("{6, 7}");
  const xb::Value holidays = xb::eval_text("{'01.01', '12.01', 'RUSA2', 'past1', 5}");
  // Fixed holidays are written month first: 1 December 2017 is a Friday, so only '12.01' can make
  // it a day off. 17 April is the Monday after Easter and depends on 'past1'. 11 March and 4 June
  // fall on a weekend and are off through the first list.
  struct {
    xb::Date d;
    bool off;
  } cases[] = {{ymd(2017, 3, 11), true},  {ymd(2017, 3, 10), false}, {ymd(2017, 1, 1), true},
               {ymd(2017, 12, 1), true},  {ymd(2017, 4, 17), true},  {ymd(2017, 6, 4), true},
               {ymd(2017, 6, 5), false}};
  for (const auto& c : cases) EXPECT_EQ(H_ZISARB(xb::Value(c.d), weekend, holidays), c.off) << c.d.day;

  // Wrong arguments end the program with a message naming the parameter. A list that marks all
  // seven weekdays is refused too, since no working day would be left. The texts are compared
  // exactly, with their spelling and spacing.
  struct {
    const char* expr;
    const char* message;
  } fatal[] = {
      {"H_ZISARB(1, {}, {})", "parametrul data nu este data calendaristica in h_ZiSarb()"},
      {"H_ZISARB(CTOD(''), {}, {})", "parametrul data este vid in h_ZiSarb()"},
      {"H_ZISARB(DATE(), 1, {})", "parametrul aZile_Neluc nu este vector in h_ZiSarb()"},
      {"H_ZISARB(DATE(), {1,2,3,4,5,6,7}, {})", "toate zilele saptaminii sint marcate ca zile nelucr.in h_ZiSarb() !"},
      {"H_ZISARB(DATE(), {}, 'x')", "parametrul aZile_Sarb nu este vector in h_ZiSarb()"},
      {"X_CALCSCAD('x', 1)", "parametrul data_inc nu este de tip data calendaristica in x_CalcScad() !"},
      {"X_CALCSCAD(DATE(), 'x')", "parametrul nrzile nu este de tip numeric in x_CalcScad() !"},
  };
  for (const auto& f : fatal) {
    auto ending = run_to_end(t, [&] { xb::eval_text(f.expr); });
    EXPECT_EQ(ending.code, 1) << f.expr;
    EXPECT_NE(ending.console.find(f.message), std::string::npos) << ending.console;
  }
  EXPECT_EQ(X_LUNA(xb::Value(3)), "martie");
  EXPECT_EQ(X_LUNA(xb::Value("11")), "noiembrie");
  EXPECT_EQ(X_LUNAAN(ymd(2017, 3, 9)), "martie 2017");
  EXPECT_EQ(X_LUNAAN(xb::Date()), "Neinitializat !");
}

TEST(NumberTools, Roundings) {
  // DROUND cuts toward zero and UROUND goes away from zero, so the sign does not change the size
  // of the result. UROUND must ignore binary noise: 0.1 + 0.2 is slightly above 0.3 and would
  // otherwise become 0.31. H_DIV answers 0 for a zero divisor instead of failing.
  struct {
    double got, want;
  } cases[] = {
      {DROUND(2.678, 2), 2.67},   {DROUND(-2.678, 2), -2.67}, {DROUND(2.67, 2), 2.67},
      {UROUND(2.671, 2), 2.68},   {UROUND(-2.671, 2), -2.68}, {UROUND(0.1 + 0.2, 2), 0.3},
      {DROUND(1.1 * 3, 1), 3.3},  {TROUND(0.2), 1},           {TROUND(-0.2), -1},
      {TROUND(2.5), 3},           {OROUND(0.00004), 0},       {OROUND(0.4), 1},
      {OROUND(2.6), 3},           {OROUND(-3), 0},            {H_DIV(1, 0.001, 2), 0},
      {H_DIV(10, 4, 1), 2.5},     {H_DIV(1, 3, 2), 0.33},     {H_DIV(1, 0), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want);
  // Each weight times 33.3333 rounds to 33.33, which adds up to 99.99, and the missing 0.01 goes
  // to the first share.
  EXPECT_EQ(H_REPARTN(100, {1, 1, 1}, 33.3333, 2), (std::vector<double>{33.34, 33.33, 33.33}));
  // Without a total there is nothing to even out: 1.5 rounds to 2, and 3 stays.
  EXPECT_EQ(H_REPARTN(std::nullopt, {1, 2}, 1.5, 0), (std::vector<double>{2, 3}));
  // The shares add up to 1, so 9 is missing. Size is judged without the sign, so -5 comes before 5
  // and becomes 4.
  EXPECT_EQ(H_REPARTN(10, {1, -5, 5}, 1, 0), (std::vector<double>{1, 4, 5}));  // the first of the largest
}

TEST(NumberTools, WordsAndAmounts) {
  ServiceRuntime t;
  // The number words are joined without blanks; only "minus" stands apart. Decimals are dropped,
  // so " 342.99 " reads as 342, and the 13-digit number gives "***". The gender changes forms of
  // one and two, as in "unu" and "una" for 21.
  struct {
    xb::Value n;
    const char* gender;
    const char* want;
  } words[] = {
      {xb::Value(21), "", "douazecisiunu"},
      {xb::Value(21), "F", "douazecisiuna"},
      {xb::Value(1000), "", "unamie"},
      {xb::Value(2000), "", "douamii"},
      {xb::Value(12), "", "douasprezece"},
      {xb::Value(16), "", "saisprezece"},
      {xb::Value(5001000), "", "cincimilioaneunamie"},
      {xb::Value(0), "", "zero"},
      {xb::Value(1234567890123.0), "", "***"},
      {xb::Value(" 342.99 "), "", "treisutepatruzecisidoi"},
      {xb::Value(2002002002), "N", "douamiliardedouamilioanedouamiidoua"},
      {xb::Value(100), "", "unasuta"},
      {xb::Value(1000001), "", "unmilionunu"},
      {xb::Value(-5), "", "minus cinci"},
  };
  for (const auto& c : words) EXPECT_EQ(H_NRLITERE(c.n, 0, c.gender), c.want) << c.want;

  EXPECT_EQ(H_LEILITERE(xb::Value(1)), "Un leu 00 bani");
  EXPECT_EQ(H_LEILITERE(xb::Value(12.5)), "Douasprezece lei 50 bani");
  EXPECT_EQ(H_LEILITERE(xb::Value(12.999)), "Treisprezece lei 00 bani");  // rounded before it is split
  EXPECT_EQ(H_MONLITERE(xb::Value(3.25), xb::Value("EUR")), "Trei EUR 25");
  const std::string wrapped = H_LEILITERE(xb::Value(5001000.5), 40);
  // The text itself has 31 characters, so a multiple of 40 shows that the last line is padded to
  // full width.
  EXPECT_EQ(wrapped.size() % 40, 0u);
  EXPECT_EQ(wrapped.substr(0, 19), "Cincimilioaneunamie");
  EXPECT_NE(wrapped.find("lei 50 bani"), std::string::npos);

  auto bad = run_to_end(t, [] { H_NRLITERE(xb::Value("12a")); });
  EXPECT_NE(bad.console.find("EROARE: parametru h_NrLitere"), std::string::npos);
  // H_MONLITERE reports a wrong amount under the name h_LeiLiter, so the message does not tell
  // which of the two was called.
  auto bad_amount = run_to_end(t, [] { H_MONLITERE(xb::Value(true)); });
  EXPECT_NE(bad_amount.console.find("EROARE: parametru h_LeiLiter"), std::string::npos);
}

TEST(NumberTools, FormattingAndDocumentNumbers) {
  ServiceRuntime t;
  // The point groups thousands and the comma marks decimals, the reverse of C++ literals. The
  // result is as wide as the picture, 14 characters, with blanks on the left.
  EXPECT_EQ(H_TRANSFORM(xb::Value(1234567.891), "999.999.999,99"), "  1.234.567,89");
  EXPECT_EQ(H_TRANSFORM(xb::Value(-12.5), "@Z 9.999,99"), "  -12,50");
  EXPECT_EQ(STR0(5, 5), "00005");
  // The minus sign takes one place of the width and stands before the zeros.
  EXPECT_EQ(STR0(-5, 5), "-0005");
  EXPECT_EQ(STR0(3.5, 6, 2), "003.50");
  // Only the last run of digits is raised, and it keeps its width: 0099 becomes 0100 and 999 wraps
  // to 000. A wrap does not carry into an earlier run, so A1B9 becomes A1B0. Text without digits
  // is unchanged.
  struct {
    const char* in;
    const char* out;
  } docs[] = {{"AB0099/X", "AB0100/X"}, {"999", "000"}, {"ABC", "ABC"}, {"A1B9", "A1B0"}, {"12 ", "13 "}};
  for (const auto& c : docs) EXPECT_EQ(H_INCNRDOC(c.in), c.out) << c.in;
}

TEST(TextTools, EncodeSplitAndScanners) {
  ServiceRuntime t;
  // Runs through all 256 byte values, since encoding must lose none of them.
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(H_DECODE(H_ENCODE(one)), one);
  }
  EXPECT_EQ(H_ENCODE(" "), "D");
  EXPECT_EQ(H_ENCODE(std::string(10, ' ')), "DDDDDDDDDD");
  EXPECT_EQ(H_ENCODE("d"), std::string(1, '\0'));  // texts hold NUL bytes

  // Runs of blanks shrink to one, but the blank at the end is kept.
  EXPECT_EQ(H_TRIMDBSPACE("a   b  c "), "a b c ");
  EXPECT_EQ(H_UCARS(" A b C "), "abc");
  // Pastes the arguments into script text, so that a middle one can be left out as in "'k:v', ,
  // '='".
  auto split = [](const char* expr) { return xb::eval_text(std::string("H_SPLITSTR(") + expr + ")"); };
  // Writes a comma after each item so that empty ones show, and a pair as (name|value).
  auto texts = [](const xb::Value& v) {
    std::string out;
    for (const xb::Value& item : v.arr().items) {
      out += item.is_array() ? "(" + item.arr().at1(1).str() + "|" + item.arr().at1(2).str() + ")" : item.str();
      out += ",";
    }
    return out;
  };
  // The doubled separator yields an empty item, but the one at the end adds none.
  EXPECT_EQ(texts(split("'a;b;;c;', ';'")), "a,b,,c,");
  // The characters of the third argument must occur in the text in that order, each once. A second
  // "=" therefore gives NIL, as do repeated or shared separators further down.
  EXPECT_TRUE(split("'k=v=w', , '='").is_nil());
  EXPECT_EQ(texts(split("'k=v:w', , '=:'")), "k,v,w,");
  EXPECT_TRUE(split("'k:v=w', , '=:'").is_nil());  // out of order
  EXPECT_EQ(texts(split("'a=1;b=2', ';', '='")), "(a|1),(b|2),");
  EXPECT_TRUE(split("'a=1;b', ';', '='").is_nil());
  EXPECT_TRUE(split("'a', ';;'").is_nil());
  EXPECT_TRUE(split("'a', ';', ';='").is_nil());
  EXPECT_TRUE(split("'a'").is_nil());
  // Empty text is valid and gives an empty array, unlike the NIL of a refused call.
  EXPECT_EQ(split("'', ';'").arr().size(), 0u);

  int pos = 0;
  int len = 0;
  // Blanks inside the text are skipped while matching, so "ab" is found as "a  b" at position 3,
  // counted from 1, with length 4.
  EXPECT_EQ(H_ATB("ab", "x a  b y", &pos, &len), 3);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(H_ATB("ab", "a c", &pos, &len), 0);
  // Position 6 is the underscore, and the name runs up to the plus sign. A digit cannot begin a
  // name, so the next call finds nothing.
  EXPECT_EQ(H_GETATOM("x := _ab1+2", 6).value_or("?"), "_ab1");
  EXPECT_FALSE(H_GETATOM("x := 1", 6).has_value());
  EXPECT_TRUE(H_ISHTMXML("text <B>bold</ b>"));
  EXPECT_FALSE(H_ISHTMXML("a < b and c > d"));
  // Mode W adds \r only where it is missing, so text with mixed line ends can be converted without
  // doubling. Mode L leaves a lone \r alone, and an unknown mode changes nothing.
  EXPECT_EQ(H_EOLCONV("W", "a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(H_EOLCONV("W", "a\x8D\nb"), "a\x8D\nb");  // after a soft line break
  EXPECT_EQ(H_EOLCONV("L", "a\r\nb\rc"), "a\nb\rc");
  EXPECT_EQ(H_EOLCONV("X", "a\nb"), "a\nb");
}

TEST(TextTools, FoldingAndHtml) {
  ServiceRuntime t;
  const std::string tirgu = xb::utf8_to_cp852("T\xC3\xAErgu (jud) Mure\xC5\x9F");  // "Tîrgu (jud) Mureş"
  // Element 2 is the folded name, and element 3 holds for each of its letters the position in the
  // source. The source must be CP852, where each letter is one byte; in UTF-8 the positions would
  // shift.
  const xb::Value loc = H_CVLOC(xb::Value(tirgu));
  EXPECT_EQ(loc.arr().at1(2).str(), "TARGUMURES");
  EXPECT_EQ(loc.arr().at1(3).arr().size(), 10u);
  EXPECT_EQ(loc.arr().at1(3).arr().at1(6).num(), 13);  // the "M" after the parentheses
  EXPECT_EQ(H_CVLOC(xb::Value(1)).arr().at1(2).str(), "");

  // Here the same î folds to i, while H_CVLOC above makes it A.
  EXPECT_EQ(H_CVCHAR(xb::Value(xb::utf8_to_cp852("\xC4\x83\xC3\xAE\xC5\xA3 \xC5\x91"))), "ait o");
  // The code page decides what a high byte means, so it has to match the text.
  EXPECT_EQ(H_CVCHAR(xb::Value("\x80\x8A"), xb::Value("852")), "CO");
  EXPECT_EQ(H_CVCHAR(xb::Value("\x80\x9B"), xb::Value("437")), "C ");
  EXPECT_EQ(H_CVCHAR(xb::Value("\xC3\xE3\x8A\x93\x81"), xb::Value("1250")), "AaS\" ");
  EXPECT_EQ(H_CVCHAR(xb::Value("abcab"), xb::eval_text("{'ab', 'xy'}")), "xycxy");
  auto bad = run_to_end(t, [] { H_CVCHAR(xb::Value("a"), xb::Value("999")); });
  EXPECT_NE(bad.console.find("EROARE: tip parametru eronat in h_CvChar()"), std::string::npos);

  EXPECT_EQ(H_CVHTML(xb::Value("a<b&\""), xb::Value(), xb::Value("852")), "a&#60;b&#38;&#34;");
  EXPECT_EQ(H_CVHTML(xb::Value("&#10;\n")), "&#38;#10;&#10;");  // one pass: no escape is escaped again
  // False leaves "<" alone but does not switch off the code page step: byte 0x86 is ć in 852,
  // Unicode 263. Without a code page, as below, the byte stays as it is.
  EXPECT_EQ(H_CVHTML(xb::Value("<\x86"), xb::Value(false), xb::Value("852")), "<&#263;");
  EXPECT_EQ(H_CVHTML(xb::Value("\x81"), xb::Value(false), xb::Value("1250")), " ");  // not in 1250
  EXPECT_EQ(H_CVHTML(xb::Value("\x86"), xb::Value(false), xb::Value()), "\x86");
  // A table of pairs takes the place of the standard escapes, so "<" passes through.
  EXPECT_EQ(H_CVHTML(xb::Value("a<"), xb::eval_text("{{'a', 'A!'}}")), "A!<");
  auto bad_html = run_to_end(t, [] { H_CVHTML(xb::Value("a"), xb::Value(1)); });
  EXPECT_NE(bad_html.console.find("EROARE: tip parametru eronat in h_CvHtml()"), std::string::npos);
}

TEST(TextTools, BlocksKeysAndRememberedText) {
  ServiceRuntime t;
  xb::rt().vars.assign("N", xb::Value(0));
  // The condition is tested before each pass, and the result is the value of the last one. N goes
  // 1, 2, 3 and then stops; if the condition fails at once, the body never runs and the result is
  // NIL.
  EXPECT_EQ(xb::eval_text("H_LOOPBLOCK({|| N := N + 1}, {|| N < 3})").num(), 3);
  EXPECT_TRUE(xb::eval_text("H_LOOPBLOCK({|| 1}, {|| .F.})").is_nil());
  xb::eval_text("H_KEYBOARD(537, 'ab', {13})");
  // The number, the two letters and the array element make four separate keys.
  ASSERT_EQ(xb::keyboard().pending(), 4u);
  EXPECT_EQ(xb::keyboard().pending_at(0), 537);
  EXPECT_EQ(xb::keyboard().pending_at(3), 13);
  EXPECT_EQ(xb::eval_text("CALC_FLD()").str(), "");
  // The text is remembered without its trailing blanks, and a call with no argument returns it
  // again.
  EXPECT_EQ(xb::eval_text("CALC_FLD('x  ')").str(), "x");
  EXPECT_EQ(xb::eval_text("CALC_FLD()").str(), "x");
}

TEST(DateTools, MonthPickList) {
  ServiceRuntime t;
  // The list starts on month "03", so Down reaches April. The choice comes back as key presses:
  // 537, the two digits and Enter.
  t.terminal->script().key("Down").key("Enter");
  EXPECT_TRUE(X_HLUNA(xb::Value(2), xb::Value(10), xb::Value("03"), true));
  xb::Keyboard& k = xb::keyboard();
  ASSERT_EQ(k.pending(), 4u);
  EXPECT_EQ(k.pending_at(0), 537);
  EXPECT_EQ(k.pending_at(1), '0');
  EXPECT_EQ(k.pending_at(2), '4');
  EXPECT_EQ(k.pending_at(3), 13);
  EXPECT_NE(t.terminal->dump().find("Alegere luna"), std::string::npos);
  // Emptied so that the count after Esc belongs to the second call alone.
  k.clear();
  t.terminal->script().key("Esc");
  EXPECT_FALSE(X_HLUNA(xb::Value(), xb::Value(), xb::Value(), false));
  EXPECT_EQ(k.pending(), 0u);
}

TEST(TextTools, WaitBlockShowsItsWindowWhileItRuns) {
  ServiceRuntime t;
  const xb::Value w = xb::eval_text("H_NEWMESSAGE('', 5, 10, 9, 40, 'Calcul', 'HELP', {'Se calculeaza'})");
  std::string during;
  const xb::Value block(xb::make_block([&](std::span<const xb::Value>) {
    // The block runs while the window is up. Drawing has to be flushed before the dump, and
    // flushed again after the call to see that the window is gone.
    xb::term().flush(true);
    during = t.terminal->dump();
    return xb::Value(42);
  }));
  // The value of the block is passed through as the result.
  EXPECT_EQ(H_WAITBLOCK(w, block).num(), 42);
  EXPECT_NE(during.find("Se calculeaza"), std::string::npos);
  EXPECT_NE(during.find("Asteptati !"), std::string::npos);
  xb::term().flush(true);
  EXPECT_EQ(t.terminal->dump().find("Se calculeaza"), std::string::npos);
}

}  // namespace
}  // namespace services
