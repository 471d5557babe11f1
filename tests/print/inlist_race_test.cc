// Two workstations recording a list of the same new code in the list
// catalog at once, station B running whole at one moment of station A's
// recording:
// - after A appended its row, before A looked again: A finds B's row and
//   deletes the row it appended;
// - after A looked and found nothing, before A wrote: both write a row; A,
//   looking last, keeps its own (the lower record) and deletes B's.
// Either way the catalog holds one live row of the code and no empty one,
// and the next recording rewrites that row.
#include <fcntl.h>

#include <functional>
#include <memory>

#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "print/inlist.h"
#include "print_fixture.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf_format.h"
#include "xbase/filesystem.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

enum class Moment { AfterTheAppend, BeforeTheWrite };

// A file system that runs `between` once at a moment of the first append
// to the list catalog: right after the append let go of the table's header
// (the appended row exists, blank and locked), or at the first record write
// after that (before its guard is taken).
class Interleaving final : public xb::PosixFileSystem {
 public:
  Interleaving(Moment moment, std::function<void()> between) : moment_(moment), between_(std::move(between)) {}
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (path.size() >= 7 && path.compare(path.size() - 7, 7, "LST.DBF") == 0) lst_ = fd;
    return fd;
  }
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    // The guard of a record write, before it is taken.
    if (fd == lst_ && appended_ && moment_ == Moment::BeforeTheWrite && cmd == F_OFD_SETLKW && type == F_WRLCK) run();
    const int r = PosixFileSystem::lock(fd, cmd, type, start, len);
    if (fd == lst_ && type == F_UNLCK && start == xb::dbf::kLockBase && len == 1 && !appended_) {
      appended_ = true;
      if (moment_ == Moment::AfterTheAppend) run();
    }
    return r;
  }

 private:
  void run() {
    if (!between_) return;
    auto between = std::move(between_);
    between_ = nullptr;
    between();
  }
  Moment moment_;
  std::function<void()> between_;
  int lst_ = -1;
  bool appended_ = false;
};

PrintObject catalogued(const std::string& name, int pages) {
  NewPrint p;
  p.destination = Value("D");
  p.code = Value("RACE");
  p.name = Value(name);
  p.page_length = Value(66);
  PrintObject o = H_NEWPRINT(p);
  o.set_width(40);
  o.set_page(pages);
  return o;
}

struct CatalogRows {
  int live = 0, blank = 0, all = 0;
  std::string name;
  int pages = 0, counter = 0;
};

// Every row of the list catalog, in record order.
CatalogRows catalog_rows() {
  CatalogRows c;
  services::TableUse use;
  if (!use.open(Value("lst"), "SR")) return c;
  xb::table::work_areas().select(services::slot_of("lst"));
  xb::table::WorkArea& a = xb::table::current_table();
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    ++c.all;
    if (a.deleted()) continue;
    const std::string code = services::rtrim(a.get(a.field_index("LISTCODE")).str());
    if (code.empty()) {
      ++c.blank;
    } else if (code == "RACE") {
      ++c.live;
      c.name = services::rtrim(a.get(a.field_index("LISTNAME")).str());
      c.pages = static_cast<int>(a.get(a.field_index("PG_NB")).num());
      c.counter = static_cast<int>(a.get(a.field_index("NB_UPD")).num());
    }
  }
  return c;
}

TEST(InlistRace, TwoStationsRecordingANewCodeAtOnceLeaveOneRow) {
  struct Case {
    Moment moment;
    const char* kept;  // the name of the row that stays
    int pages;
  };
  for (const Case& c : {Case{Moment::AfterTheAppend, "Lista statiei B", 2},
                        Case{Moment::BeforeTheWrite, "Lista statiei A", 3}}) {
    SCOPED_TRACE(c.kept);
    PrintDir d;
    xb::testing::TestRuntime& a = d.t;
    services::testing::ServiceRuntime b;
    services::load_catalog(d.data, "B");
    xb::PrivateFrame b_frame;
    b_frame.declare("H_APPLCODE", Value("B"));

    xb::RuntimeScope as_a(a.runtime);
    a.runtime.set_fs(std::make_unique<Interleaving>(c.moment, [&] {
      xb::RuntimeScope as_b(b.runtime);
      INLIST(catalogued("Lista statiei B", 2));
    }));
    INLIST(catalogued("Lista statiei A", 3));
    CatalogRows rows = catalog_rows();
    EXPECT_EQ(rows.all, 2);  // A's row and B's
    EXPECT_EQ(rows.live, 1);
    EXPECT_EQ(rows.blank, 0);
    EXPECT_EQ(rows.name, c.kept);
    EXPECT_EQ(rows.pages, c.pages);
    EXPECT_EQ(rows.counter, 0);

    // No race now: B finds the row, rewrites it and raises its counter.
    {
      xb::RuntimeScope as_b(b.runtime);
      INLIST(catalogued("Lista statiei B", 4));
    }
    rows = catalog_rows();
    EXPECT_EQ(rows.all, 2);
    EXPECT_EQ(rows.live, 1);
    EXPECT_EQ(rows.name, "Lista statiei B");
    EXPECT_EQ(rows.pages, 4);
    EXPECT_EQ(rows.counter, 1);
  }
}

}  // namespace
}  // namespace print
