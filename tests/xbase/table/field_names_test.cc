// Finding a field by name: the index answers every name as a scan of the
// field list from the first field does (case, length, blanks and odd bytes,
// the empty name, the first of two fields named alike), for field lists of
// every size, for a damaged header read from a file, and for the new field
// list after a structure change.
#include "xbase/table/field_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/names.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/table/table_rewrite.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::write_bytes;

int scan(const std::vector<dbf::Field>& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (iequals(fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// The names worth asking a field list: each field's own, in other cases,
// a byte longer or shorter, with a blank or a zero byte after, and names
// no field has.
std::vector<std::string> probes_for(const std::vector<dbf::Field>& fields) {
  std::vector<std::string> out = {"",  " ",    std::string(1, '\0'), "A",
                                  "a", "\xE9", "\xC9",                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  for (const dbf::Field& f : fields) {
    const std::string& n = f.name;
    out.insert(out.end(), {n, lower(n), n + " ", " " + n, n + std::string(1, '\0'), n + "X", n + "x"});
    if (!n.empty()) {
      std::string mixed = n;
      for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = lower(std::string(1, mixed[i]))[0];
      out.insert(out.end(), {mixed, n.substr(0, n.size() - 1), n.substr(1)});
    }
  }
  return out;
}

void expect_as_scanned(const std::vector<dbf::Field>& fields, const std::vector<std::string>& probes,
                       const std::function<int(std::string_view)>& find, const std::string& what) {
  for (const std::string& p : probes) {
    EXPECT_EQ(find(p), scan(fields, p)) << what << ": '" << p << "' (" << p.size() << " bytes)";
  }
}

std::vector<dbf::Field> named(std::vector<std::string> names) {
  std::vector<dbf::Field> fields;
  for (std::string& n : names) fields.push_back({std::move(n), 'C', 1, 0});
  return fields;
}

TEST(FieldNames, EveryNameFindsWhatTheScanFinds) {
  std::vector<std::string> many;
  for (int i = 1; i <= 2048; ++i) many.push_back("F" + std::to_string(i));
  std::vector<std::string> every_byte;  // alone, in the first and in the second half of a packed name
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    every_byte.insert(every_byte.end(), {one, "AB" + one + "C", "ABCDEFGHI" + one, "ABCDEFGHIJKLMN" + one});
  }
  const struct {
    const char* what;
    std::vector<dbf::Field> fields;
  } cases[] = {
      {"none", {}},
      {"one", named({"CODE"})},
      {"plain", named({"CODE", "NAME", "AMOUNT", "DUE", "PAID", "NOTE"})},
      {"ten, eleven and nine bytes", named({"ABCDEFGHIJ", "ABCDEFGHIJK", "ABCDEFGHI", "A"})},
      {"blanks and odd bytes",
       named({"A B", " LEAD", "_X1", "1A", "\xC9T", "\xE9t", "\x7F", "A\tB", "[", "`", "{", "@"})},
      {"named alike, first wins", named({"CODE", "QTY", "CODE", "Code", "qty", "QTY "})},
      {"around the packed length",
       named({"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPQ",
              std::string(300, 'Z')})},
      {"an empty name", named({"X", "", "Y", ""})},
      {"many", named(many)},
      {"every byte", named(every_byte)},
  };
  for (const auto& c : cases) {
    const FieldNames names(c.fields);
    expect_as_scanned(c.fields, probes_for(c.fields), [&](std::string_view n) { return names.find(n); }, c.what);
  }
  const FieldNames none;
  EXPECT_EQ(none.find(""), -1);
  EXPECT_EQ(none.find("CODE"), -1);
}

TEST(FieldNames, RandomNamesFromAFewBytesFindWhatTheScanFinds) {
  // Few bytes and short names: many names alike and in other cases, many
  // sharing a hash slot.
  const std::string bytes = std::string("AaBb_ \xC9\xE9", 8) + std::string(1, '\0');
  std::mt19937 random(39);
  auto name = [&] {
    std::string n(random() % 18, ' ');
    for (char& c : n) c = bytes[random() % bytes.size()];
    return n;
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> list;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) list.push_back(name());
    const std::vector<dbf::Field> fields = named(list);
    std::vector<std::string> probes = probes_for(fields);
    for (int i = 0; i < 500; ++i) probes.push_back(name());
    const FieldNames names(fields);
    expect_as_scanned(
        fields, probes, [&](std::string_view n) { return names.find(n); }, "round " + std::to_string(round));
  }
}

// A table whose header a damaged or foreign writer left: two fields named
// alike, a name of 11 bytes with no terminator, a blank and an odd byte
// inside names.
TEST(FieldNames, ADamagedHeaderIsAnsweredAsScannedTheFirstOfTwoNamesWinning) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("D.DBF");
  ASSERT_TRUE(create_table(path, {{"CODE", 'C', 3, 0}, {"QTY", 'N', 3, 0}, {"NAME", 'C', 3, 0}, {"LONG", 'C', 3, 0},
                                  {"BLANK", 'C', 3, 0}, {"ODD", 'C', 3, 0}}));
  ASSERT_TRUE(::xb::testing::use(path, "D"));
  WorkArea& a = current_table();
  a.append();
  for (const char* n : {"CODE", "NAME", "LONG", "BLANK", "ODD"}) a.put(a.field_index(n), Value(std::string(n, 3)));
  work_areas().close_all();

  std::string bytes = read_bytes(path);
  auto rename = [&](int field, std::string name) {
    const std::size_t at = 32 + 32 * static_cast<std::size_t>(field);
    name.resize(11, '\0');
    bytes.replace(at, 11, name);
  };
  rename(2, "CODE");
  rename(3, "ABCDEFGHIJK");
  rename(4, "A B");
  rename(5, "\xC9t");
  write_bytes(path, bytes);

  ASSERT_TRUE(::xb::testing::use(path, "D"));
  WorkArea& d = current_table();
  ASSERT_EQ(d.fields().size(), 6u);
  EXPECT_EQ(d.fields()[3].name, "ABCDEFGHIJK");
  EXPECT_EQ(d.fields()[5].name, "\xC9T");
  std::vector<std::string> probes = probes_for(d.fields());
  probes.insert(probes.end(), {"NAME", "LONG", "BLANK", "ODD", "\xE9T", "ABCDEFGHIJ"});
  expect_as_scanned(d.fields(), probes, [&](std::string_view n) { return d.field_index(n); }, "damaged header");
  EXPECT_EQ(d.field_index("code"), 0);
  EXPECT_EQ(d.field_index("abcdefghijk"), 3);
  EXPECT_EQ(d.field_index("\xE9T"), -1);  // only ASCII letters go without case
  d.go_to(1);
  Value v;
  ASSERT_TRUE(work_areas().get("", "Code", v));
  EXPECT_EQ(v.str(), "COD");  // the first CODE, not the second (which holds "NAM")
  ASSERT_TRUE(work_areas().get("D", "a b", v));
  EXPECT_EQ(v.str(), "BLA");
  EXPECT_FALSE(work_areas().get("", "NAME", v));
  EXPECT_EQ(work_areas().type_of("D", "qty"), 'N');
}

// After a structure change the area answers for its new fields only: names
// gone, names come, names moved.
TEST(FieldNames, TheAreaAnswersForItsNewStructureAfterAChange) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("S.DBF");
  ASSERT_TRUE(create_table(path, {{"CODE", 'C', 4, 0}, {"QTY", 'N', 5, 0}, {"OLD", 'C', 2, 0}}));
  ASSERT_TRUE(::xb::testing::use(path, "S"));
  WorkArea& a = current_table();
  a.append();
  a.put(a.field_index("CODE"), Value("K1"));
  a.put(a.field_index("QTY"), Value(12));
  a.put(a.field_index("OLD"), Value("ZZ"));
  const std::vector<dbf::Field> before = a.fields();

  RewritePlan plan;
  plan.structure = {{"NEW", 'C', 3, 0}, {"QTY", 'N', 5, 0}, {"CODE", 'C', 4, 0}};
  const RewriteOutcome out = rewrite_table(a, plan);
  ASSERT_TRUE(out.done) << out.problem;
  WorkArea& s = *work_areas().find("S");
  std::vector<std::string> probes = probes_for(s.fields());
  const std::vector<std::string> old_probes = probes_for(before);
  probes.insert(probes.end(), old_probes.begin(), old_probes.end());
  expect_as_scanned(s.fields(), probes, [&](std::string_view n) { return s.field_index(n); }, "rewritten");
  EXPECT_EQ(s.field_index("OLD"), -1);
  EXPECT_EQ(s.field_index("code"), 2);
  s.go_to(1);
  Value v;
  ASSERT_TRUE(work_areas().get("S", "qty", v));
  EXPECT_EQ(v.num_or(0), 12);
  EXPECT_TRUE(work_areas().put("S", "new", Value("N1")));
  EXPECT_EQ(s.get(0).str(), "N1 ");
  EXPECT_FALSE(work_areas().put("S", "OLD", Value("ZZ")));
  EXPECT_EQ(work_areas().type_of("S", "OLD"), 0);

  // Another table opened under the same alias, in the same area.
  const std::string other = dir.file("O.DBF");
  ASSERT_TRUE(create_table(other, {{"OLD", 'D', 8, 0}, {"CODE", 'N', 2, 0}}));
  const int number = s.number();
  UseSpec spec;
  spec.path = other;
  spec.alias = "S";
  work_areas().select(number);
  ASSERT_TRUE(work_areas().use(spec));
  WorkArea& o = *work_areas().find("S");
  expect_as_scanned(o.fields(), probes, [&](std::string_view n) { return o.field_index(n); }, "another table");
  EXPECT_EQ(work_areas().type_of("S", "old"), 'D');
  EXPECT_EQ(work_areas().type_of("", "Code"), 'N');
  EXPECT_EQ(work_areas().type_of("", "QTY"), 0);
}

}  // namespace
}  // namespace xb::table
