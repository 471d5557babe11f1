// The DBF an export writes: names from the descriptions, sound sizes for
// dates, memos and logicals, and the names that cannot be written.
#include "engine/export_structure.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Each column gives its code, description, type, width and decimals; the description, not the
// code, becomes the field name.
TEST(ExportStructure, NamesTypesAndSizes) {
  const DbfExportLayout l = dbf_export_layout({{"E1_01", "Cod client", 'C', 10, 0},
                                               {"E1_02", "Suma", 'N', 12, 2},
                                               {"E1_03", "Data doc.", 'D', 10, 0},
                                               {"E1_04", "Nota", 'M', 78, 10},
                                               {"E1_05", "Activ", 'L', 1, 0},
                                               {"E1_06", "Text lung", 'T', 80, 0},
                                               {"E1_07", "Fel", 'F', 3, 0}});
  ASSERT_EQ(l.problem, "");
  struct Want {
    const char* name;
    char type;
    int length, decimals;
  };
  // Names are upper-cased, with spaces and dots turned into underscores, so "Data doc." becomes
  // DATA_DOC_. The date shrinks from 10 to 8, the memo from 78,10 to 10,0, and types T and F
  // become C with their width kept.
  const Want want[] = {{"COD_CLIENT", 'C', 10, 0}, {"SUMA", 'N', 12, 2}, {"DATA_DOC_", 'D', 8, 0},
                       {"NOTA", 'M', 10, 0},       {"ACTIV", 'L', 1, 0}, {"TEXT_LUNG", 'C', 80, 0},
                       {"FEL", 'C', 3, 0}};
  // Must stop the test on a mismatch, since the loop indexes want by the size of l.fields.
  ASSERT_EQ(l.fields.size(), std::size(want));
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    EXPECT_EQ(l.fields[i].name, want[i].name);
    EXPECT_EQ(l.fields[i].type, want[i].type);
    EXPECT_EQ(l.fields[i].length, want[i].length);
    EXPECT_EQ(l.fields[i].decimals, want[i].decimals);
  }
}

TEST(ExportStructure, EmptyAndDuplicateNamesStopTheExport) {
  // A description of blanks counts as empty, and the message names the column by its code.
  EXPECT_EQ(dbf_export_layout({{"E1_01", "A", 'C', 1, 0}, {"E1_02", "   ", 'C', 1, 0}}).problem,
            "E1_02 denumire cimp vid !");
  // Both descriptions become VALOARE_TO once upper-cased and cut, so the second column is
  // reported.
  const DbfExportLayout dup =
      dbf_export_layout({{"E1_01", "Valoare totala", 'N', 5, 0}, {"E1_02", "valoare totala 2", 'N', 5, 0}});
  EXPECT_EQ(dup.problem, "E1_02 denumire cimp duplicata !");  // equal after the cut to 10
  // A problem leaves no fields at all, not even the sound first column.
  EXPECT_TRUE(dup.fields.empty());
}

}  // namespace
}  // namespace engine
