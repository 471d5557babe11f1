// The listing texts of the window-type catalog: each kind's
// characteristics and its expression lines (labels, widths, the formula
// lines kept up to the last one not empty).
#include "engine/tfl_listing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks the lines that definition_characteristics and definition_expressions build from
// ListedDefinition values filled in memory, with no table open. Each case sets just the members it
// needs and leaves the rest at their defaults. listing_joined closes each line with a bar, so one
// string comparison covers wording, padding, order and number of lines: no lines give an empty
// string, one empty line gives a single bar.
std::string listing_joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "|";
  return out;
}

TEST(TflListing, TheCharacteristicsOfEachKind) {
  ListedDefinition window;
  window.tip = "FISIER  ";
  window.ncol = 7;
  window.lat = 143;
  ListedDefinition screen;
  screen.tip = "ARTICOL ";
  screen.tipf = "VMa";
  screen.tipl = "m";
  screen.ncol = 39;
  // Copied from the screen, so the 39 fields stay; VM holds neither A nor a, which turns the first
  // line to "Nu", and the blank tipl drops the Coloane line.
  ListedDefinition viewing = screen;
  viewing.tipf = "VM";
  viewing.tipl = " ";
  ListedDefinition cards;
  cards.tip = "LISTA   ";
  cards.tipl = "E";
  cards.nflut = 2;
  cards.oper2 = "8";
  cards.gr[0] = "J_02C ";
  cards.ff[0] = true;
  cards.ncol = 4;
  ListedDefinition list = cards;
  list.tipl = "X";
  list.oper2 = " ";
  list.gr[0] = "";
  list.lat = 451;
  ListedDefinition exported;
  exported.tip = "EXPORT  ";
  exported.tipl = "C";
  ListedDefinition operation;
  operation.tip = "OPERATIE";
  const struct {
    const char* name;
    const ListedDefinition& d;
    const char* lines;
  } cases[] = {
      {"window", window, "Nr. cimpuri:    7|Latime:       143|"},
      // The record screen's use in adding reads A or a in TIPF.
      {"screen", screen, "Se utilizeaza in adaugare|Coloane:     mixte|Nr. cimpuri:   39|Latime:         0|"},
      {"viewing screen", viewing, "Nu se utilizeaza in adaugare|Nr. cimpuri:   39|Latime:         0|"},
      {"card list", cards,
       "Extras|Nr.extras pe orizontala:  2|Densitatea: 8 LPI|Grupa1:  J_02C  Salt de pg: Da|Nr. cimpuri:    4|"},
      {"unknown list kind", list, "?|Nr. cimpuri:    4|Latime:       451|"},
      {"export", exported, "Tip export: Cimp|"},
      {"operation", operation, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing_joined(definition_characteristics(c.d)), c.lines);
  }
}

TEST(TflListing, TheExpressionLinesUpToTheLastOneSet) {
  // A label of 12 characters and 100 for the text make 112; resize pads a shorter text. The blank
  // added after that belongs to the line itself, the bar to listing_joined.
  const auto line = [](const std::string& label, const std::string& text) {
    std::string l = label + text;
    l.resize(12 + 100, ' ');
    return l + " |";
  };
  ListedDefinition operation;
  operation.tip = "OPERATIE";
  operation.expl[0] = "Recalculeaza";
  operation.oper[1] = "ART_RECALCUL()";
  EXPECT_EQ(listing_joined(definition_expressions(operation)),
            line("EXPL:       ", "Recalculeaza") + line("FORM.-FIS1: ", "") + line("     -ART:  ", "ART_RECALCUL()"));

  ListedDefinition initial;
  initial.tip = "INITIAL ";
  EXPECT_EQ(listing_joined(definition_expressions(initial)), "");
  // Index 5 is the sixth formula, so the five empty ones before it still print; those at 2, 3 and
  // 4 have a label of 12 blanks.
  initial.oper[5] = "X_END()";
  const std::string blank(12, ' ');
  EXPECT_EQ(listing_joined(definition_expressions(initial)),
            line("FORM.-FIS1: ", "") + line("     -ART:  ", "") + line(blank, "") + line(blank, "") + line(blank, "") +
                line("     -FIS2: ", "X_END()"));

  ListedDefinition list;
  list.tip = "LISTA   ";
  list.filc = "J_02C ";
  list.filv = "'SAR'";
  list.filt = "J_05 > 0";
  EXPECT_EQ(listing_joined(definition_expressions(list)),
            line("FILT.-CIMP: ", "J_02C =") + line("     -VAL:  ", "'SAR'") + " " + line("FILT.-EXPR: ", "J_05 > 0"));
  // Only the kind changes: filt is still set, yet a record screen lists no FILT.-EXPR line.
  list.tip = "ARTICOL ";
  EXPECT_EQ(listing_joined(definition_expressions(list)),
            line("FILT.-CIMP: ", "J_02C =") + line("     -VAL:  ", "'SAR'"));
}

}  // namespace
}  // namespace engine
