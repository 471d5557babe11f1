// The table routines as stored expressions call them, with key expressions
// compiled from text and read back from the index files.
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::write_bytes;

Value run(const std::string& text) { return eval_text(text); }
std::string text(const std::string& expr) { return eval_text(expr).str(); }

// Sets a PRIVATE D to the directory, so expressions can say D+"/NAME".
void dir_variable(const TempDir& dir) { rt().vars.assign("D", Value(dir.path + "/")); }

TEST(TableFunctions, CreateUseAppendAndReadThroughExpressions) {
  TestRuntime t;
  TempDir dir;
  dir_variable(dir);
  ASSERT_TRUE(run("DBCREATE(D+'rates', {{'MONEDA','C',3,0},{'DATAC','D',8,0},{'CURS','N',12,4},{'NOTE','M',10,0}})").logical());
  run("DBUSEAREA(.T., NIL, D+'RATES', 'csch', .F., .F.)");  // asked in upper case, made in lower case
  EXPECT_EQ(text("ALIAS()"), "CSCH");
  EXPECT_TRUE(run("USED()").logical());
  EXPECT_EQ(run("FCOUNT()").num(), 4);
  EXPECT_EQ(run("FIELDPOS('curs')").num(), 3);
  EXPECT_EQ(text("FIELDNAME(2)"), "DATAC");
  EXPECT_EQ(text("DBSTRUCT()[3][2]"), "N");
  const struct {
    const char* currency;
    const char* date;
    double rate;
  } rows[] = {{"EUR", "20240110", 4.9}, {"EUR", "20240120", 4.95}, {"EUR", "20240201", 5.0},
              {"USD", "20240115", 4.5}, {"USD", "20240125", 4.6}};
  for (const auto& r : rows) {
    run("DBAPPEND()");
    rt().vars.assign("C", Value(r.currency));
    rt().vars.assign("S", Value(r.date));
    rt().vars.assign("R", Value(r.rate));
    run("FIELD->MONEDA := C");
    run("csch->DATAC := STOD(S)");
    run("FIELDPUT(3, R)");
  }
  run("DBCOMMIT()");
  EXPECT_EQ(run("LASTREC()").num(), 5);
  // The newest rate first within a currency.
  ASSERT_TRUE(run("DBCREATEINDEX(D+'CSCH1', 'MONEDA+DESCEND(DTOS(DATAC))', NIL, .F.)").logical());
  EXPECT_EQ(run("INDEXORD()").num(), 1);
  EXPECT_EQ(text("INDEXKEY(1)"), "MONEDA+DESCEND(DTOS(DATAC))");
  // The rate in force on a day: that day's row or the next older one.
  const struct {
    const char* day;
    double rate;  // 0: none in force (the walk leaves the currency)
  } in_force[] = {{"20240125", 4.95}, {"20240120", 4.95}, {"20240201", 5.0}, {"20250101", 5.0}, {"20240105", 0}};
  for (const auto& f : in_force) {
    rt().vars.assign("S", Value(f.day));
    const bool exact = run("DBSEEK('EUR'+DESCEND(S), .T.)").logical();
    EXPECT_EQ(exact, std::string(f.day) == "20240120" || std::string(f.day) == "20240201") << f.day;
    if (f.rate == 0) {
      EXPECT_TRUE(run("EOF() .OR. MONEDA <> 'EUR'").logical()) << f.day;
    } else {
      EXPECT_EQ(run("CURS").num(), f.rate) << f.day;
    }
  }
  rt().vars.assign("S", Value("20240101"));
  EXPECT_FALSE(run("DBSEEK('EUR'+DESCEND(S), .F.)").logical());
  EXPECT_TRUE(run("EOF()").logical());
  // Reopened from its file, the index compiles its stored key.
  run("DBCLOSEAREA()");
  run("DBUSEAREA(.T., NIL, D+'RATES', 'csch', .T., .F.)");
  run("ORDLISTADD(D+'csch1')");
  EXPECT_EQ(run("INDEXORD()").num(), 1);
  EXPECT_TRUE(run("DBSEEK('USD')").logical());
  EXPECT_EQ(text("DTOS(DATAC)"), "20240125");
  EXPECT_EQ(text("ORDSETFOCUS(0)"), "CSCH1");
  EXPECT_EQ(run("INDEXORD()").num(), 0);
  EXPECT_FALSE(run("DBINFO(129)").logical());  // shared
  // A write needs the lock in shared mode; the memo goes through the DBT.
  run("DBGOTO(2)");
  EXPECT_TRUE(run("RLOCK()").logical());
  run("csch->NOTE := 'memo of row 2'");
  run("DBUNLOCK()");
  EXPECT_EQ(text("NOTE"), "memo of row 2");
  EXPECT_EQ(text("TYPE('NOTE')"), "M");
  run("DBCLOSEALL()");
  EXPECT_FALSE(run("USED()").logical());
}

