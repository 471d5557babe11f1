// The formula catalog over a small fixture, headless: the field form and
// its formula browse run together (Tab saves the form and goes down, Tab
// comes back); a new condition field rewrites the first formula's "~"
// condition; formulas added from the browse, a duplicate refused; export
// formulas with their column titles, refused operands and a stored text too
// long for FCALC; the titles' scan and the listing texts.
#include <gtest/gtest.h>

#include "engine/catalog_layouts.h"
#include "engine/entry.h"
#include "engine/field_form.h"
#include "engine/formula_catalog_reads.h"
#include "engine/formula_form.h"
#include "engine/formula_window.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

struct FormulaEditorFixture {
  // `fcalc_width`: CMPF's FCALC as narrow as that (0: the usual width).
  explicit FormulaEditorFixture(int fcalc_width = 0) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("E1_01", 'N', 12, 2), cmps_row("E1_02", 'C', 5), cmps_row("J_01", 'C', 3),
              cmps_row("J_02", 'N', 10, 2), cmps_row("J_03", 'N', 6), cmps_row("J_04", 'N', 6)};
    c.cmps[0].tg = "Suma";
    c.cmps[1].tg = "Cod";
    c.cmps[3].cond = "J_01";
    c.cmpf = {{"E1_01", kAnyCondition, "CIMP(1)+ CIMP(2)"},
              {"E1_02", "J_", "CIMP(3)"},
              {"E1_02", kAnyCondition, "CIMP(4)"},  // not the field's first: passed
              {"J_02", "SAR", "J_03*50"},
              {"J_02", kAnyCondition, "0"},
              {"J_03", kAnyCondition, "1"}};
    testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}},
                               {testing::application_catalog_row()});
    testing::make_application_table(dir.path + "/");
    if (fcalc_width > 0) {
      std::vector<xb::dbf::Field> narrow = cmpf_structure();
      for (xb::dbf::Field& f : narrow) {
        if (f.name == "FCALC") f.length = fcalc_width;
      }
      xb::testing::build_table(dir.path + "/CMPF.DBF", narrow, "MKNARROW", [&](WorkArea& a) {
        a.append();  // the export's first column, titled
        a.put(a.field_index("COMP"), Value("E1_01"));
        a.put(a.field_index("FEXP"), Value("  "));
        a.put(a.field_index("TIPF"), Value(kAnyCondition));
        a.put(a.field_index("FCALC"), Value("CIMP(1)"));
        a.put(a.field_index("NB_UPD"), Value(0));
        xb::table::IndexSpec s;
        s.path = dir.path + "/CMPF1.NTX";
        s.key = std::string(kCmpfKey);
        ASSERT_TRUE(a.create_index(s));
      });
    }
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(file_names(Value()));
    set_current_file(1);
    for (const char* alias : {"cmps", "cmpf", "tfl"}) EXPECT_TRUE(catalogs.open(Value(alias), "W"));
  }
  static WorkArea& area(const char* alias) { return *xb::table::work_areas().find(alias); }
  static void on_field(const char* id) {
    WorkArea& a = area("cmps");
    a.set_order(1);
    ASSERT_TRUE(a.seek(Value(xb::padded(id, 6))));
    xb::table::work_areas().select("cmps");
  }
  // The formulas of a field as "TIPF trimmed=FCALC trimmed/counter;".
  static std::string formulas(const char* id) {
    WorkArea& a = area("cmpf");
    std::string out;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (xb::trim(a.raw(a.field_index("COMP"))) != id || a.deleted()) continue;
      out += xb::trim(a.raw(a.field_index("TIPF"))) + "=" + xb::trim(a.raw(a.field_index("FCALC"))) + "/" +
             std::to_string(static_cast<int>(a.get(a.field_index("NB_UPD")).num_or(0))) + ";";
    }
    return out;
  }
  xb::KeyScript& keys() { return host.t.terminal->script(); }
  // Runs `body` until the keys run out; the screen then.
  template <class Body>
  std::string until_keys_end(Body body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return "(the screen ended)";
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse catalogs;
};

