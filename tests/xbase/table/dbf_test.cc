// The DBF and DBT files: exact bytes, field values, damaged files, and the
// independent readers and writers agreeing with ours.
#include "xbase/table/dbf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf_format.h"
#include "xbase/table/dbt.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using dbf::Field;
using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::read_bytes;
using ::xb::testing::run_command;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;
using ::xb::testing::write_bytes;

// Turns each byte into two upper-case digits and a space, so 0x83 gives "83 ". A failed comparison
// of whole files then prints readable text even where the bytes are zeros or control codes. The
// loop variable is unsigned because a signed byte above 0x7F would shift to a negative index into
// the digits.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// One field of each type the format knows here. The lengths add up to 39, which with the deletion
// flag makes records of 40 bytes; five descriptors make a header of 32 + 5 * 32 + 1 = 193 bytes.
// The byte offsets in the worked example rest on these sums.
std::vector<Field> example_structure() {
  return {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}, {"DUE", 'D', 8, 0}, {"PAID", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
}

TEST(DbfFile, WritesTheWorkedExampleByteForByte) {
  TestRuntime t;
  // The header carries the date of the last change, so the clock is fixed before the table is
  // created; with the real date the byte comparison would fail from one day to the next.
  t.clock->set(Date::from_ymd(2024, 1, 31), 0);
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("EX.DBF"), example_structure()));
  ASSERT_TRUE(use(dir.file("EX.DBF")));
  WorkArea& a = current_table();
  ASSERT_TRUE(a.append());
  set_field("NAME", Value("ALFA"));
  set_field("AMOUNT", Value::number(123.45, 2));
  set_field("DUE", Value(Date::from_ymd(2024, 1, 31)));
  set_field("PAID", Value(true));
  set_field("NOTE", Value("Hello memo\r\nline 2"));
  // Closing comes before any file is read, so that the record, the count in the header and the
  // memo are all on disk by then.
  work_areas().close_all();

  std::string header(193, '\0');
  // After the first byte come the date as year less 1900, month and day (124, 1, 31), the record
  // count 1 in four bytes, then the header length 0x00C1 = 193 and the record length 0x0028 = 40,
  // low byte first.
  const unsigned char head[] = {0x83, 0x7C, 0x01, 0x1F, 0x01, 0, 0, 0, 0xC1, 0x00, 0x28, 0x00};
  header.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
  const struct {
    const char* name;
    char type;
    unsigned char len, dec;
  } fields[] = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}, {"DUE", 'D', 8, 0}, {"PAID", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
  for (int i = 0; i < 5; ++i) {
    // Descriptors are 32 bytes each and follow the 32 fixed bytes: the name at the start, the type
    // at 11, the length at 16 and the decimals at 17. Bytes not set here stay zero and are
    // compared as zero too, so a stray value in a reserved place fails the test.
    const std::size_t at = 32 + 32 * static_cast<std::size_t>(i);
    header.replace(at, std::strlen(fields[i].name), fields[i].name);
    header[at + 11] = fields[i].type;
    header[at + 16] = static_cast<char>(fields[i].len);
    header[at + 17] = static_cast<char>(fields[i].dec);
  }
  header[192] = 0x0D;
  // A blank deletion flag, then the fields with nothing between them: text padded on the right,
  // the number right-aligned, the date as year, month, day, and the memo as the right-aligned
  // number of its block, 1.
  const std::string record = " ALFA          123.4520240131T         1";
  EXPECT_EQ(hex(read_bytes(dir.file("EX.DBF"))), hex(header + record + "\x1A"));

  // Two blocks of 512 bytes: block 0 is the memo file's header, whose first bytes give the next
  // free block, 2, and block 1 holds the text. The 18 characters are closed by two 0x1A bytes,
  // hence the 20 replaced, and the rest of the block is zeros.
  std::string memo(1024, '\0');
  memo[0] = 2;
  memo[16] = 3;
  memo.replace(512, 20, "Hello memo\r\nline 2\x1A\x1A");
  EXPECT_EQ(hex(read_bytes(dir.file("EX.DBT"))), hex(memo));
}

