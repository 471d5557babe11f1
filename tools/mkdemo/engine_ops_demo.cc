/*
 * Extends the notes file of the engine demo with calculated fields, lists, operations and exports.
 * The new field rows go into CMPS first; ops_demo_notes then reads CMPS back to derive the wider
 * structure, rewrites J_.DBF and fills in the hours. After that the export parameters are added to
 * the state row, and the EXPORT directory, the list command and the catalog entry for the exported
 * file are put in place. The tables are shared through the directory, not through memory, so the
 * order of the steps matters.
 */
#include "mkdemo/engine_ops_demo.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/data_structure.h"
#include "framework/services/submemo.h"
#include "mkdemo/demo_commands.h"
#include "mkdemo/demo_dir.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_rewrite.h"

namespace mkdemo {

namespace {

// A field added to the existing notes file, including its condition and list marks. Where cond
// names J_02C, as for J_06, the CMPF rows below supply one formula per value of that field.
struct OpsDemoField {
  const char* id;
  char type;
  int width, decimals;
  const char* label;
  const char* ff;
  const char* fg;
  const char* cond;
  const char* ll;
};

// List marks: position 1 list 01, 2 list 02, 3 list 03 (cards).
const OpsDemoField kOpsFields[] = {
    {"J_", 'C', 1, 0, "Tip rind", "", "", "", ""},
    {"J_05", 'N', 8, 2, "Ore", "XX", "MM", "", "TT2"},
    {"J_06", 'N', 10, 2, "Cost", "XX", "  ", "J_02C", "TT2"},
    {"J_Z1", 'C', 40, 0, "Mesaj", "X ", "  ", "", ""},
};

// The list marks of the fields the engine demo made. The cards (list 03)
// carry the number above, the type beside the hours and the cost: 61 wide,
// two to a row on wide paper.
const std::pair<const char*, const char*> kOpsMarks[] = {
    {"J_02A", "X X"}, {"J_02B", "X"}, {"J_02C", "XX1"}, {"J_A1", "X"}};

// Unlike the similar helper of the engine demo, the extra columns are ready values and not text,
// because NFLUT is stored as a number.
Row ops_demo_tfl(const char* ord, const char* nr, const char* name, std::vector<std::pair<std::string, xb::Value>> more) {
  Row r = {{"FIS", xb::Value("J_")},
           {"ORD", xb::Value(ord)},
           {"NR", xb::Value(nr)},
           {"TIP", xb::Value(engine::tfl_kind_label(ord[0]))},
           {"DENUM", xb::Value(name)},
           {"NB_UPD", xb::Value(0)}};
  for (auto& [field, value] : more) r.push_back({field, std::move(value)});
  return r;
}

// Appends the new field rows, marks the older fields for the lists, then adds formulas, lists and
// operations. CMPS must be complete before ops_demo_notes runs, since the data structure is read
// from it.
void ops_demo_catalogs(const std::string& d) {
  std::vector<Row> cmps;
  for (const OpsDemoField& f : kOpsFields) {
    cmps.push_back({{"COMP", xb::Value(f.id)},      {"DENUM", xb::Value(f.label)},
                    {"TIP", xb::Value(std::string(1, f.type))},
                    {"LGE", xb::Value(f.width)},    {"LGZ", xb::Value(f.decimals)},
                    {"COND", xb::Value(f.cond)},    {"FF", xb::Value(f.ff)},
                    {"TF", xb::Value(f.label)},     {"FG", xb::Value(f.fg)},
                    {"TG", xb::Value(f.label)},     {"LL", xb::Value(f.ll)},
                    {"TL1", xb::Value(f.label)},    {"DESCH", xb::Value(true)},
                    {"NB_UPD", xb::Value(0)}});
  }
  append_rows(d + "CMPS.DBF", cmps, {d + "CMPS1.NTX"});
  {
    // The block limits the life of this open table to the marking pass; ops_demo_notes opens CMPS
    // again under another alias.
    const DemoTable table(d + "CMPS.DBF", "MKOPSC", {d + "CMPS1.NTX"});
    xb::table::WorkArea& a = *table;
    const int comp = a.field_index("COMP"), ll = a.field_index("LL"), tl1 = a.field_index("TL1");
    const int tg = a.field_index("TG");
    for (a.go_top(); !a.eof(); a.skip(1)) {
      for (const auto& [id, marks] : kOpsMarks) {
        // Stored codes may carry padding up to the field width, so they are trimmed before the
        // comparison. Rows with no entry in kOpsMarks keep what they have.
        if (xb::trim(a.raw(comp)) != id) continue;
        a.put(ll, xb::Value(marks));
        // The engine demo wrote no TL1 for its fields, so the list heading is copied from the
        // label already in TG.
        a.put(tl1, xb::Value(xb::trim(a.raw(tg))));
      }
    }
    a.commit();
  }
  // Thirty tildes mark the formula for the remaining types. For J_06 a SAR note costs J_05*50, so
  // 3 hours give 150, and another type gives 0. The tilde sorts after letters and digits in ASCII,
  // which places this row behind the one for SAR.
  const std::string any(30, '~');
  append_rows(d + "CMPF.DBF",
              {{{"COMP", xb::Value("J_06")}, {"FEXP", xb::Value("  ")}, {"TIPF", xb::Value("SAR")},
                {"FCALC", xb::Value("J_05*50")}, {"NB_UPD", xb::Value(0)}},
               {{"COMP", xb::Value("J_06")}, {"FEXP", xb::Value("  ")}, {"TIPF", xb::Value(any)},
                {"FCALC", xb::Value("0")}, {"NB_UPD", xb::Value(0)}},
               {{"COMP", xb::Value("J_Z1")}, {"FEXP", xb::Value("  ")}, {"TIPF", xb::Value(any)},
                {"FCALC", xb::Value("IIF(J_02C=\"SAR\" .AND. J_05=0, \"** Sarcina fara ore\", \"\")")},
                {"NB_UPD", xb::Value(0)}}},
              {d + "CMPF1.NTX"});

  // Builds an export operation from its number and format. For "04" and "DEL" the name is "Export
  // DEL" and the stored call is OPEXPORT(, , 'DEL', , '01'), where '01' is the list number.
  const auto exporting = [](const char* nr, const char* format) {
    return ops_demo_tfl("1", nr, (std::string("Export ") + format).c_str(),
                        {{"OPER1", xb::Value(std::string("OPEXPORT(, , '") + format + "', , '01')")},
                         {"TIPF", xb::Value("-R")},
                         {"EXPL1", xb::Value(std::string("Scrie notitele in EXPORT/NOTITE (") + format + ").")}});
  };
  // Order "5" holds the lists and "1" the operations; the operations continue from 02 because the
  // engine demo already stored number 01.
  append_rows(d + "TFL.DBF",
              {ops_demo_tfl("5", "01", "Lista notite", {{"TIPL", xb::Value("L")}, {"GR1", xb::Value("J_02C")}}),
               ops_demo_tfl("5", "02", "Sumar pe tipuri", {{"TIPL", xb::Value("C")}, {"GR1", xb::Value("J_02C")}}),
               ops_demo_tfl("5", "03", "Fise notite", {{"TIPL", xb::Value("E")}, {"NFLUT", xb::Value(2)}}),
               ops_demo_tfl("5", "04", "Comanda J_L04", {{"TIPL", xb::Value("P")}}),
               ops_demo_tfl("1", "02", "Recalculare",
                            {{"OPER2", xb::Value("ART_RECALCUL()")},
                             {"EXPL1", xb::Value("Recalculeaza costul fiecarei note.")}}),
               ops_demo_tfl("1", "03", "Totaluri pe tip",
                            {{"OPER1", xb::Value("FIS_TOTAL('01')")},
                             {"EXPL1", xb::Value("Un rind de total pentru fiecare tip de nota.")}}),
               exporting("04", "DEL"), exporting("05", "TXT"), exporting("06", "DBF"), exporting("07", "XLSXML"),
               exporting("08", "XLS"),
               ops_demo_tfl("1", "09", "Recalculare nota", {{"OPER2", xb::Value("ART_RECALCUL()")}, {"TIPF", xb::Value("A")}})},
              {d + "TFL1.NTX"});
}

// The notes' table gets the new columns; the SAR notes get hours (the last
// one none, so a recalculation reports it).
void ops_demo_notes(const std::string& d) {
  std::vector<engine::FieldShape> shapes;
  {
    const DemoTable cmps(d + "CMPS.DBF", "MKOPSS", {d + "CMPS1.NTX"});
    xb::table::WorkArea& a = *cmps;
    for (a.go_top(); !a.eof(); a.skip(1)) {
      const std::string comp = std::string(a.raw(a.field_index("COMP")));
      // CMPS is a shared catalog by layout, so the rows are filtered by the J_ prefix. The row
      // whose whole code is J_ passes too and becomes a column.
      if (comp.compare(0, 2, "J_") != 0) continue;
      const std::string type = std::string(a.raw(a.field_index("TIP")));
      // An empty type falls back to C, since type[0] would give no usable type letter.
      shapes.push_back({comp, type.empty() ? 'C' : type[0], static_cast<int>(a.get(a.field_index("LGE")).num()),
                        static_cast<int>(a.get(a.field_index("LGZ")).num())});
    }
  }
  // The same three files, in the same order, that add_engine_demo created; their positions are
  // used again when the plan is made.
  std::vector<std::string> indexes;
  for (int i = 1; i <= 3; ++i) indexes.push_back(d + "J_" + std::to_string(i) + ".NTX");
  const DemoTable notes(d + "J_.DBF", "MKOPSJ", indexes);
  xb::table::WorkArea& a = *notes;
  xb::table::RewritePlan plan;
  plan.structure = engine::data_file_structure(shapes);
  // Keys are asked of the open table instead of being repeated here, so each index is rebuilt with
  // the expression it had. Orders count from 1 and the vector from 0, hence i - 1.
  for (int i = 1; i <= a.order_count(); ++i) plan.indexes.push_back({indexes[static_cast<std::size_t>(i - 1)], a.order_key(i), "", false});
  const xb::table::RewriteOutcome done = xb::table::rewrite_table(a, plan);
  if (!done.done) throw std::runtime_error("cannot rewrite " + d + "J_.DBF: " + done.problem);
  // Hours for the SAR notes in turn. The demo has three of them, notes 2, 5 and 8, which get 3,
  // 1.5 and 0.
  const double hours[] = {3, 1.5, 0};
  int sar = 0;
  xb::table::WorkArea& b = *notes;
  // Looked up after the rewrite: SJ_05 does not exist in the old structure, and column positions
  // may have moved.
  const int kind = b.field_index("SJ_02C"), ore = b.field_index("SJ_05");
  // Order 0 walks the records as they were entered, so the hours fall on the notes in number order
  // and not in the order of an index key.
  b.set_order(0);
  for (b.go_top(); !b.eof(); b.skip(1)) {
    if (xb::trim(b.raw(kind)) != "SAR") {
      b.put(ore, xb::Value(1));
      continue;
    }
    // The position is held at 2, so a fourth SAR note would also get 0 hours and not read past the
    // array.
    b.put(ore, xb::Value(hours[sar < 2 ? sar : 2]));
    ++sar;
  }
  b.commit();
}

// Adds the field separator of the DEL export to the S_PARAM section inside the DESCR memo of the
// first state row. The other sections of the memo have to survive, so the section is taken out,
// extended and put back.
void ops_demo_parameters(const std::string& d) {
  const DemoTable state(d + "STAT.DBF", "MKOPSP");
  xb::table::WorkArea& a = *state;
  a.go_top();
  const int descr = a.field_index("DESCR");
  // Without a row or a DESCR column there is nowhere to store the parameters, so the build stops
  // here with an exception.
  if (a.eof() || descr < 0) throw std::runtime_error("no state row in " + d + "STAT.DBF");
  const std::string memo = a.get(descr).str_or();
  std::string params = services::H_GETSUBMEMO(memo, "S_PARAM");
  params += "[EXPORT_DEL]\r\nSEP_CIMP = '\";\"'\r\n";
  // If the section cannot be put back, value_or stores the memo as it was read.
  a.put(descr, xb::Value(services::H_PUTSUBMEMO(memo, "S_PARAM", params).value_or(memo)));
  a.commit();
}

}  // namespace

void add_engine_ops_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  ops_demo_catalogs(d);
  ops_demo_notes(d);
  ops_demo_parameters(d);
  std::error_code ec;
  // In a full demo add_export_demo has already made EXPORT; create_directories leaves an existing
  // directory alone.
  std::filesystem::create_directories(d + "EXPORT", ec);
  // The code ends in 04 to match list 04, whose TFL row is named after this command.
  append_rows(d + "GCMD.DBF",
              {general_command("J_L04", "Lista 04 a notitelor",
                               "H_MESHLP('Lista ' + NRLIST + ': ' + LTRIM(STR(j_->(LASTREC()))) + ' note', 0)\r\n")},
              {d + "GCMD1.NTX"});
  append_rows(d + "FILES.DBF", {{{"ALIAS", xb::Value("j_x")},
                                 {"NAME", xb::Value("NOTITE")},
                                 {"PATH", xb::Value("EXPORT")},
                                 {"USER", xb::Value("Export notite")},
                                 {"USER_SG", xb::Value("Export notite")}}});
}

}  // namespace mkdemo
