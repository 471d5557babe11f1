/*
 * Pins the exact text of the error lists, character by character, for cells and for correlations.
 * An entry begins with its own line break, so entries can be appended to any text and a heading
 * can be put in front later. Line builders are tested first, then the functions that append to a
 * running text and count, and the heading and closing line that frame them. Some functions take
 * what they need as arguments, others read and update run variables, and those tests start a
 * runtime first. Both lists have a size cap that limits the text but not the count.
 */
#include "formula/error_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/list_lines.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "support/test_runtime.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

std::vector<std::string> lines(const std::string& text) { return testing::crlf_lines(text); }

TEST(CellErrorLine, FieldsAtTheirColumns) {
  // Statement, row and column fill the first 15 characters, the error text the next 45, and the
  // formula starts at offset 60.
  const CellPlace place{"A001", "040", "1"};
  struct Case {
    int code;
    const char* text;
    const char* formula;
    std::string line;
  };
  // The blanks are written as 45 less the length of the text: "CONT INEXISTENT: 999" has 20
  // characters, so 25 blanks follow before the formula. Without a formula the padding stays. Code
  // 16 is laid out differently, its text padded to 134 places.
  const Case cases[] = {
      {3, "999", "sfd 999", " A001 040  1   CONT INEXISTENT: 999" + std::string(45 - 20, ' ') + "sfd 999"},
      {4, "411", "", " A001 040  1   CONT FARA FUNCTIE: 411" + std::string(45 - 22, ' ')},
      {5, "411", "x", " A001 040  1   CONT INCHIS: 411" + std::string(45 - 16, ' ') + "x"},
      {7, "", " RD 10 ", " A001 040  1   EROARE DE SINTAXA !" + std::string(45 - 19, ' ') + "RD 10"},
      {9, "", "rd 1 rep 3", " A001 040  1   rd 1 rep 3"},  // no text: the formula follows the column
      {10, "", "rd 1", " A001 040  1   rd 1"},
      {11, "st S rd 9", "rd 9", " A001 040  1   INEXISTENT: st S rd 9" + std::string(45 - 21, ' ') + "rd 9"},
      {12, "st S rd 9 col 16", "", " A001 040  1   INEXISTENT: st S rd 9 col 16" + std::string(45 - 28, ' ')},
      {16, "Fisierul FILES.DBF negasit", "", " A001 040  1   Fisierul FILES.DBF negasit" + std::string(134 - 26, ' ')},
      {17, "", "rul 4 = 5", " A001 040  1   RUL CU PARAMETRU ERONAT " + std::string(45 - 24, ' ') + "rul 4 = 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_error_line(place, FormulaError{c.code, c.text}, c.formula), c.line) << c.code;
  }
  EXPECT_EQ(cell_error_line(place, {3, "999"}, "x").find('x'), 60u);  // the formula at column 61
}

TEST(CellErrorLine, LongFormulasContinueInPiecesOf88) {
  // The alphabet repeats every 26 characters and 88 is no multiple of 26, so a piece cut at the
  // wrong place does not compare equal.
  std::string formula;
  for (int i = 0; i < 200; ++i) formula += static_cast<char>('a' + i % 26);
  // 200 characters split into 88, 88 and 24. The continuation pieces stand one place further right
  // than the first, at offset 61 instead of 60.
  const std::vector<std::string> got = lines(cell_error_line({"S", "1", "2"}, {7, ""}, formula));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].substr(60), formula.substr(0, 88));
  EXPECT_EQ(got[1], std::string(61, ' ') + formula.substr(88, 88));
  EXPECT_EQ(got[2], std::string(61, ' ') + formula.substr(176));
}

TEST(CellErrorList, CapStopsTheTextButNotTheCount) {
  std::string text;
  int count = 0;
  const std::vector<FormulaError> errors(1000, FormulaError{7, ""});
  add_cell_errors(text, count, {"S", "1", "1"}, errors, "rd 1 +");
  EXPECT_EQ(count, 1000);
  // The length of one entry: the line break (2), the place and error text (60), and the formula
  // "rd 1 +" (6), 68 in all.
  const std::size_t line = 2 + 60 + 6;
  EXPECT_GE(text.size(), kCellListCap);
  // The line that reaches the cap is still written whole, so the text overshoots by less than one
  // entry and its size stays a multiple of 68.
  EXPECT_LT(text.size(), kCellListCap + line);
  EXPECT_EQ(text.size() % line, 0u);
}

