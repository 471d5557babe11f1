// Two processes on one data directory record the same forty new list
// codes in the list catalog at the same pace: afterwards every code has
// exactly one live row and no row is left empty.
#include <map>
#include <string>

#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "print/inlist.h"
#include "print_fixture.h"
#include "xbase/table/areas.h"

namespace print {
namespace {

using testing::PrintDir;
using xb::Value;

constexpr int kCodes = 40;

// Runs inside one station. The frame and the catalog are set up before the wait for 'g', so the
// two loops start close together and contend for the same codes. Any other byte ends the station
// with nothing recorded and no 'd' sent.
void record_codes(const std::string& data, const std::string& station, const xb::testing::Station::Channel& ch) {
  xb::PrivateFrame frame;
  frame.declare("H_APPLCODE", Value("B"));
  services::load_catalog(data, "B");
  if (ch.hear() != 'g') return;
  for (int i = 0; i < kCodes; ++i) {
    NewPrint p;
    p.destination = Value("D");
    p.code = Value(std::string("R").append(std::to_string(i)));
    p.name = Value(std::string("Lista statiei ").append(station));
    PrintObject o = H_NEWPRINT(p);
    o.set_page(1);
    INLIST(o);
  }
  // Sent after the last INLIST, so the test counts rows only once both loops are through.
  ch.say('d');
}

TEST(InlistStations, TwoProcessesRecordingTheSameNewCodesLeaveOneRowEach) {
  PrintDir d;
  xb::testing::Station a([&](const xb::testing::Station::Channel& ch) { record_codes(d.data, "A", ch); });
  xb::testing::Station b([&](const xb::testing::Station::Channel& ch) { record_codes(d.data, "B", ch); });
  a.say('g');
  b.say('g');
  EXPECT_EQ(a.hear(), 'd');
  EXPECT_EQ(b.hear(), 'd');
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);

  // Order 0 walks the table by record number, not through an index, so duplicate and blank rows
  // are met too. Deleted rows are allowed and not counted.
  services::TableUse use;
  ASSERT_TRUE(use.open(Value("lst"), "SR"));
  xb::table::work_areas().select(services::slot_of("lst"));
  xb::table::WorkArea& lst = xb::table::current_table();
  lst.set_order(0);
  std::map<std::string, int> live;
  int blank = 0;
  for (lst.go_top(); !lst.eof(); lst.skip(1)) {
    if (lst.deleted()) continue;
    const std::string code = services::rtrim(lst.get(lst.field_index("LISTCODE")).str());
    if (code.empty()) ++blank;
    else ++live[code];
  }
  // The size alone would miss a duplicate: with two live rows for R7 it is still 40, but
  // live["R7"] is 2.
  EXPECT_EQ(blank, 0);
  EXPECT_EQ(live.size(), static_cast<std::size_t>(kCodes));
  for (const auto& [code, rows] : live) EXPECT_EQ(rows, 1) << code;
}

}  // namespace
}  // namespace print