TEST(DbfFormat, FieldValuesAsStored) {
  // The last number of each field is its offset in the record, 1 here because the deletion flag
  // takes byte 0.
  const Field n10{"N", 'N', 10, 2, 1}, n5{"N", 'N', 5, 0, 1}, c4{"C", 'C', 4, 0, 1}, d8{"D", 'D', 8, 0, 1},
      l1{"L", 'L', 1, 0, 1}, n20{"N", 'N', 20, 4, 1}, w20{"N", 'N', 20, 2, 1};
  // The width decides between neighbours in the list: 1234567.89 fills a 10-wide field exactly,
  // while its negative needs 11 characters and is refused. Text behaves differently: it is cut to
  // the field's length and still counts as stored.
  struct Case {
    Field field;
    Value value;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {n10, Value::number(123.45, 2), "    123.45"},
      {n10, Value::number(-123.45, 2), "   -123.45"},
      {n10, Value(0), "      0.00"},
      {n10, Value(1.005), "      1.01"},   // decimal rounding, half away from zero
      {n10, Value(-2.675), "     -2.68"},
      {n5, Value(-0.4), "    0"},          // no negative zero
      {n5, Value(123456), nullptr},        // too wide: refused, never asterisks
      {n10, Value(0.07), "      0.07"},      // exact hundredths, short and long
      {n10, Value(-0.5), "     -0.50"},
      {n10, Value(1234567.89), "1234567.89"},
      {n10, Value(-1234567.89), nullptr},
      {n20, Value(1234567890.1234), "     1234567890.1234"},
      {n20, Value(-9999999999.9999), "    -9999999999.9999"},
      {w20, Value(123456789012345.67), "  123456789012345.67"},  // past 14 digits
      {n10, Value(-0.0), "      0.00"},
      {n5, Value("12"), nullptr},          // wrong type
      {c4, Value("ABCDEF"), "ABCD"},
      {c4, Value("AB"), "AB  "},
      {d8, Value(Date::from_ymd(1999, 12, 31)), "19991231"},
      {d8, Value(Date{}), "        "},
      {l1, Value(false), "F"},
  };
  for (const Case& c : cases) {
    std::string rec(1 + static_cast<std::size_t>(c.field.length), ' ');
    const auto r = dbf::encode(c.field, c.value, rec.data());
    if (!c.stored) {
      // Only the refusal is checked, not its reason, since the list mixes numbers that are too
      // wide with values of the wrong type.
      EXPECT_NE(r, dbf::EncodeResult::Ok) << c.field.type << " " << c.value.type_letter();
      continue;
    }
    ASSERT_EQ(r, dbf::EncodeResult::Ok);
    EXPECT_EQ(rec.substr(1), c.stored);
    const Value back = dbf::decode(c.field, rec.data());
    EXPECT_EQ(compare(back, c.field.type == 'C' ? Value(std::string(c.stored)) : back, true), 0);
  }
  // Whatever way a number is written, it is format_number's text.
  for (const int width : {1, 3, 5, 8, 12, 20}) {
    for (const int decimals : {0, 1, 2, 4, 15}) {
      // Decimals need a point and at least one digit before it, so width 3 can have 1 decimal but
      // not 2, and 15 decimals are tried only at width 20.
      if (decimals && decimals + 2 > width) continue;
      const Field nf{"N", 'N', width, decimals, 1};
      for (const double v : {0.0, -0.0, 0.5, -0.5, 7.0, -7.0, 0.05, 12.345, -12.345, 99.99, 100.0, 1234567.89,
                             -99999.995, 1e13, 123456789012.5, 1e15, 2.5e-3, 1.0 / 3}) {
        SCOPED_TRACE(std::to_string(width) + "." + std::to_string(decimals) + " " + std::to_string(v));
        // Filled with '#', which no number contains, so the check below can tell that a refused
        // value left the field's bytes untouched and that an accepted one overwrote all of them.
        std::string rec(1 + static_cast<std::size_t>(width), '#');
        const std::string text = dbf::format_number(v, width, decimals);
        const auto r = dbf::encode(nf, Value(v), rec.data());
        // An empty text from format_number means the value does not fit, and encode must then
        // answer TooWide, not merely something other than Ok.
        EXPECT_EQ(r, text.empty() ? dbf::EncodeResult::TooWide : dbf::EncodeResult::Ok);
        EXPECT_EQ(rec.substr(1), text.empty() ? std::string(static_cast<std::size_t>(width), '#') : text);
      }
    }
  }
  // Reading what other writers leave: blanks, zero dates, lower-case logicals.
  const Field n{"N", 'N', 6, 1, 1}, d{"D", 'D', 8, 0, 1}, l{"L", 'L', 1, 0, 1};
  // The first character of each literal is the deletion flag; the field starts at the second. A
  // blank number reads as 0, and an unknown logical such as "?" reads as false.
  EXPECT_EQ(dbf::decode(n, "       ").num(), 0);
  EXPECT_EQ(dbf::decode(n, "  -12.5").num(), -12.5);
  EXPECT_TRUE(dbf::decode(d, " 00000000").date().empty());
  EXPECT_TRUE(dbf::decode(d, "         ").date().empty());
  EXPECT_TRUE(dbf::decode(l, " t").logical());
  EXPECT_TRUE(dbf::decode(l, " y").logical());
  EXPECT_FALSE(dbf::decode(l, " ?").logical());
}

