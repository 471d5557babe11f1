// The list driver through the print dialog, headless with scripted keys:
// the browse's records under the selection title, the caller's area put
// back on every way out, the screen destination written plain.
#include "print/list_driver.h"

#include <gtest/gtest.h>

#include "framework/services/table_access.h"
#include "list_fixture.h"
#include "print/inlist.h"
#include "print/print_dialog.h"
#include "print/job.h"
#include "print/job_state.h"
#include "xbase/io/printer.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace print {
namespace {

using testing::ListDir;
using xb::Value;

// A body that prints the code of every record of the area.
Value codes_body() {
  return Value(xb::make_block([](std::span<const Value> a) {
    PrintObject o = *PrintObject::of(a[0]);
    xb::table::WorkArea& t = xb::table::current_table();
    H_NEWPG(o, Value(), true, Value(false));
    for (t.go_top(); !t.eof(); t.skip(1)) {
      xb::io::printer().pos(xb::io::printer().prow() + 1, 0);
      H_PDEVOUT(Value("cod " + xb::trim(t.get(t.field_index("COD")).str())));
    }
    return Value(true);
  }));
}

PrintObject list_object(const std::string& destination) {
  NewPrint p;
  p.destination = Value(destination);
  p.page_length = Value(0);
  PrintObject o = H_NEWPRINT(p);
  o.set_width(40);
  return o;
}

struct Caller {
  std::string filter_text;
  xb::BlockPtr filter;
  std::uint32_t recno = 0;
  int order = 0;
};

class ListDriver : public ::testing::Test {
 protected:
  void open_art_area() {
    services::TableUse* u = new services::TableUse;  // closed by the test's end
    use.reset(u);
    ASSERT_TRUE(u->open(Value("art"), "SW"));
    xb::table::WorkAreas& w = xb::table::work_areas();
    w.select(services::slot_of("art"));
    xb::table::WorkArea& a = *w.current();
    const std::string old = "COD = 'A' .OR. COD = 'C'";
    a.set_filter(xb::compile(old), old);
    a.go_to(4);
    before = {a.filter_text(), a.filter_block(), a.recno(), a.order()};
  }
  void expect_area_as_before() {
    xb::table::WorkArea& a = xb::table::current_table();
    EXPECT_EQ(a.alias(), "ART");
    EXPECT_EQ(a.filter_text(), before.filter_text);
    EXPECT_EQ(a.filter_block(), before.filter);
    EXPECT_EQ(a.recno(), before.recno);
    EXPECT_EQ(a.order(), before.order);
  }
  ListDir dir;
  std::unique_ptr<services::TableUse> use;
  Caller before;
};

bool catalogued(const std::string& code) {
  services::TableUse use;
  if (!use.open(Value("lst"), "SR")) return false;
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  w.select(services::slot_of("lst"));
  std::string found;
  int counter = 0;
  const bool ok = VF_LST3(code, found, counter);
  w.select(was);
  use.close();
  return ok;
}

TEST_F(ListDriver, DiskListHoldsOnlyTheBrowseRecordsUnderTheSelection) {
  open_art_area();
  const Value browse = ListDir::browse("A");
  PrintObject o = list_object("D");
  dir.d.t.terminal->script().key("Enter");  // the dialog starts on the destination: accept
  EXPECT_TRUE(X_LIST(o.value(), Value(), codes_body(), browse));
  const std::string list = dir.d.contents(dir.d.lists + "ART_S.LST");
  EXPECT_NE(list.find("Selectie: Cod=A"), std::string::npos) << list;
  EXPECT_NE(list.find("Lista de articole"), std::string::npos) << list;
  EXPECT_NE(list.find("cod A1"), std::string::npos) << list;
  EXPECT_NE(list.find("cod A2"), std::string::npos) << list;
  for (const char* outside : {"cod B1", "cod C1", "cod C2", "cod A3"})
    EXPECT_EQ(list.find(outside), std::string::npos) << outside << "\n" << list;
  EXPECT_TRUE(catalogued("ART_S"));
  EXPECT_EQ(xb::trim(o.name()), "Sel. articole");
  expect_area_as_before();
}

TEST_F(ListDriver, EscWritesNothingAndPutsTheAreaBack) {
  open_art_area();
  PrintObject o = list_object("D");
  dir.d.t.terminal->script().key("Esc");
  EXPECT_FALSE(X_LIST(o.value(), Value(), codes_body(), ListDir::browse("A")));
  EXPECT_FALSE(std::filesystem::exists(dir.d.lists + "ART_S.LST"));
  expect_area_as_before();
}

TEST_F(ListDriver, ScreenListIsPlain) {
  open_art_area();
  PrintObject o = list_object("D");
  o.set_printer_type("MATRICE");  // a type with escape sequences
  dir.d.t.terminal->script().key("Ctrl+Y").keys("ECRAN").key("Enter").wait(0.3).key("Esc");
  EXPECT_TRUE(X_LIST(o.value(), Value(), codes_body(), Value()));
  const std::string list = dir.d.contents(dir.d.lists + "ECRAN07.LST");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.find('\x1B'), std::string::npos) << list;
  EXPECT_NE(list.find("\r\ncod A1"), std::string::npos) << list;  // no margin
  EXPECT_EQ(o.left_odd() + o.right_odd() + o.left_even() + o.right_even(), 0);
}

