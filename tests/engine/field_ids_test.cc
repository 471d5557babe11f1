/*
 * Checks the text functions that turn field ids such as J_01 into columns such as SJ_01 and back,
 * with no table open. Text goes in and the result is compared exactly, so the cases fix where a
 * token ends, which file codes count and what happens to blanks.
 */
#include "engine/field_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

const FileCodes kJ = {"J_"};
const FileCodes kJP = {"J_", "P_"};

std::string to_columns(std::string_view text, const FileCodes& codes) {
  return translate_ids(text, codes, [](std::string_view id) { return field_column(id); });
}

TEST(FieldIds, TranslatesIdsToColumns) {
  struct Case {
    const char* text;
    FileCodes codes;
    const char* expected;
  } const cases[] = {
      {"J_01+J_02*2", kJ, "SJ_01+SJ_02*2"},
      {"j_01+XJ_01", kJ, "j_01+XJ_01"},       // lower case and a longer token are no ids
      {"J_01234", kJ, "J_01234"},             // seven characters
      {"\"J_01\"", kJ, "\"SJ_01\""},          // quoted text is translated too
      {"  J_01 ", kJ, "SJ_01"},               // trimmed at both ends
      {"J_01+J_02", {""}, "J_01+J_02"},       // an empty code matches nothing
      {"J_01+J_02", {}, "J_01+J_02"},
      {"J_+P_03", kJP, "SJ_+SP_03"},          // the bare code is the row-type field
      {"P_03+Q_03", kJP, "SP_03+Q_03"},
      {"X_A(J_A1)>0", kJ, "X_A(SJ_A1)>0"},
      {"", kJ, ""},
      {"   ", kJ, ""},
      {"J", kJ, "J"},
      {"1J_01", kJ, "1SJ_01"},                // a digit is copied, the token starts after it
  };
  for (const Case& c : cases) EXPECT_EQ(to_columns(c.text, c.codes), c.expected) << c.text;
}

// The leftmost id wins, not the lowest, so J_02 is found before J_01. A token that is too long is
// stepped over: the search passes J_01234 and stops at P_1.
TEST(FieldIds, FirstIdAndColumnNames) {
  EXPECT_EQ(first_field_id("x+J_02*J_01", kJ), "J_02");
  EXPECT_EQ(first_field_id("XJ_02+j_01", kJ), "");
  EXPECT_EQ(first_field_id("J_01234+P_1", kJP), "P_1");
  EXPECT_EQ(field_column("J_01  "), "SJ_01");
  EXPECT_EQ(field_column(""), "");
  EXPECT_EQ(field_column("      "), "      ");
}

// Matching is by whole token, so J_01 inside J_011, XJ_01 or J_01J_01 is left alone. Blanks around
// the ids do not count, and an empty old id changes nothing.
TEST(FieldIds, ReplacesAndFindsWholeTokens) {
  struct Case {
    const char* text;
    const char* old_id;
    const char* new_id;
    const char* expected;
  } const cases[] = {
      {"J_01+J_011", "J_01", "J_05", "J_05+J_011"},
      {"X=J_01)", "J_01", "J_05", "X=J_05)"},      // the last character after the token stays
      {"J_01", "J_01  ", "J_05  ", "J_05"},
      {"J_01*J_01-XJ_01", "J_01", "J_A", "J_A*J_A-XJ_01"},
      {"J_01J_01 J_01", "J_01", "J_2", "J_01J_01 J_2"},
      {"J_01", "", "J_2", "J_01"},
      {"", "J_01", "J_2", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_field_id(c.text, c.old_id, c.new_id), c.expected) << c.text;
  EXPECT_FALSE(contains_field_id("J_011", "J_01"));
  EXPECT_TRUE(contains_field_id("(J_011+J_01)", " J_01  "));
  EXPECT_FALSE(contains_field_id("J_01", ""));
}

// columns_to_ids strips the S, and an alias such as J_-> before it, for the given code only; SP_01
// therefore stays a column.
TEST(FieldIds, RetargetsAndInvertsColumns) {
  EXPECT_EQ(retarget_columns("SJ_01+SJ_02", "J_", "P_"), "SP_01+SP_02");
  EXPECT_EQ(columns_to_ids("J_", "SJ_01+J_->SJ_02+SP_01"), "J_01+J_02+SP_01");
  EXPECT_EQ(columns_to_ids("J_", "  sj_01 "), "sj_01");
}

// The bare column SP_ has no counterpart id here: it becomes the quoted literal "T".
TEST(FieldIds, KeysOverTheCurrentFile) {
  EXPECT_EQ(key_over_current_file("SP_03", "P_", "J_"), "J_03");
  EXPECT_EQ(key_over_current_file("SP_03 + SP_", "P_", "J_"), "J_03+\"T\"");
  EXPECT_EQ(key_over_current_file("", "P_", "J_"), "");
}

// The answer is the key's first column without its S, padded to six characters: SJ_02B gives J_02B
// and one blank. DESCEND is looked through, STR is not. SP_01 gives nothing because J_ is asked
// for, even though kJP lists P_.
TEST(FieldIds, LeadFieldOfAnIndexKey) {
  struct Case {
    const char* key;
    const char* expected;
  } const cases[] = {
      {"SJ_02+SJ_01", "J_02  "},
      {"DESCEND(SJ_03)", "J_03  "},
      {"H_DTOC(SJ_02B,'AAAA.LL.ZZ')", "J_02B "},
      {"h_dtoc(SJ_02B,'AA.LL.ZZ')", "J_02B "},
      {"H_DTOC(SJ_02B,'ZZ.LL')", ""},            // not a sortable date key
      {"STR(SJ_02A,6)", ""},
      {"SP_01", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(index_lead_field(c.key, "J_", kJP), c.expected) << c.key;
}

// The second argument matters for M, which stays M when it is empty and becomes C when it is D.
TEST(FieldIds, RuntimeTypes) {
  EXPECT_EQ(runtime_type_of_field("T", ""), "C");
  EXPECT_EQ(runtime_type_of_field("F", "D"), "C");
  EXPECT_EQ(runtime_type_of_field("D", "D"), "D");  // a date field holds a date
  EXPECT_EQ(runtime_type_of_field("M", "D"), "C");
  EXPECT_EQ(runtime_type_of_field("M", ""), "M");
  EXPECT_EQ(runtime_type_of_field("D", ""), "D");
  EXPECT_EQ(runtime_type_of_field("N", "D"), "N");
}

}  // namespace
}  // namespace engine