TEST(DbfFile, LongCharacterFieldKeepsItsLengthInTwoBytes) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("LONG.DBF"), {{"ID", 'C', 2, 0}, {"TEXT", 'C', 300, 0}}));
  const std::string bytes = read_bytes(dir.file("LONG.DBF"));
  // The second descriptor starts at 64. A length of 300 does not fit in one byte, so the low part,
  // 44, goes to byte 16 and the high part, 1, to byte 17, where a numeric field has its decimals.
  EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 16]), 300 % 256);
  EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 17]), 300 / 256);
  ASSERT_TRUE(use(dir.file("LONG.DBF")));
  ASSERT_TRUE(current_table().append());
  // 293 characters go into 300, so the value read back ends in seven blanks after "END".
  set_field("TEXT", Value(std::string(290, 'x') + "END"));
  current_table().go_top();
  EXPECT_EQ(current_table().fields()[1].length, 300);
  EXPECT_EQ(field("TEXT").str(), std::string(290, 'x') + "END       ");
}

TEST(DbfFile, ABlockOfAppendsIsCountedWholeAndReadsAsAppendedOneByOne) {
  TestRuntime t;
  TempDir dir;
  const std::vector<Field> fields = {{"ID", 'C', 3, 0}};
  ASSERT_TRUE(create_table(dir.file("ONE.DBF"), fields));
  ASSERT_TRUE(create_table(dir.file("BLK.DBF"), fields));
  const std::string records = " A01 A02*A03 A04";  // four records, the third marked deleted
  {
    ASSERT_TRUE(use(dir.file("ONE.DBF")));
    // Each record is 4 bytes, the flag and three characters, so stepping by 4 hands over one whole
    // record at a time, with its deletion flag already in place.
    for (std::size_t i = 0; i < records.size(); i += 4) current_table().dbf().append(records.data() + i);
    // The result is the table's record count after the call, not the number just added: 4 for an
    // empty block here, and 4 again below when three records join one.
    EXPECT_EQ(current_table().dbf().append_block(records.data(), 0), 4u) << "an empty block changes nothing";
    work_areas().close(current_table().number());
  }
  {
    ASSERT_TRUE(use(dir.file("BLK.DBF")));
    // Split into 1 and 3 so that the second block starts behind an existing record and must
    // replace the end mark left by the first.
    EXPECT_EQ(current_table().dbf().append_block(records.data(), 1), 1u);
    EXPECT_EQ(current_table().dbf().append_block(records.data() + 4, 3), 4u);
    work_areas().close(current_table().number());
  }
  EXPECT_EQ(hex(read_bytes(dir.file("BLK.DBF"))), hex(read_bytes(dir.file("ONE.DBF"))));
}

TEST(DbfFile, DamagedFilesAreReportedWithTheirName) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("GOOD.DBF"), {{"CODE", 'C', 5, 0}}));
  ASSERT_TRUE(use(dir.file("GOOD.DBF")));
  for (int i = 0; i < 3; ++i) current_table().append();
  work_areas().close_all();
  const std::string good = read_bytes(dir.file("GOOD.DBF"));  // header 65 bytes, records of 6
  // Overwrites bytes in place, so the file keeps its size and only the named header value is
  // wrong. Values with zero bytes are passed with an explicit length, because a plain literal
  // would end at the first zero.
  auto with = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zero length", ""},
      {"cut inside the header", good.substr(0, 40)},
      {"cut inside the records", good.substr(0, 65 + 8)},
      {"record count lying", with(4, std::string("\xFF\x00\x00\x00", 4))},
      {"header length past the end", with(8, std::string("\xFF\x7F", 2))},
      {"header length too small", with(8, std::string("\x10\x00", 2))},
      {"record length lying", with(10, std::string("\x09\x00", 2))},
      {"no terminator", with(64, "A")},
      {"unknown version", with(0, "\x30")},
      {"field of unknown type", with(32 + 11, "X")},
  };
  for (const auto& c : cases) {
    write_bytes(dir.file("BAD.DBF"), c.bytes);
    // The open itself must raise; no record is read. For example, a count of 255 claims far more
    // than the 18 bytes of records, and a record length of 9 disagrees with the flag and the
    // 5-byte field.
    const Error e = error_of_call([&] { use(dir.file("BAD.DBF")); });
    EXPECT_EQ(e.gen_code, ErrorCode::Corruption) << c.what;
    EXPECT_EQ(e.filename, dir.file("BAD.DBF")) << c.what;
    EXPECT_EQ(e.subsystem, "DBF") << c.what;
    work_areas().close_all();
  }
}