TEST_F(ListDriver, AMalformedSequenceWarnsOnceAndPrintsNothingOfIt) {
  open_art_area();
  PrintObject o = list_object("D");
  o.set_printer_type("GRESIT");  // its 10 cpi sequence "1B,4G" is no escape text
  // Accept; "Secventa eronata: S10CPI (GRESIT) !" waits for a key, once.
  dir.d.t.terminal->script().key("Enter").key("Enter");
  EXPECT_TRUE(X_LIST(o.value(), Value(), codes_body(), Value()));
  EXPECT_TRUE(dir.d.t.terminal->script().steps().empty());  // the warning waited for its key
  EXPECT_EQ(o.char_density_sequence(), "");
  EXPECT_EQ(o.toggle(0).on_sequence, "\x1B" "E");  // lower-case digits are accepted
  const std::string list = dir.d.contents(dir.d.lists + "ART.LST");
  EXPECT_NE(list.find("cod A1"), std::string::npos);
  EXPECT_EQ(list.find("4G"), std::string::npos);
}

// X_LIST narrows the area to the browse and puts the filter back; X_HFLIST
// lists through the area's own filter and leaves whatever filter the body
// set. Both put the record back.
TEST_F(ListDriver, TheHfDriverNeitherNarrowsNorRestoresTheFilter) {
  struct Case {
    bool hf;
    std::vector<const char*> listed, left_out;
  };
  for (const Case& c : {Case{false, {"cod A1", "cod A2"}, {"cod B1", "cod C1", "cod C2"}},
                        Case{true, {"cod A1", "cod A2", "cod C1", "cod C2"}, {"cod B1"}}}) {
    SCOPED_TRACE(c.hf ? "X_HFLIST" : "X_LIST");
    open_art_area();
    PrintObject o = list_object("D");
    const Value body(xb::make_block([](std::span<const Value> a) {
      xb::eval(codes_body(), {a[0]});
      const std::string mine = "COD = 'B'";
      xb::table::current_table().set_filter(xb::compile(mine), mine);
      return Value(true);
    }));
    dir.d.t.terminal->script().key("Enter");
    EXPECT_TRUE((c.hf ? X_HFLIST : X_LIST)(o.value(), Value(), body, ListDir::browse("A")));
    const std::string list = dir.d.contents(dir.d.lists + "ART_S.LST");
    for (const char* in : c.listed) EXPECT_NE(list.find(in), std::string::npos) << in << "\n" << list;
    for (const char* out : c.left_out) EXPECT_EQ(list.find(out), std::string::npos) << out << "\n" << list;
    xb::table::WorkArea& a = xb::table::current_table();
    EXPECT_EQ(a.recno(), before.recno);
    EXPECT_EQ(a.filter_text(), c.hf ? "COD = 'B'" : before.filter_text);
    use.reset();
  }
}

// A disk list is catalogued when it is whole: not while it is written, and
// not at all when the job is abandoned (a printer error answered Abandon),
// which leaves no file under its name either.
TEST_F(ListDriver, ADiskListIsCataloguedOnlyWhenWhole) {
  for (bool abandoned : {true, false}) {  // the abandoned one first: nothing listed yet
    SCOPED_TRACE(abandoned);
    open_art_area();
    PrintObject o = list_object("D");
    bool listed_meanwhile = true;
    const Value body(xb::make_block([&](std::span<const Value> a) {
      xb::eval(codes_body(), {a[0]});
      xb::io::printer().flush();
      listed_meanwhile = catalogued("ART_S");
      if (abandoned) {
        detail::job_state().status = 10;
        throw xb::Break{};
      }
      return Value(true);
    }));
    dir.d.t.terminal->script().key("Enter");
    EXPECT_TRUE(X_LIST(o.value(), Value(), body, ListDir::browse("A")));
    EXPECT_FALSE(listed_meanwhile);
    EXPECT_EQ(catalogued("ART_S"), !abandoned);
    EXPECT_EQ(std::filesystem::exists(dir.d.lists + "ART_S.LST"), !abandoned);
    use.reset();
  }
}