TEST(CellErrorList, RunningContextAndItsVariables) {
  xb::testing::TestRuntime t;
  xb::VariableStore& v = xb::rt().vars;
  v.assign("XB_SIT", xb::Value("A001"));
  v.assign("XB_RIND", xb::Value("040"));
  // The column of the listed line comes from ICOL; XB_COL is not set in this test.
  v.assign("ICOL", xb::Value("12"));
  v.assign("FSTR", xb::Value("before"));
  v.assign("I_ERR", xb::Value(4));
  v.assign("XB_ERROR", xb::Value(0));
  // An empty error list must leave XB_ERROR at 0, or a good cell would be marked as failed.
  F1_CORERRLIST({}, "rd 1");
  EXPECT_EQ(v.get("XB_ERROR").num(), 0);
  F1_CORERRLIST({{11, "st A001 rd 1"}, {12, "st A001 rd 1 col 16"}}, "rd 1");
  // The two errors are added to the 4 already counted, while XB_ERROR becomes 1 whatever their
  // number or codes.
  EXPECT_EQ(v.get("I_ERR").num(), 6);
  EXPECT_EQ(v.get("XB_ERROR").num(), 1);
  const std::vector<std::string> got = lines(v.get("FSTR").str());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "before");
  EXPECT_EQ(got[1].substr(0, 15), " A001 040  12  ");
}

TEST(ErrorListHeader, EightLinesThenErrorsThenTheClosingLine) {
  // The blanks around the period are there to be trimmed in the third heading line.
  ErrorListHeading h{"SC DEMO SRL", "DATE2024", "VARMOLT V 3.30", "  Anul 2024  ", "A001 --> Bilant",
                     ErrorListKind::extraction};
  std::string errors = "\r\n" + cell_error_line({"A001", "040", "1"}, {3, "999"}, "sfd 999");
  const std::string text = error_list_header(h) + errors + error_list_closing(h.kind, 1, false);
  const std::vector<std::string> got = lines(text);
  // Eight heading lines, one error and the closing line. The error and the closing line bring
  // their own leading line breaks, so nothing is put between the parts.
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], "Societatea:   SC DEMO SRL");
  EXPECT_EQ(got[1], "Baza de date: DATE2024");
  EXPECT_EQ(got[2], "VARMOLT V 3.30 -Lista erorilor de extragere - Anul 2024");
  EXPECT_EQ(got[3], "Selectie: A001 --> Bilant");
  EXPECT_EQ(got[4], "");
  ASSERT_EQ(got[5].size(), 150u);
  // The titles are centred over their columns: "Eroare" over the 45 places from 15, 15 + (45 - 6)
  // / 2 = 34, and "Formula" over the 88 places from 60, 60 + (88 - 7) / 2 = 100, both rounded
  // down.
  EXPECT_EQ(got[5].find("Eroare"), 34u);
  EXPECT_EQ(got[5].find("Formula"), 100u);
  EXPECT_EQ(got[5].substr(0, 14), " Sit. Rind Col");
  EXPECT_EQ(got[6], std::string(150, '-'));
  EXPECT_EQ(got[7], "");
  EXPECT_EQ(got[8].substr(0, 35), " A001 040  1   CONT INEXISTENT: 999");
  EXPECT_EQ(got[9], "Numar erori de extragere: 1");

  h.kind = ErrorListKind::calculation;
  EXPECT_EQ(lines(error_list_header(h))[2], "VARMOLT V 3.30 -Lista erorilor de calcul - Anul 2024");
  EXPECT_EQ(error_list_closing(ErrorListKind::calculation, 3, false), "\r\nNumar erori de calcul: 3");
  // An interrupted run gets a closing line without a number, even though 3 errors are passed in.
  EXPECT_EQ(error_list_closing(ErrorListKind::calculation, 3, true), "\r\nCalcul intrerupt !");
  EXPECT_EQ(error_list_closing(ErrorListKind::extraction, 3, true), "\r\nExtragere intrerupta!");
}