TEST(TableFunctions, KeysOfTheProgramAndFilters) {
  TestRuntime t;
  TempDir dir;
  dir_variable(dir);
  rt().settings.exclusive = true;
  run("DBCREATE(D+'TERMS', {{'RUB','C',4,0},{'TERM','C',3,0},{'COD','C',2,0},{'ARGI','N',15,2}}, NIL, .T., 'T')");
  const struct {
    const char *rub, *term, *cod;
    double argi;
  } rows[] = {{"R1", "B", "X", 10}, {"R1", "A", "X", -5}, {"R2", "A", "Y", 3.5}, {"R1", "C", "X", 0}, {"R2", "B", "X", -0.5}};
  for (const auto& r : rows) {
    run("DBAPPEND()");
    run("T->RUB := '" + std::string(r.rub) + "'");
    run("T->TERM := '" + std::string(r.term) + "'");
    run("T->COD := '" + std::string(r.cod) + "'");
    rt().vars.assign("V", Value(r.argi));
    run("T->ARGI := V");
  }
  auto walk = [](const std::string& expr) {
    std::string out;
    for (run("DBGOTOP()"); !run("EOF()").logical(); run("DBSKIP()")) out += text(expr) + ";";
    return out;
  };
  run("DBCREATEINDEX(D+'RT', 'RUB+TERM')");
  EXPECT_EQ(walk("TRIM(RUB)+TRIM(TERM)"), "R1A;R1B;R1C;R2A;R2B;");
  // STR() keys: a minus sign sorts after blanks, as other programs' seeks expect.
  run("DBCREATEINDEX(D+'CA', 'COD+STR(ARGI,15,2)')");
  EXPECT_EQ(walk("LTRIM(STR(ARGI))"), "0.00;-0.50;-5.00;10.00;3.50;");
  EXPECT_TRUE(run("DBSEEK('X '+STR(-0.5,15,2))").logical());
  EXPECT_EQ(run("RECNO()").num(), 5);
  // Partial key: every X.
  EXPECT_TRUE(run("DBSEEK('X')").logical());
  EXPECT_EQ(run("ARGI").num(), 0);
  // FOR and UNIQUE.
  run("ORDCONDSET('ARGI > 0')");
  run("DBCREATEINDEX(D+'POS', 'RUB', NIL, .T.)");
  EXPECT_EQ(walk("RUB"), "R1  ;R2  ;");
  // INDEX ON leaves only the new order open; the others come back by name.
  run("ORDLISTADD(D+'RT')");
  run("ORDLISTADD(D+'ca')");
  EXPECT_EQ(text("ORDSETFOCUS('RT')"), "POS");
  EXPECT_EQ(run("INDEXORD()").num(), 2);
  // A filter from text, with SET DELETED.
  run("DBSETFILTER({|| ARGI >= 0}, 'ARGI >= 0')");
  EXPECT_EQ(text("DBFILTER()"), "ARGI >= 0");
  EXPECT_EQ(walk("TRIM(RUB)+TRIM(TERM)"), "R1B;R1C;R2A;");
  run("DBGOTO(4)");
  run("DBDELETE()");
  EXPECT_TRUE(run("DELETED()").logical());
  rt().settings.deleted = true;
  EXPECT_EQ(walk("TRIM(RUB)+TRIM(TERM)"), "R1B;R2A;");
  run("DBCLEARFILTER()");
  EXPECT_EQ(text("DBFILTER()"), "");
  EXPECT_EQ(walk("TRIM(RUB)+TRIM(TERM)"), "R1A;R1B;R2A;R2B;");
  // LOCATE / CONTINUE in natural order.
  run("ORDSETFOCUS(0)");
  EXPECT_TRUE(run("__DBLOCATE({|| COD = 'X'})").logical());
  EXPECT_EQ(run("RECNO()").num(), 1);
  EXPECT_TRUE(run("__DBCONTINUE()").logical());
  EXPECT_EQ(run("RECNO()").num(), 2);
  EXPECT_TRUE(run("__DBCONTINUE()").logical());
  EXPECT_EQ(run("RECNO()").num(), 5);  // 4 is deleted
  EXPECT_FALSE(run("__DBCONTINUE()").logical());
  rt().settings.deleted = false;
  // PACK and ZAP keep the open orders in step.
  run("ORDSETFOCUS(2)");
  run("__DBPACK()");
  EXPECT_EQ(run("LASTREC()").num(), 4);
  EXPECT_EQ(walk("TRIM(RUB)+TRIM(TERM)"), "R1A;R1B;R2A;R2B;");
  run("__DBZAP()");
  EXPECT_EQ(run("LASTREC()").num(), 0);
  EXPECT_TRUE(run("EOF() .AND. BOF()").logical());
}