bool editor_shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST(FormulaEditor, TheFormAndItsFormulasRunTogether) {
  FormulaEditorFixture f;
  FormulaEditorFixture::on_field("J_03");
  // The name, width, decimals, then the condition field J_01: the first
  // formula's "~" condition follows at once; Tab saves and goes down.
  f.keys().key("Enter").key("Enter").key("Enter").keys("J_01").key("Enter").key("Tab");
  const std::string browse = f.until_keys_end([] { field_screen(FieldOperation::Edit); });
  EXPECT_TRUE(editor_shows(browse, "MODIFICARE CIMP / Notite")) << browse;
  EXPECT_TRUE(editor_shows(browse, "Formula calcul")) << browse;
  EXPECT_TRUE(editor_shows(browse, "~~~ ")) << browse;
  EXPECT_EQ(FormulaEditorFixture::formulas("J_03"), "~~~=1/1;");
  FormulaEditorFixture::on_field("J_03");
  WorkArea& cmps = FormulaEditorFixture::area("cmps");
  EXPECT_EQ(xb::trim(cmps.raw(cmps.field_index("COND"))), "J_01");  // saved by the Tab

  // Tab down, Tab back up, Ctrl W on the form ends the screen; cleared, the
  // condition gives "~" over the whole TIPF again.
  FormulaEditorFixture::on_field("J_03");
  f.keys().key("Enter").key("Enter").key("Enter").key("Ctrl+Y").key("Enter").key("Tab").key("Tab").key("Ctrl+W");
  EXPECT_EQ(f.until_keys_end([] { field_screen(FieldOperation::Edit); }), "(the screen ended)");
  EXPECT_EQ(FormulaEditorFixture::formulas("J_03"), std::string(kAnyCondition) + "=1/2;");

  // While the browse's first formula is for a value ("SAR"), the condition
  // field is passed over: Ctrl Y lands on the next field and clears nothing.
  FormulaEditorFixture::on_field("J_02");
  f.keys().key("Enter").key("Enter").key("Enter").key("Ctrl+Y").key("Ctrl+W");
  EXPECT_EQ(f.until_keys_end([] { field_screen(FieldOperation::Edit); }), "(the screen ended)");
  FormulaEditorFixture::on_field("J_02");
  EXPECT_EQ(xb::trim(cmps.raw(cmps.field_index("COND"))), "J_01");
  EXPECT_EQ(FormulaEditorFixture::formulas("J_02"), "SAR=J_03*50/0;" + std::string(kAnyCondition) + "=0/0;");

  // A delete shows the formulas under the form; a field with formulas stays.
  FormulaEditorFixture::on_field("J_02");
  const std::string kept = f.until_keys_end([] { field_delete(); });
  EXPECT_TRUE(editor_shows(kept, "STERGERE CIMP / Notite")) << kept;
  EXPECT_TRUE(editor_shows(kept, "SAR             J_03*50")) << kept;
  EXPECT_TRUE(editor_shows(kept, "Cimp cu formule de calcul si/sau export. STERGERE ABANDONATA !")) << kept;

  // A view: the browse has the focus, the form is only shown.
  FormulaEditorFixture::on_field("J_02");
  const std::string view = f.until_keys_end([] { field_screen(FieldOperation::View); });
  EXPECT_TRUE(editor_shows(view, "VIZUALIZARE CIMP / Notite")) << view;
  EXPECT_TRUE(editor_shows(view, "SAR ")) << view;
  EXPECT_TRUE(editor_shows(view, "J_03*50")) << view;
}

TEST(FormulaEditor, FormulasAreAddedFromTheBrowse) {
  FormulaEditorFixture f;
  file_entry(1).set_descriptors(Value(xb::make_array()));
  FormulaEditorFixture::on_field("J_04");
  // Down to the (empty) browse; Alt A: the condition stays "~", the formula
  // is asked for; then a second one for any value is refused.
  f.keys().key("Tab").key("Alt+A").keys("J_04*2").key("Enter").key("Alt+A").keys("1").key("Enter");
  const std::string refused = f.until_keys_end([] { field_screen(FieldOperation::Edit); });
  EXPECT_TRUE(editor_shows(refused, "Formula existenta. ADAUGARE ABANDONATA !")) << refused;
  EXPECT_EQ(FormulaEditorFixture::formulas("J_04"), std::string(kAnyCondition) + "=J_04*2/0;");
  EXPECT_TRUE(file_entry(1).descriptors().is_nil());  // loaded again on the next use

  // A field added: its browse shows nothing until the first save (Tab),
  // then the new field's formulas, to which one is added.
  FormulaEditorFixture::on_field("J_04");
  f.keys().keys("J_05").key("Enter").keys("Nou").key("Enter").key("Enter").key("Tab").key("Alt+A").keys("7");
  f.keys().key("Enter").key("Tab").key("Ctrl+W");
  EXPECT_EQ(f.until_keys_end([] { field_screen(FieldOperation::Add); }), "(the screen ended)");
  EXPECT_EQ(FormulaEditorFixture::formulas("J_05"), std::string(kAnyCondition) + "=7/0;");

  // A formula that does not compile keeps its form.
  FormulaEditorFixture::on_field("J_04");
  f.keys().key("Tab").key("Alt+C").key("Ctrl+Y").keys("J_04*(").key("Enter");
  const std::string wrong = f.until_keys_end([] { field_screen(FieldOperation::Edit); });
  EXPECT_TRUE(editor_shows(wrong, "Formula eronata !")) << wrong;
  EXPECT_TRUE(editor_shows(wrong, "ADAUGARE FORMULA")) << wrong;
}

// The export context the field editor gives, for OP_CMPF alone.
struct ExportContext {
  ExportContext() {
    frame.declare("CMPS_COMP", Value("J_02  "));
    frame.declare("X_FISEXP", Value("E1"));
    frame.declare("CMPS_E1COND", Value("      "));
    frame.declare("X_OPER", Value("E"));
  }
  xb::PrivateFrame frame;
};