TEST(DbtFile, NewTextGoesToFreshBlocksBeforeItsRecord) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("M.DBF"), {{"ID", 'N', 3, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(use(dir.file("M.DBF")));
  WorkArea& a = current_table();
  // The block the record on disk points to.
  auto block_on_disk = [&](std::uint32_t recno) {
    std::string buf(static_cast<std::size_t>(a.dbf().record_length()), ' ');
    a.dbf().read(recno, buf.data());
    return dbf::decode_memo_block(a.fields()[1], buf.data());
  };
  a.append();
  set_field("NOTE", Value(std::string(600, 'a')));  // blocks 1-2
  a.append();
  set_field("NOTE", Value("second"));  // block 3
  a.flush();
  EXPECT_EQ(block_on_disk(1), 1u);
  EXPECT_EQ(block_on_disk(2), 3u);
  a.go_to(1);
  // 1000 characters and the end marks need two blocks, which will be 4 and 5. Writing over blocks
  // 1-2 would leave the record on disk pointing at the wrong text if the writer stopped before the
  // flush.
  set_field("NOTE", Value(std::string(1000, 'b')));  // would fit in blocks 1-2: still fresh ones
  // Until the record is written, the file holds the old record and its old memo.
  EXPECT_EQ(block_on_disk(1), 1u);
  EXPECT_EQ(read_bytes(dir.file("M.DBT")).substr(512, 600), std::string(600, 'a'));
  a.flush();
  EXPECT_EQ(block_on_disk(1), 4u);
  a.go_to(2);
  set_field("NOTE", Value("third"));  // the last memo of the file: not grown in place either
  a.flush();
  EXPECT_EQ(block_on_disk(2), 6u);
  EXPECT_EQ(read_bytes(dir.file("M.DBT")).substr(3 * 512, 6), std::string("second"));
  // An empty text stores block number 0 and takes no block, which is why the next free block is
  // still 7 at the end.
  set_field("NOTE", Value(""));  // no memo
  a.flush();
  EXPECT_EQ(block_on_disk(2), 0u);
  a.go_to(1);
  EXPECT_EQ(field("NOTE").str(), std::string(1000, 'b'));
  const std::string dbt = read_bytes(dir.file("M.DBT"));
  EXPECT_EQ(static_cast<unsigned char>(dbt[0]), 7);  // next free block after the memo at 6
  EXPECT_EQ(dbt.size(), 7u * 512);                   // whole blocks
  work_areas().close_all();

  // A next free block far past the end (it would wrap the block arithmetic
  // and make a huge sparse file): damage, and nothing is written.
  std::string memo = read_bytes(dir.file("M.DBT"));
  memo.replace(0, 4, std::string("\xF0\xFF\xFF\xFF", 4));
  write_bytes(dir.file("M.DBT"), memo);
  ASSERT_TRUE(use(dir.file("M.DBF")));
  current_table().go_to(1);
  // The error comes from setting the field, before any flush, and names the memo file rather than
  // the table.
  Error e = error_of_call([&] { set_field("NOTE", Value("new")); });
  EXPECT_EQ(e.gen_code, ErrorCode::Corruption);
  EXPECT_EQ(e.filename, dir.file("M.DBT"));
  work_areas().close_all();
  EXPECT_EQ(read_bytes(dir.file("M.DBT")), memo);
  ASSERT_TRUE(use(dir.file("M.DBF")));
  // Reading follows the block number in the record and does not need the next free block, so the
  // old memo is still readable.
  current_table().go_to(1);
  EXPECT_EQ(field("NOTE").str(), std::string(1000, 'b'));
  work_areas().close_all();

  // A block number past the end of the memo file.
  std::string bytes = read_bytes(dir.file("M.DBF"));
  // Record 2 is the last, and NOTE is its last field, so its 10 bytes lie just before the one-byte
  // end mark. The memo file has only blocks 0 to 6.
  bytes.replace(bytes.size() - 1 - 10, 10, "       999");
  write_bytes(dir.file("M.DBF"), bytes);
  ASSERT_TRUE(use(dir.file("M.DBF")));
  current_table().go_to(2);
  // Opening the table and moving to the record succeed; the bad block number is reported only when
  // the memo is read.
  e = error_of_call([&] { field("NOTE"); });
  EXPECT_EQ(e.gen_code, ErrorCode::Corruption);
  EXPECT_EQ(e.filename, dir.file("M.DBT"));
}

// ---- The independent readers and writers ---------------------------------------

TEST(DbfCrossCheck, IndependentReaderReadsOurTables) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("CROSS.DBF"), {{"NAME", 'C', 10, 0},
                                                    {"LONGC", 'C', 300, 0},
                                                    {"AMOUNT", 'N', 12, 2},
                                                    {"DUE", 'D', 8, 0},
                                                    {"PAID", 'L', 1, 0},
                                                    {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(use(dir.file("CROSS.DBF")));
  WorkArea& a = current_table();
  a.append();
  set_field("NAME", Value("\xB5LFA"));  // a code-page 852 letter
  set_field("LONGC", Value(std::string(280, 'L') + "<end"));
  set_field("AMOUNT", Value::number(-1234.5, 2));
  set_field("DUE", Value(Date::from_ymd(2024, 2, 29)));
  set_field("PAID", Value(true));
  set_field("NOTE", Value(std::string(700, 'm') + "\r\nlast"));
  a.append();
  set_field("NAME", Value("BETA"));
  // The fields not set in this record stay blank, and the independent reader shows a blank date,
  // logical and memo as None, unlike an explicit false.
  set_field("AMOUNT", Value::number(0.01, 2));
  a.append();
  set_field("NAME", Value("GONE"));
  a.remove();
  work_areas().close_all();

  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1],encoding='cp852',load=True)\n"
      "for r in t.records:\n"
      "  print('|'.join(repr(r[k]) if k!='LONGC' else repr(r[k][-8:])+str(len(r[k])) for k in t.field_names))\n"
      "print('deleted',len(t.deleted))\n"
      "print('memo',len(t.records[0]['NOTE']),repr(t.records[0]['NOTE'][-6:]))\n";
  write_bytes(dir.file("read.py"), script);
  // Error output is joined to the result, so a Python failure appears in the comparison instead of
  // just an empty text.
  const std::string out = run_command("/usr/bin/python3 " + dir.file("read.py") + " " + dir.file("CROSS.DBF") + " 2>&1");
  EXPECT_EQ(out,
            "'ÁLFA'|'LLLL<end'284|-1234.5|datetime.date(2024, 2, 29)|True|'" + std::string(700, 'm') +
                "\\r\\nlast'\n"
                "'BETA'|''0|0.01|None|None|None\n"
                "deleted 1\n"
                "memo 706 '\\r\\nlast'\n");
}

