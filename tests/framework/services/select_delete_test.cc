// Deleting every record a screen's browse shows: the question, the records
// outside the selection kept, and a browse that shows deleted records.
#include "framework/services/select_delete.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/begin.h"
#include "framework/services/service_fixture.h"
#include "framework/services/startup_fixture.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/records.h"
#include "support/esc_on_write.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/key_script.h"
#include "xbase/term/virtual_clock.h"
#include "xbase/variables.h"

namespace services {
namespace {

using xb::Value;

struct Screen {
  // `fs`, when given, is the runtime's file system from the start.
  explicit Screen(std::unique_ptr<xb::FileSystem> fs = nullptr) {
    if (fs) t.runtime.set_fs(std::move(fs));
    ::unsetenv("H_FIL0");
    t.runtime.set_clock(std::make_unique<xb::VirtualClock>());
    testing::make_data_dir(dir.path);
    H_BEGIN(dir.path);
    const std::string path = dir.file("T.DBF");
    EXPECT_TRUE(xb::table::create_table(path, {{"CODE", 'C', 4, 0}}));
    EXPECT_TRUE(xb::testing::use(path, "T", true, false));
    xb::table::WorkArea& a = xb::table::current_table();
    for (const char* code : {"A1", "B1", "A2", "B2", "A3"}) {
      a.append();
      xb::testing::set_field("CODE", Value(code));
    }
    a.commit();
    a.unlock();
    const Value column = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', NIL, '', 1)");
    browse = ui::browse::H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(),
                                 ui::make_record({column}), Value());
    frame.declare("X_WFILE", browse);
    frame.declare("X_OPER", Value(""));
  }
  void keys(const char* script) { t.terminal->script() = xb::parse_key_script(script); }
  // The codes of the records not deleted, in their order.
  std::string kept() {
    xb::table::WorkArea& a = xb::table::current_table();
    std::string out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      if (!a.deleted()) out += xb::eval_text("TRIM(CODE)").str() + " ";
    }
    return out;
  }
  testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  testing::Application app;
  Value browse;
  xb::PrivateFrame frame{"X_WFILE", "X_OPER"};
};

TEST(SelectDelete, DeletesWhatTheBrowseShowsAfterYes) {
  const struct {
    const char* answer;
    bool deleted_hidden;
    const char* kept;
  } cases[] = {
      {"\"D\"\nEnter", true, "B1 B2 "},
      {"\"N\"\nEnter", true, "A1 B1 A2 B2 A3 "},
      {"Esc", true, "A1 B1 A2 B2 A3 "},
      // Deleted records still shown: the first one deleted ends the loop.
      {"\"D\"\nEnter", false, "B1 A2 B2 A3 "},
  };
  for (const auto& k : cases) {
    Screen s;
    xb::rt().settings.deleted = k.deleted_hidden;
    xb::eval_text("DBSETFILTER({|| CODE = 'A'}, \"CODE = 'A'\")");
    xb::table::current_table().go_top();
    s.keys(k.answer);
    EXPECT_TRUE(X_SELDELETE());
    EXPECT_EQ(xb::rt().vars.get("X_OPER").str(), "D");
    xb::eval_text("DBCLEARFILTER()");
    EXPECT_EQ(s.kept(), k.kept) << k.answer << " " << k.deleted_hidden;
    EXPECT_FALSE(xb::table::current_table().file_locked());
    xb::rt().settings.deleted = false;
  }
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// Esc pressed while the first selected record is deleted: that one stays
// deleted (on disk, as another reader finds it), the others stay, and the
// table's lock is released.
TEST(SelectDelete, EscWhileDeletingKeepsWhatWasDeleted) {
  auto fs = std::make_unique<testing_support::EscOnFirstWrite>("/T.DBF");
  testing_support::EscOnFirstWrite& esc = *fs;
  Screen s(std::move(fs));
  xb::rt().settings.deleted = true;
  xb::eval_text("DBSETFILTER({|| CODE = 'A'}, \"CODE = 'A'\")");
  xb::table::current_table().go_top();
  esc.arm();
  s.keys("\"D\"\nEnter");
  EXPECT_TRUE(X_SELDELETE());
  EXPECT_TRUE(esc.pressed());
  EXPECT_FALSE(xb::table::current_table().file_locked());
  xb::eval_text("DBCLEARFILTER()");
  EXPECT_EQ(s.kept(), "B1 A2 B2 A3 ");
  EXPECT_EQ(xb::testing::run_command("/usr/bin/python3 -c \"import dbfread; print(' '.join(r['CODE'] for r in "
                                     "dbfread.DBF('" + s.dir.file("T.DBF") + "')))\" 2>&1"),
            "B1 A2 B2 A3\n");
  xb::rt().settings.deleted = false;
}

}  // namespace
}  // namespace services