TEST(FormulaEditor, ExportFormulasWithTheirTitles) {
  FormulaEditorFixture f;
  ExportContext context;
  const ExportTitles titles = CMPE_GETTITLE("E1", true);
  EXPECT_EQ(titles[0], "Suma N, 12,2");
  EXPECT_EQ(titles[1], "Suma N, 12,2");
  EXPECT_EQ(titles[2], "Cod C,  5 ");
  EXPECT_EQ(titles[3], "");
  EXPECT_EQ(CMPE_GETTITLE("E1", false)[0], "Suma");

  // Operands that would split on reading back are refused.
  f.keys().keys("{1}{2}").key("Enter");
  const std::string refused = f.until_keys_end([] { OP_CMPF(Value("A"), Value("r")); });
  EXPECT_TRUE(editor_shows(refused, "ADAUGARE FORMULA EXPORT")) << refused;
  EXPECT_TRUE(editor_shows(refused, " 1. Suma N, 12,2")) << refused;
  EXPECT_TRUE(editor_shows(refused, " 3. Cod C,  5 ")) << refused;
  EXPECT_TRUE(editor_shows(refused, "Eroare de sintaxa !")) << refused;
  EXPECT_EQ(FormulaEditorFixture::formulas("J_02"), "SAR=J_03*50/0;" + std::string(kAnyCondition) + "=0/0;");

  f.keys().keys("J_02").key("Enter").key("Enter").keys("J_03").key("Ctrl+W");
  EXPECT_EQ(f.until_keys_end([] { OP_CMPF(Value("A"), Value("r")); }), "(the screen ended)");
  WorkArea& cmpf = FormulaEditorFixture::area("cmpf");
  ASSERT_TRUE(cmpf.seek(Value("J_02  E1")));
  EXPECT_EQ(xb::trim(cmpf.raw(cmpf.field_index("FCALC"))), "{J_02}{}{J_03}");
  std::string lines;
  EXPECT_EQ(xb::trim(CMPF_EPRINT(titles, lines)), kAnyCondition);
  EXPECT_EQ(lines.substr(0, 21 + 36), xb::padded("Suma N, 12,2", 21) + xb::padded("J_02", 36));

  // A stored text another tool wrote wrong shows its error on its row; the
  // browse goes on.
  cmpf.append();
  cmpf.put(cmpf.field_index("COMP"), Value("J_02"));
  cmpf.put(cmpf.field_index("FEXP"), Value("E1"));
  cmpf.put(cmpf.field_index("TIPF"), Value("ABC"));
  cmpf.put(cmpf.field_index("FCALC"), Value("a}"));
  cmpf.commit();
  const std::string browse = f.until_keys_end([] { ui::H_POPUPWINDOW(CMPE_WFILE()); });
  // Edited, its operands start empty after the message.
  ASSERT_TRUE(cmpf.seek(Value("J_02  E1ABC")));
  const std::string edited = f.until_keys_end([] { CMPF_EDIT(); });
  EXPECT_TRUE(editor_shows(edited, "de structura in formula de export !")) << edited;
  EXPECT_TRUE(editor_shows(browse, "ABC                de structura in for")) << browse;  // cut to its column
  EXPECT_TRUE(editor_shows(browse, "J_02")) << browse;
  EXPECT_TRUE(editor_shows(browse, "Suma")) << browse;
  EXPECT_TRUE(editor_shows(browse, "Cod")) << browse;
}

TEST(FormulaEditor, AnExportTextTooLongForFcalcIsNotStored) {
  FormulaEditorFixture f(10);
  ExportContext context;
  const std::uint32_t rows = FormulaEditorFixture::area("cmpf").lastrec();
  f.keys().keys("J_02+J_03").key("Ctrl+W");
  const std::string screen = f.until_keys_end([] { OP_CMPF(Value("A"), Value("r")); });
  EXPECT_TRUE(editor_shows(screen, "Eroare formule de export: depasire spatiu disponibil !")) << screen;
  EXPECT_EQ(FormulaEditorFixture::area("cmpf").lastrec(), rows);  // nothing appended
}

TEST(FormulaEditor, ListingTextsOfAField) {
  FormulaEditorFixture f;
  const std::string full = CMPF_PRINT("J_02");
  ASSERT_EQ(full.size(), 61u * 4);
  EXPECT_EQ(full.substr(0, 61), xb::padded("     CAL: SAR =", 61));
  EXPECT_EQ(full.substr(61, 17), std::string(10, ' ') + "J_03*50");
  EXPECT_EQ(full.substr(122, 61), xb::padded("     CAL: " + kAnyCondition + " =", 61));
  const std::string list = CMPF_FPRINT("J_02");
  ASSERT_EQ(list.size(), 106u * 2);
  EXPECT_EQ(list.substr(0, 40), xb::padded("SAR", 30) + " = J_03*50");
  EXPECT_EQ(CMPF_FPRINT("J_04"), "");
}

}  // namespace
}  // namespace engine