TEST(TableFunctions, SelectAndNetErr) {
  TestRuntime t;
  TempDir dir;
  dir_variable(dir);
  run("DBCREATE(D+'A1', {{'X','N',3,0}})");
  run("DBCREATE(D+'A2', {{'Y','C',3,0}})");
  run("DBUSEAREA(.T.,, D+'A1', 'ONE', .T.)");
  run("DBUSEAREA(.T.,, D+'A2', 'TWO', .T.)");
  EXPECT_EQ(run("SELECT()").num(), 2);
  EXPECT_EQ(run("SELECT('one')").num(), 1);
  EXPECT_EQ(run("SELECT('nothing')").num(), 0);
  run("DBSELECTAREA('ONE')");
  EXPECT_EQ(text("ALIAS()"), "ONE");
  run("DBSELECTAREA(0)");
  EXPECT_EQ(run("SELECT()").num(), 3);
  EXPECT_FALSE(run("USED()").logical());
  EXPECT_EQ(run("ONE->(RECNO())").num(), 1);
  // An exclusive open of a table open elsewhere (here: area ONE), given up quietly.
  rt().error_block = run("{|e| .F.}");
  run("DBUSEAREA(.F.,, D+'A1', 'AGAIN', .F.)");
  EXPECT_TRUE(run("NETERR()").logical());
  EXPECT_FALSE(run("USED()").logical());
  // The handler sees generic code 21 and OS code 32.
  rt().error_block = run("{|e| M->G := e:genCode, M->O := e:osCode, .F.}");
  run("DBUSEAREA(.F.,, D+'A1', 'AGAIN', .F.)");
  EXPECT_EQ(rt().vars.get("G").num(), 21);
  EXPECT_EQ(rt().vars.get("O").num(), 32);
}

TEST(TableFunctions, TextFilesAndTotals) {
  TestRuntime t;
  TempDir dir;
  dir_variable(dir);
  run("DBCREATE(D+'SRC', {{'ACC','C',4,0},{'SUM','N',9,2},{'DAY','D',8,0},{'OK','L',1,0},{'M','M',10,0}}, NIL, .T., 'S')");
  const char* rows[][3] = {{"401", "10.5", "20240105"}, {"401", "-2.25", ""}, {"512", "100", "20240107"}};
  for (auto& r : rows) {
    run("DBAPPEND()");
    run(std::string("S->ACC := '") + r[0] + "'");
    run(std::string("S->SUM := ") + r[1]);
    run(std::string("S->DAY := STOD('") + r[2] + "')");
    run("S->OK := RECNO() # 2");
    run("S->M := 'memo'");
  }
  run("__DBSDF(.T., D+'out.txt', {}, NIL, NIL, NIL, NIL, .F.)");
  EXPECT_EQ(read_bytes(dir.file("out.txt")),
            "401     10.5020240105T\r\n401     -2.25        F\r\n512    100.0020240107T\r\n\x1A");
  run("__DBDELIM(.T., D+'out.csv', NIL, {'ACC','SUM','DAY','OK'}, {|| SUM > 0})");
  EXPECT_EQ(read_bytes(dir.file("out.csv")), "\"401\",10.50,20240105,T\r\n\"512\",100.00,20240107,T\r\n\x1A");
  // Back in: the SDF file into an empty copy of the structure, the delimited one after it.
  run("DBCREATE(D+'BACK', DBSTRUCT(), NIL, .T., 'B')");
  run("__DBSDF(.F., D+'out.txt')");
  run("__DBDELIM(.F., D+'out.csv')");
  EXPECT_EQ(run("LASTREC()").num(), 5);
  std::string seen;
  for (run("DBGOTOP()"); !run("EOF()").logical(); run("DBSKIP()")) seen += text("ACC+STR(SUM,8,2)+DTOS(DAY)+IIF(OK,'T','F')") + ";";
  EXPECT_EQ(seen,
            "401    10.5020240105T;401    -2.25        F;512   100.0020240107T;401    10.5020240105T;512   100.0020240107T;");
  // TOTAL ON ACC: one record per run of equal accounts, sums added.
  run("DBSELECTAREA('S')");
  run("__DBTOTAL(D+'TOT', {|| ACC}, {'SUM'})");
  run("DBUSEAREA(.T.,, D+'TOT', 'TOT')");
  EXPECT_EQ(run("LASTREC()").num(), 2);
  EXPECT_EQ(run("SUM").num(), 8.25);
  EXPECT_EQ(text("DTOS(DAY)"), "20240105");
  run("DBSKIP()");
  EXPECT_EQ(run("SUM").num(), 100);
  EXPECT_EQ(run("FCOUNT()").num(), 4);  // memo left out
}

}  // namespace
}  // namespace xb::table
