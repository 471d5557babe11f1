/*
 * Creates three reference tables, fills them with sample rows and then registers them in a catalog
 * that must already exist. make_reference_demo walks a list that pairs each table layout with the
 * function that fills it. For each pair it creates the files, and with_demo_table opens them in a
 * work area of their own and passes that area to the fill function. Rows go in by field name
 * through put_reference_row. The work areas are shared by the whole runtime, so the caller's
 * current area is remembered and selected again.
 */
#include "mkdemo/cf_demo.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "reference/cf_layouts.h"
#include "xbase/table/areas.h"

namespace mkdemo {
namespace {

using DemoFields = std::initializer_list<std::pair<const char*, xb::Value>>;

// Opens a table of `dir` in a new area for `write` and closes it again.
template <class Write>
void with_demo_table(const std::string& file, const std::string& index, Write write) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = file;
  spec.alias = "MKREF";
  spec.new_area = true;
  // An empty index name opens the table without an index, as is done for the catalog. Otherwise
  // the index is open while rows are appended, so that it receives their keys.
  if (!index.empty()) spec.indexes = {index};
  if (!w.use(spec)) throw std::runtime_error("cannot open " + file);
  const int area = w.current_number();
  write(*w.current());
  // The commit goes to whichever area is current, so write must leave the area it was given
  // selected.
  w.current()->commit();
  w.close(area);
  w.select(was);
}

// Appends one record and fills only the named fields; the others keep the blank values of a new
// record. A name the table does not have throws, so a layout change shows up here rather than as a
// missing value.
void put_reference_row(xb::table::WorkArea& a, DemoFields fields) {
  a.append();
  for (const auto& [name, value] : fields) {
    const int i = a.field_index(name);
    if (i < 0) throw std::runtime_error(std::string("no field ") + name + " in " + a.path());
    a.put(i, value);
  }
}

void write_demo_dictionary(xb::table::WorkArea& a) {
  const std::pair<const char*, const char*> currencies[] = {
      {"EUR", "Euro"}, {"HUF", "Forint maghiar"}, {"RON", "Leu romanesc"}, {"USD", "Dolar american"},
      {"XAU", "Aur (gram)"}};
  for (const auto& [term, name] : currencies) {
    // LUNG matches the three-letter codes, and REZ comes out true for RON alone.
    put_reference_row(a, {{"RUB", xb::Value("Moneda")},
                          {"TERM", xb::Value(term)},
                          {"LUNG", xb::Value(3)},
                          {"UPPER", xb::Value(true)},
                          {"TIP", xb::Value("B")},
                          {"DEN", xb::Value(name)},
                          {"REZ", xb::Value(std::string_view(term) == "RON")}});
  }
  const std::pair<const char*, const char*> qualities[] = {{"EXPERT", "Expert contabil"},
                                                           {"CONTABIL", "Contabil autorizat"}};
  for (const auto& [term, name] : qualities) {
    put_reference_row(a, {{"RUB", xb::Value("INTOCM-CALIT")},
                          {"TERM", xb::Value(term)},
                          {"LUNG", xb::Value(10)},
                          {"UPPER", xb::Value(true)},
                          {"TIP", xb::Value("B")},
                          {"DEN", xb::Value(name)},
                          {"REZ", xb::Value(false)}});
  }
}

// Code constants carry their value in VALCOD and the numeric one in VALOARE. EXPERT must stay a
// TERM of the INTOCM-CALIT rubric written by write_demo_dictionary.
void write_demo_constants(xb::table::WorkArea& a) {
  struct Constant {
    const char* code;
    const char* name;
    const char* type;
    const char* valcod;
  };
  const Constant constants[] = {
      {"INTOCM-NUME", "Numele celui care intocmeste situatiile", "O", "POPESCU"},
      {"INTOCM-PREN", "Prenumele celui care intocmeste situatiile", "O", "ION"},
      {"INTOCM-NRINR", "Nr. de inregistrare in organismul profesional", "O", "12345"},
      {"INTOCM-CALIT", "Calitatea celui care intocmeste situatiile", "D", "EXPERT"},
  };
  for (const Constant& c : constants) {
    put_reference_row(a, {{"COD", xb::Value(c.code)},
                          {"DENUMIRE", xb::Value(c.name)},
                          {"TIP", xb::Value(c.type)},
                          {"VALCOD", xb::Value(c.valcod)}});
  }
  put_reference_row(a, {{"COD", xb::Value("COTA-TVA")},
                        {"DENUMIRE", xb::Value("Cota standard de TVA")},
                        {"RVAL", xb::Value("procent")},
                        {"TIP", xb::Value("C")},
                        {"VALOARE", xb::Value(19.0)}});
  // No value is stored with the function itself: its bands are the rows write_demo_intervals adds
  // under the same COD.
  put_reference_row(a, {{"COD", xb::Value("IMPOZIT")},
                        {"DENUMIRE", xb::Value("Impozit progresiv (exemplu)")},
                        {"RARG", xb::Value("venitul brut")},
                        {"RVAL", xb::Value("impozitul")},
                        {"TIP", xb::Value("P")}});
}

void write_demo_intervals(xb::table::WorkArea& a) {
  // Each row holds lower limit, upper limit, fixed part and percentage. The fixed part is what the
  // bands below add up to: 10% of 3000 - 1000 gives 200, and 200 plus 16% of 10000 - 3000 gives
  // 1320. Change a limit or a percentage and the later fixed parts must be worked out again.
  const double bands[][4] = {{0, 1000, 0, 0}, {1000, 3000, 0, 10}, {3000, 10000, 200, 16}, {10000, 999999.99, 1320, 40}};
  for (const auto& b : bands) {
    put_reference_row(a, {{"COD", xb::Value("IMPOZIT")},
                          {"ARGI", xb::Value(b[0])},
                          {"ARGS", xb::Value(b[1])},
                          {"CFIX", xb::Value(b[2])},
                          {"CPRO", xb::Value(b[3])}});
  }
}

}  // namespace

void make_reference_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  // Checked before anything is created, so a missing catalog leaves no new tables behind.
  if (xb::table::locate_file(d + "FILES.DBF", ".dbf").empty()) throw std::runtime_error("no catalog in " + d);
  const std::pair<const reference::Table*, void (*)(xb::table::WorkArea&)> tables[] = {
      {&reference::dict_table(), write_demo_dictionary},
      {&reference::cf_table(), write_demo_constants},
      {&reference::funi_table(), write_demo_intervals}};
  for (const auto& [table, write] : tables) {
    if (!statements::create_statement_table(*table, d)) {
      throw std::runtime_error("cannot create " + d + std::string(table->file) + ".DBF");
    }
    with_demo_table(d + std::string(table->file) + ".DBF", d + std::string(table->index) + ".NTX", write);
  }
  // The catalog rows come last, after all three tables exist and are filled, so a failure above
  // adds no entry for them.
  with_demo_table(d + "FILES.DBF", "", [&tables](xb::table::WorkArea& catalog) {
    for (const auto& entry : tables) {
      const reference::Table& t = *entry.first;
      put_reference_row(catalog, {{"ALIAS", xb::Value(t.alias)},
                                  {"NAME", xb::Value(t.file)},
                                  {"PATH", xb::Value("")},
                                  {"USER", xb::Value(t.user_name)},
                                  {"INDF1", xb::Value(t.index)},
                                  {"INDK1", xb::Value(t.key)}});
    }
  });
}

}  // namespace mkdemo