TEST(ErrorListHeader, TakenFromTheRunningProgram) {
  xb::testing::TestRuntime t;
  xb::VariableStore& v = xb::rt().vars;
  v.assign("H_APPLIDNT", xb::Value(xb::make_array({xb::Value("maker"), xb::Value("VARMOLT"), xb::Value("V 3.30"),
                                                    xb::Value("2024")})));
  services::declare_catalog();
  // The database name in the heading is the last directory of this entry's path, here DEMO2024.
  services::CatalogEntry files;
  files.path = "/srv/date/DEMO2024/";
  files.name = files.path + "FILES";
  services::append_entry(files);
  services::X_WRITE_XS("xSocObj", xb::Value(xb::make_array({xb::Value(xb::make_array(
                                       {xb::Value("SH_NAME"), xb::Value("SC DEMO SRL")}))})));
  v.assign("DATACURENTA", xb::Value("Anul 2024"));
  std::string text = "\r\nline";
  // The heading goes in front of the text already collected, so "line" ends up as the ninth line
  // after the eight of the heading.
  C1_ERRLHEAD(text, "A001 --> Bilant", ErrorListKind::calculation);
  const std::vector<std::string> got = lines(text);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0], "Societatea:   SC DEMO SRL");
  EXPECT_EQ(got[1], "Baza de date: DEMO2024");
  EXPECT_EQ(got[2], "VARMOLT V 3.30 -Lista erorilor de calcul - Anul 2024");
  EXPECT_EQ(got[3], "Selectie: A001 --> Bilant");
  EXPECT_EQ(got[8], "line");
}

// Leaves the condition fields as they are by default, which means a correlation without a
// condition.
CorrelationRecord record(const char* statement, const char* code, const char* left, const char* relation,
                         const char* right) {
  CorrelationRecord c;
  c.statement = statement;
  c.code = code;
  c.left = left;
  c.relation = relation;
  c.right = right;
  return c;
}

// A failing element: the values in 18 places around the relation centred
// in 4, the difference in 10 places, the element's relation text; the
// heading's columns stay where they are, not over the line's.
TEST(CorrelationList, FailureAndErrorLinesAtTheirColumns) {
  const CorrelationRecord c = record("A001", "C1", "rd 1", "= ", "rd 3");
  const CorrelationFailure failure{{"rd 1 col 1", "rd 3 col 1", "="}, 10, 11};
  // The two values take 18 places each and the relation 6 between them, so from offset 11 this
  // part ends at 53. Three blanks, ten places for the difference and two blanks lead to the
  // relation text at 68. The difference is left minus right, 10 - 11 = -1.
  const std::string values = std::string(16, ' ') + "10" + "  =   " + std::string(16, ' ') + "11";
  EXPECT_EQ(correlation_failure_line(c, failure),
            " A001 C1   " + values + "   " + "        -1  " + "rd 1 col 1 = rd 3 col 1");
  const CorrelationFailure wide{{"rd 1", "rd 2", ">="}, -12345678901.0, 5};
  const std::string line = correlation_failure_line(c, wide);
  EXPECT_EQ(line.substr(11, 24), "      -12345678901  >=  ");
  // -12345678901 - 5 needs 12 characters, two more than the picture has, so asterisks fill the ten
  // places.
  EXPECT_EQ(line.substr(56, 12), "**********  ");  // a difference wider than its picture
  EXPECT_EQ(line.substr(68), "rd 1 >= rd 2");

  struct Case {
    int code;
    const char* error;
    const char* text;
  };
  // A long message is cut at 45 characters: the prefix "EROARE LA EVALUARE: " takes 20 of them and
  // leaves 25 for the message itself.
  const Case cases[] = {
      {8, "", "RELATIE NEPERMISA !"},
      {9, "", "REPETITIE DE RINDURI NEPERMISA!"},
      {7, "", "EROARE DE SINTAXA !"},
      {11, "st A001 rd 98", "INEXISTENT: st A001 rd 98"},
      {20, "rezultat nenumeric", "EROARE LA EVALUARE: rezultat nenumeric"},
      {20, "Argument error: a very long description of what went wrong",
       "EROARE LA EVALUARE: Argument error: a very lo"},
  };
  for (const Case& k : cases) {
    std::string padded = k.text;
    padded.resize(45, ' ');
    EXPECT_EQ(correlation_error_line(c, FormulaError{k.code, k.error}),
              " A001 C1   " + padded + std::string(12, ' ') + "rd 1 = rd 3")
        << k.code;
  }

  ErrorListHeading h{"SC DEMO SRL", "DATE", "VARMOLT V 3.30", "Anul 2024", "A001 --> Bilant",
                     ErrorListKind::correlation};
  const std::vector<std::string> got = lines(error_list_header(h));
  EXPECT_EQ(got[2], "VARMOLT V 3.30 -Lista corelatiilor neverificate - Anul 2024");
  ASSERT_EQ(got[5].size(), 150u);
  EXPECT_EQ(got[5].substr(0, 10), " Sit. Cor.");
  EXPECT_EQ(got[5].find("Eroare"), 30u);
  EXPECT_EQ(got[5].find("Diferenta"), 57u);
  EXPECT_EQ(got[5].find("Corelatie"), 104u);
  EXPECT_EQ(got[5].find_first_not_of(' ', 113), std::string::npos);
  EXPECT_EQ(correlation_list_closing(2, false, true), "\r\nTotal corelatii neverificate: 2");
  // An interrupted check drops the count from the closing line, and the last argument then decides
  // whether the line ends in a blank.
  EXPECT_EQ(correlation_list_closing(2, true, true), "\r\nVerificare intrerupta! ");
  EXPECT_EQ(correlation_list_closing(2, true, false), "\r\nVerificare intrerupta!");
}