TEST(DbfCrossCheck, WeReadTablesTheIndependentWriterMade) {
  TestRuntime t;
  TempDir dir;
  const std::string script =
      "import dbf,datetime,sys\n"
      "t=dbf.Table(sys.argv[1],'NAME C(10); LONGC C(300); AMOUNT N(10,2); DUE D; PAID L; NOTE M',"
      "dbf_type='clp',codepage='cp852')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('ALFA','x'*299+'y',-12.5,datetime.date(2024,1,31),True,'memo text\\r\\nsecond line'))\n"
      "t.append(('BETA','short',0,None,False,''))\n"
      "t.close()\n";
  write_bytes(dir.file("write.py"), script);
  // The script's output is dropped; if it fails, no table is there and the open below fails
  // instead.
  run_command("/usr/bin/python3 " + dir.file("write.py") + " " + dir.file("theirs.dbf") + " 2>&1");
  // The independent writer names its files in lower case; ours are asked for in upper case.
  ASSERT_TRUE(use(dir.file("THEIRS.DBF"), "", false, true));
  WorkArea& a = current_table();
  EXPECT_EQ(a.lastrec(), 2u);
  EXPECT_EQ(field("NAME").str(), "ALFA      ");
  EXPECT_EQ(field("LONGC").str(), std::string(299, 'x') + "y");
  EXPECT_EQ(field("AMOUNT").num(), -12.5);
  EXPECT_EQ(field("DUE").date(), Date::from_ymd(2024, 1, 31));
  EXPECT_TRUE(field("PAID").logical());
  EXPECT_EQ(field("NOTE").str(), "memo text\r\nsecond line");
  a.skip(1);
  EXPECT_EQ(field("NAME").str(), "BETA      ");
  EXPECT_EQ(field("AMOUNT").num(), 0);
  EXPECT_TRUE(field("DUE").date().empty());
  EXPECT_FALSE(field("PAID").logical());
  EXPECT_EQ(field("NOTE").str(), "");
  a.skip(1);
  EXPECT_TRUE(a.eof());
}

}  // namespace
}  // namespace xb::table
