// The update-file reader: round trips, and every way a file may break the
// layout or the limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <fstream>

#include "linux/update_file.h"
#include "linux/update_format.h"
#include "linux/update_writer_support.h"
#include "xbase/stdlib/compression.h"

namespace updates {
namespace {

using testing::UpdateFault;
using testing::make_update_block;
using testing::make_update_file;
using testing::update_length_field;

// The lines are 22 or 23 bytes long, ten with a one-digit number and fifty with two, 1370 bytes in
// all.
std::string three_block_script() {
  std::string s;
  for (int i = 0; i < 60; ++i) s += "linia " + std::to_string(i) + " a scriptului\r\n";
  return s;  // over 1000 bytes: three blocks of 400
}

TEST(UpdateFileReader, RoundTripsAndRefusesBrokenLayouts) {
  const std::string script = three_block_script();
  // Past 800 bytes the script needs a second block at 400 bytes of text each; ShortSecondBlock
  // changes nothing in a script that fits in one.
  ASSERT_GT(script.size(), 800u);
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string text;
  };
  const std::string zeros(900000, '\0');
  std::string bomb = "HUPD:";  // ten blocks of 900 KB each: past the script cap
  for (int i = 0; i < 10; ++i) {
    // A length field holds three digits, so a block has to stay under 1000 bytes; zeros deflate
    // about a thousandfold, and 900,000 of them fit. Each block declares its true length, which
    // leaves the total of 9,000,000 bytes as the reason for refusal.
    const std::string block = make_update_block(zeros, zeros.size());
    bomb += update_length_field(block.size()) + block;
  }
  const std::string lying_bomb_block = make_update_block(zeros, 100);  // inflates far past what it declares
  const std::string tiny_block = make_update_block("", 0).substr(0, 8);
  const Case cases[] = {
      {"three blocks", make_update_file(script), true, script},
      {"one byte per block", make_update_file("abc", {.text_per_block = 1}), true, "abc"},
      {"only the magic", "HUPD:", true, ""},
      {"bad magic", make_update_file(script, {.fault = UpdateFault::BadMagic}), false, ""},
      {"second block short", make_update_file(script, {.fault = UpdateFault::ShortSecondBlock}), false, ""},
      {"length field of 2 bytes", make_update_file(script, {.fault = UpdateFault::ShortLengthField}), false, ""},
      {"non-digit length", make_update_file(script, {.fault = UpdateFault::NonDigitLength}), false, ""},
      {"declared length lies", make_update_file(script, {.fault = UpdateFault::LyingLength}), false, ""},
      {"empty file", "", false, ""},
      {"block under 9 bytes", "HUPD:" + update_length_field(8) + tiny_block, false, ""},
      {"many blocks inflating to the cap", bomb, false, ""},
      {"block inflating past its length", "HUPD:" + update_length_field(lying_bomb_block.size()) + lying_bomb_block,
       false, ""},
      {"garbage after the stream", [] {
         // The length field counts the two extra bytes, so the outer layout agrees; what has to be
         // noticed is that the stream ends before its block does.
         std::string b = make_update_block("abc", 3) + "xx";
         return "HUPD:" + update_length_field(b.size()) + b;
       }(), false, ""},
  };
  for (const Case& c : cases) {
    // No value means refused, while an empty text is a valid result: the bare magic gives "" and
    // the empty file gives no value.
    const auto text = read_update_bytes(c.bytes);
    EXPECT_EQ(text.has_value(), c.ok) << c.name;
    if (text) {
      EXPECT_EQ(*text, c.text) << c.name;
    }
  }
}

TEST(UpdateFileReader, ReadsAFileAndRefusesOneOverTheSizeCap) {
  const auto dir = std::filesystem::temp_directory_path() / ("uupd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.UPD").string();
  std::ofstream(good, std::ios::binary) << make_update_file("abc\r\ndef");
  std::string text = "old";
  EXPECT_TRUE(X_UUP(good, text));
  EXPECT_EQ(text, "abc\r\ndef");

  const std::string big = (dir / "big.UPD").string();
  {
    std::ofstream out(big, std::ios::binary);
    out << "HUPD:";
    // One byte written at offset kMaxUpdateFile makes the file one byte longer than the cap. The
    // inner scope closes the stream, so the full size is on disk before X_UUP reads it.
    out.seekp(static_cast<std::streamoff>(kMaxUpdateFile));
    out << 'x';
  }
  EXPECT_FALSE(X_UUP(big, text));
  // A refusal also clears the text left by the good file, so a caller cannot go on with the
  // previous script.
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(X_UUP((dir / "missing.UPD").string(), text));
  std::filesystem::remove_all(dir);
}

TEST(Compression, InflatesWithinTheLimitAndReadsLittleEndianLengths) {
  const std::string block = make_update_block("hello", 5);
  EXPECT_EQ(xb::stdlib::length8(block), 5u);
  EXPECT_EQ(xb::stdlib::length8(std::string("\x01\x02\0\0\0\0\0\0", 8)), 0x0201u);
  EXPECT_FALSE(xb::stdlib::length8("1234567"));
  EXPECT_EQ(xb::stdlib::inflate_bounded(block.substr(8), 5), "hello");
  EXPECT_FALSE(xb::stdlib::inflate_bounded(block.substr(8), 4));               // would pass the limit
  // Past the 8 length bytes, a count of size - 10 stops two bytes before the end: the data is
  // whole but its zlib checksum is incomplete.
  EXPECT_FALSE(xb::stdlib::inflate_bounded(block.substr(8, block.size() - 10), 5));  // cut off
  EXPECT_FALSE(xb::stdlib::inflate_bounded("not zlib at all", 100));
}

}  // namespace
}  // namespace updates