// The relation text in pieces of 80 after 69 blanks; a condition (both its
// sides given) on its own line after 68 blanks, "daca " and pieces of 75
// padded to 80, further pieces after 72 blanks.
TEST(CorrelationList, RelationAndConditionInPieces) {
  std::string left;
  for (int i = 0; i < 90; ++i) left += static_cast<char>('a' + i % 26);
  CorrelationRecord c = record("A001", "C2", "x", "=", "y");
  // 90 characters and " = rd 2" make 97, cut into 80 and 17. The text comes from the failing
  // element, with its blanks trimmed, and not from the record's "x" and "y".
  const std::string relation = left + " = rd 2";
  EXPECT_EQ(lines(correlation_relation_text({left, " rd 2 ", "="}, c)),
            (std::vector<std::string>{relation.substr(0, 80), std::string(69, ' ') + relation.substr(80)}));

  c.condition_left = "  " + left;
  c.condition_relation = ">";
  c.condition_right = "0";
  // The 94 characters are cut into 75 and 19. "daca " brings the first piece to 80 characters, and
  // blanks pad the second to the same width.
  const std::string condition = left + " > 0";  // 94 characters
  std::string second = condition.substr(75);
  second.resize(80, ' ');
  std::string first = "daca " + condition.substr(0, 75);
  EXPECT_EQ(lines(correlation_relation_text({"rd 1", "rd 2", "="}, c)),
            (std::vector<std::string>{"rd 1 = rd 2", std::string(68, ' ') + first, std::string(72, ' ') + second}));

  c.condition_right = "  ";  // one side empty: no condition
  EXPECT_EQ(correlation_relation_text({"rd 1", "rd 2", "="}, c), "rd 1 = rd 2");
}

// A line per failing element or per error; the failures of a condition are
// no fault; past the cap no line is added but every one still counts.
TEST(CorrelationList, WhatIsListedAndCounted) {
  const CorrelationRecord c = record("A001", "C1", "rd 1", "=", "rd 2");
  CorrelationResult failed;
  failed.held = false;
  failed.failures = {{{"rd 1", "rd 2", "="}, 1, 2}, {{"rd 3", "rd 4", "="}, 3, 4}};
  CorrelationResult error;
  error.held = false;
  error.code = 12;
  error.text = "st A001 rd 1 col 16";

  std::string text = "head";
  int count = 5;
  // The flag marks the result as that of a condition. With it set, the two failed elements change
  // neither the text nor the count.
  FCORERRLIST(text, c, failed, true, count);
  EXPECT_EQ(text, "head");
  EXPECT_EQ(count, 5);
  FCORERRLIST(text, c, failed, false, count);
  // An error is listed even for a condition, unlike a failed element. The count goes from 5 to 8:
  // two failures and this error.
  FCORERRLIST(text, c, error, true, count);
  EXPECT_EQ(count, 8);
  const std::vector<std::string> got = lines(text);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].substr(68), "rd 1 = rd 2");
  EXPECT_EQ(got[2].substr(68), "rd 3 = rd 4");
  EXPECT_EQ(got[3].substr(11, 34), "INEXISTENT: st A001 rd 1 col 16   ");

  CorrelationResult many;
  many.held = false;
  // An entry here has 2 + 68 + 11 = 81 characters, so a text that stops with the line reaching the
  // cap stays within the margin of 100 checked below.
  many.failures.assign(2000, failed.failures[0]);
  text.clear();
  count = 0;
  FCORERRLIST(text, c, many, false, count);
  EXPECT_EQ(count, 2000);
  EXPECT_GE(text.size(), kCorrelationListCap);
  EXPECT_LT(text.size(), kCorrelationListCap + 100);
}

}  // namespace
}  // namespace formula
