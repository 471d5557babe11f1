// The ready-made field browse and its line editor: two stations on one
// table (the lock held while an editable browse runs, the counter that makes
// the other station's stale save fail), viewed columns taking no lock, and
// the wrong column shapes.
#include "framework/ui/browse/field_browse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "browse_support.h"
#include "framework/services/update_counter.h"
#include "framework/ui/keys.h"
#include "framework/ui/records.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace ui::browse {
namespace {

using xb::Value;
using xb::table::WorkArea;

// Must equal the code that the script's "F7" delivers, or the check set in during would not run.
constexpr int kF7 = -6;

// Table P (CODE C4, NAME C10, NB_UPD N3, NOTE M) with three records, open
// shared at two stations; A's global key F7 runs a check meanwhile.
struct Stations {
  // Station A exists before the constructor's body, which fills the table and sets the key in its
  // runtime. B is created at the end of that body, so everything done before then belongs to A.
  std::unique_ptr<ui::testing::Console> a = std::make_unique<ui::testing::Console>();
  xb::testing::TempDir dir;
  std::unique_ptr<ui::testing::Console> b;
  std::function<void()> during;

  Stations() {
    const std::string path = dir.file("P.DBF");
    EXPECT_TRUE(xb::table::create_table(
        path, {{"CODE", 'C', 4, 0}, {"NAME", 'C', 10, 0}, {"NB_UPD", 'N', 3, 0}, {"NOTE", 'M', 10, 0}}));
    EXPECT_TRUE(xb::testing::use(path));
    for (const char* code : {"A1", "A2", "A3"}) {
      xb::table::current_table().append();
      xb::testing::set_field("CODE", Value(code));
      xb::testing::set_field("NAME", Value(std::string("nume ") + code));
      xb::testing::set_field("NOTE", Value("first line\r\nsecond line"));
    }
    xb::table::current_table().flush();
    // The opening used for filling is flushed and closed first, so both stations start from the
    // stored records through their own shared opening.
    xb::table::work_areas().close(xb::table::current_table().number());
    open(path);
    // The block looks at during when F7 is pressed, not when the key is made, so a test can set
    // its check after construction; with none set the key does nothing.
    global_keys().arr().items.push_back(Key::make(Value(kF7), "", native([this](std::span<const Value>) {
                                          if (during) during();
                                          return Value();
                                        })).value());
    b = std::make_unique<ui::testing::Console>();
    open(path);
  }
  void open(const std::string& path) {
    testing::load_colours(dir);
    EXPECT_TRUE(xb::testing::use(path, "P", true, false));
    xb::table::current_table().go_top();
  }
  template <class Fn>
  void as_a(Fn&& fn) {
    // Makes A's runtime the current one until fn returns. The scopes nest: F7 in A's browse can
    // enter as_b, and A's browse then goes on in its own runtime.
    xb::RuntimeScope scope(a->t.runtime);
    fn();
  }
  template <class Fn>
  void as_b(Fn&& fn) {
    xb::RuntimeScope scope(b->t.runtime);
    fn();
  }
  // Resolved at each call in the current runtime, so the same expression means A's work area
  // inside as_a and B's inside as_b.
  static WorkArea& table() { return xb::table::current_table(); }
  static std::string field(const char* name) { return xb::eval_text(std::string("TRIM(") + name + ")").str_or(); }
};

Value columns(const char* expression) { return xb::eval_text(expression); }

TEST(FieldBrowse, AnEditedLineHoldsTheLockAndMakesTheOtherStationsStaleSaveFail) {
  Stations s;
  int b_counter = -1;
  s.as_b([&] {
    Stations::table().go_to(2);
    b_counter = services::read_stable([] {});
  });
  // Starts as the opposite of the expected result, so the test fails if F7 never runs the check.
  bool b_could_lock = true;
  std::string edited_row;
  s.during = [&] {
    // The browse starts at row 4 and its second record lies on row 8, which the search for "A2  "
    // confirms.
    edited_row = s.a->row_text(8);
    s.as_b([&] {
      b_could_lock = Stations::table().lock_record(0, true);
      Stations::table().unlock();
    });
  };
  s.as_a([&] {
    // Line 2: edit NAME, accept; the viewed CODE and the memo are skipped.
    s.a->script().key("Down").wait(0.5).key("Enter").key("Ctrl+Y").keys("NOU").key("Ctrl+W").wait(0.5).key("F7").key("Esc");
    // A bare name gives a viewed column, 'E' an editable one and 'M' a memo shown by its first
    // line. NAME is thus the one field the line editor asks for, and Ctrl+W saves it.
    EXPECT_TRUE(H_FBROWSE(Value(""), Value(4), Value(), Value(20), Value(), Value(),
                          columns("{'CODE', {'NAME', 'Nume', 'E'}, {'NOTE', 'Nota', 'M'}}")));
    Stations::table().go_to(2);
    EXPECT_EQ(Stations::field("NAME"), "NOU");
    // The save raised the counter from 0 to 1, which is what makes the value B read earlier stale.
    EXPECT_EQ(Stations::table().get(Stations::table().field_index("NB_UPD")).num(), 1);
    EXPECT_EQ(Stations::field("NOTE"), "first line\r\nsecond line");
    Stations::table().go_to(1);
    EXPECT_EQ(Stations::field("NAME"), "nume A1");
  });
  EXPECT_FALSE(b_could_lock);  // the whole table was locked while A browsed
  EXPECT_NE(edited_row.find("A2  "), std::string::npos) << edited_row;
  EXPECT_NE(edited_row.find("NOU"), std::string::npos) << edited_row;  // repainted after the save
  EXPECT_NE(edited_row.find("first line"), std::string::npos) << edited_row;
  EXPECT_EQ(edited_row.find("second"), std::string::npos) << edited_row;

  s.as_b([&] {
    Stations::table().go_to(2);
    EXPECT_TRUE(Stations::table().lock_record(0, true));  // the lock went with A's browse
    Stations::table().unlock();
    // Queued before the save because the refusal message waits for a key inside the call.
    s.b->script().key("Enter");
    services::SaveSteps steps;
    steps.logged = false;
    // B still holds the counter from before A's save while the record now has 1, so the save
    // returns Changed and "DIN B" does not reach the field.
    EXPECT_EQ(services::save_edit(b_counter, [] { xb::testing::set_field("NAME", Value("DIN B")); }, steps),
              services::SaveResult::Changed);
    EXPECT_NE(s.b->term.dump().find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos);
    Stations::table().go_to(2);
    EXPECT_EQ(Stations::field("NAME"), "NOU");
  });
}

TEST(FieldBrowse, AnUnchangedLineKeepsItsCounterAndViewedColumnsTakeNoLock) {
  Stations s;
  bool b_could_lock = false;
  // The first browse below gets no F7, so the result comes from the second, viewed one alone.
  s.during = [&] {
    s.as_b([&] {
      b_could_lock = Stations::table().lock_record(0, true);
      Stations::table().unlock();
    });
  };
  s.as_a([&] {
    // Enter opens the line and Ctrl+W accepts it untouched; with nothing changed NB_UPD stays 0,
    // so another station's earlier reading remains valid.
    s.a->script().key("Enter").key("Ctrl+W").key("Esc");
    EXPECT_TRUE(H_FBROWSE(Value(""), Value(4), Value(), Value(20), Value(), Value(), columns("{{'NAME', 'Nume', 'E'}}")));
    Stations::table().go_to(1);
    EXPECT_EQ(Stations::table().get(Stations::table().field_index("NB_UPD")).num(), 0);

    // Viewed only: no lock, and Enter edits nothing.
    s.a->script().key("Enter").key("F7").key("Esc");
    EXPECT_TRUE(H_FBROWSE(Value(""), Value(4), Value(), Value(20), Value(), Value(), Value()));
  });
  EXPECT_TRUE(b_could_lock);
}

TEST(FieldBrowse, WrongColumnsAndNoTableAreRefusedWithTheirMessage) {
  Stations s;
  s.as_a([&] {
    // In order: an element that is neither name nor array, an unknown field, a heading that is not
    // text, a fourth element, an unknown mode letter, and a list that is not an array.
    for (const char* shape : {"{1}", "{'NOSUCH'}", "{{'NAME', 5}}", "{{'NAME', 'N', 'E', 'x'}}", "{{'NAME', 'N', 'Z'}}",
                              "'NAME'"}) {
      s.a->script().key("Enter");
      EXPECT_FALSE(H_FBROWSE(Value(""), Value(), Value(), Value(), Value(), Value(), columns(shape))) << shape;
      EXPECT_NE(s.a->term.dump().find("h_FBrose() - eroare de structura in parametrul aColumns !"), std::string::npos)
          << shape;
    }
    // No table was opened in area 9, so the browse is refused before its columns matter.
    xb::table::work_areas().select(9);
    s.a->script().key("Enter");
    EXPECT_FALSE(H_FBROWSE(Value(""), Value(), Value(), Value(), Value(), Value(), Value()));
    EXPECT_NE(s.a->term.dump().find("h_FBrose -Nu este deschis nici un fisier in zona de lucru curenta !"),
              std::string::npos);
  });
}

}  // namespace
}  // namespace ui::browse