// The dialog's density line shows the characters per inch the job will go
// out at: the densest needed for the page width on the paper, not the
// object's earlier value.
TEST_F(ListDriver, TheDialogShowsTheDensityTheJobWillUse) {
  struct Case {
    int width;
    const char* density;
  };
  // Continuous paper 136 characters wide at 10 cpi, 226 at 17.
  for (const Case& c : {Case{40, "6lpi x 10cpi"}, Case{200, "6lpi x 17cpi"}}) {
    SCOPED_TRACE(c.width);
    PrintObject o = list_object("D");
    o.set_width(c.width);
    o.set_printer_type("MATRICE");
    o.set_paper_type("CONT");
    try {
      X_LIST(o.value(), Value(), codes_body(), Value());
      ADD_FAILURE() << "the dialog did not wait";
    } catch (const xb::ScriptExhausted& e) {
      EXPECT_NE(e.dump.find(c.density), std::string::npos) << e.dump;
    }
  }
}

// Without a queue named like "PDF" the destination list's "PDF" entry
// warns and leaves the field as it was (a fourth entry exists only for a
// type of the "WI" systems, so the third "Down" reaches it).
TEST_F(ListDriver, ThePdfDestinationWithoutAPdfQueueWarns) {
  PrintObject o = list_object("P");
  o.set_printer_type("TEXT");
  dir.d.t.terminal->script().key("F1").key("Down").key("Down").key("Down").key("Enter").key("Enter").key("Esc");
  EXPECT_FALSE(X_LIST(o.value(), Value(), codes_body(), Value()));
  EXPECT_TRUE(dir.d.t.terminal->script().steps().empty());  // the warning waited for its key
  EXPECT_EQ(xb::trim(dialog_state().destination), "IMPRIMANTA");
  EXPECT_EQ(xb::trim(dialog_state().printer_name), "");
}

// X_SELLIST builds the object from columns and groups, takes the browse of
// the caller's X_WFILE and prints through the report generator. Its object
// has no destination, so the destination list opens on entry: DISC is its
// third entry. (The narrow list cuts the titles to its width.)
TEST_F(ListDriver, SelListPrintsTheCallersBrowseThroughTheReport) {
  open_art_area();
  xb::PrivateFrame frame;
  frame.declare("X_WFILE", ListDir::browse("A"));
  const Value columns = xb::eval_text("{H_NEWPCOLUMN('Cod  ', {|| COD}), H_NEWPCOLUMN('Denumire', {|| DEN})}");
  const Value groups = xb::eval_text("{H_NEWGROUP(, , {|| .T.}, .F., , 0)}");
  dir.d.t.terminal->script().key("Down").key("Down").key("Enter");
  EXPECT_TRUE(X_SELLIST(columns, groups, Value(), Value(3), Value(5)));
  const std::string list = dir.d.contents(dir.d.lists + "ART_S.LST");
  EXPECT_NE(list.find("Selectie: Cod"), std::string::npos) << list;
  EXPECT_NE(list.find("Cod  Denumire\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("A1   Articol A1"), std::string::npos) << list;
  EXPECT_NE(list.find("A2   Articol A2"), std::string::npos) << list;
  for (const char* out : {"B1", "C1", "C2", "A3"}) EXPECT_EQ(list.find(out), std::string::npos) << out << "\n" << list;
  expect_area_as_before();
}

TEST(ListDriverTables, MissingTypesGiveFalseAndNothingIsPrinted) {
  ListDir dir(false);
  PrintObject o = list_object("D");
  dir.d.t.terminal->script().key("Enter").key("Enter").key("Enter");
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  EXPECT_FALSE(X_LIST(o.value(), Value(), codes_body(), Value()));
  EXPECT_EQ(w.current_number(), was);
  EXPECT_FALSE(std::filesystem::exists(dir.d.lists + "ART.LST"));
}

}  // namespace
}  // namespace print
