// The small routines as stored formulas call them: results by reference,
// the stops on wrong use, and the export operand lists as arrays.
#include "engine/helper_functions.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "engine/descriptor_load.h"
#include "engine/register.h"
#include "engine/text_pieces.h"
#include "engine_fixture.h"
#include "xbase/compile.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

// Two-field file that the stored formulas below work on: J_01 numeric, J_02 character.
// Registration sits behind call_once because the registry belongs to the process, while each test
// builds its own fixture.
struct HelperFixture {
  HelperFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_02", 'C', 4)};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_"});
    // File 1 is made current first, since the descriptors are then loaded for the current file.
    eval_text("X_SETFIS(1)");
    EXPECT_TRUE(load_descriptors());
  }
  // Declared before host, so it is destroyed after it and the directory outlives the host using
  // its files.
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(HelperFunctions, ThroughStoredFormulas) {
  HelperFixture f;
  EXPECT_EQ(eval_text("XTIPTOT('L', 'T', 1)").num(), 0);
  EXPECT_TRUE(eval_text("XTIPTOT('L', 'X', 1)").is_nil());
  EXPECT_EQ(eval_text("XTIPTOT('L', 'U', 2)").str(), "U");
  EXPECT_TRUE(eval_text("XTIPTOT('L', 'T', 9)").is_nil());  // no such field

  // Y and M receive the results through @, and are read back as ordinary variables.
  xb::rt().vars.assign("Y", Value());
  xb::rt().vars.assign("M", Value());
  EXPECT_TRUE(eval_text("DIFDATEYM(STOD('20240301'), STOD('20240131'), @Y, @M)").logical());
  EXPECT_EQ(eval_text("Y").num(), 0);
  // 31 January to 1 March 2024 is one whole month and one day, the day counting as 1/31.
  EXPECT_NEAR(eval_text("M").num(), 1 + 1.0 / 31, 1e-12);
  // An empty date gives false and also resets M, which still held about 1.03.
  EXPECT_FALSE(eval_text("DIFDATEYM(CTOD(''), STOD('20240131'), @Y, @M)").logical());
  EXPECT_EQ(eval_text("M").num(), 0);

  EXPECT_TRUE(eval_text("X_ISALLDIGIT('')").logical());
  EXPECT_FALSE(eval_text("X_ISALLDIGIT('1a')").logical());
  ::setenv("SECTIA", "07", 1);
  EXPECT_EQ(eval_text("UT()").str(), "07");
  EXPECT_TRUE(eval_text("_()").logical());

  // The 2 picks the operands after the semicolon. The empty {} keeps its place, so c is third,
  // padded to 100 characters.
  const Value ops = eval_text("CMPE_GETOPER(';{a}{}{c}', 2)");
  ASSERT_EQ(ops.arr().size(), 15u);
  EXPECT_EQ(ops.arr().at1(3).str(), "c" + std::string(99, ' '));
  // Writing back drops the padding and the unused trailing operands but keeps the empty one in the
  // middle.
  EXPECT_EQ(eval_text("CMPE_PUTOPER(CMPE_GETOPER(';{a}{}{c}', 2))").str(), "{a}{}{c}");
  EXPECT_EQ(eval_text("LEN(CMPE_GETOPER(';{a}'))").num(), 15);
}

TEST(HelperFunctions, TextPiecesInsideAnImportOnly) {
  HelperFixture f;
  TextLineCursor line;
  line.start("\"A\";B;C");
  {
    ActiveTextLine active(line);
    EXPECT_EQ(eval_text("TFLD(';', 1, '\"')").str(), "A");
    // Without a number, the cursor moves on to the piece after the last one read.
    EXPECT_EQ(eval_text("TFLD(';')").str(), "B");
    // A numeric first argument means fixed width: 2 characters from position 5 of "A";B;C, quotes
    // counted.
    EXPECT_EQ(eval_text("TFLD(2, 5)").str(), "B;");
    const services::testing::Ending bad_n = services::testing::run_to_end(f.host.t, [] { eval_text("TFLD(';', 'x')"); });
    EXPECT_EQ(bad_n.code, 1);
    EXPECT_NE(bad_n.console.find("parametru numar ordine cimp/numar ordine caracter in tFLD()"), std::string::npos);
    const services::testing::Ending bad_sep = services::testing::run_to_end(f.host.t, [] { eval_text("TFLD(.T.)"); });
    EXPECT_NE(bad_sep.console.find("parametru caracter separator/lungime cimp in tFLD()"), std::string::npos);
  }
  // The guard's block has ended, so no text line is active and the call stops the program.
  const services::testing::Ending outside = services::testing::run_to_end(f.host.t, [] { eval_text("TFLD(';', 1)"); });
  EXPECT_TRUE(outside.ended);
  EXPECT_NE(outside.console.find("tFLD() nu este apelat din ext_fisT_adaugare()"), std::string::npos);
  const services::testing::Ending malformed =
      services::testing::run_to_end(f.host.t, [] { eval_text("CMPE_GETOPER('{a};{b')"); });
  // Without a second argument the first list is read; {a} is well formed, so the unclosed {b goes
  // unreported until list 2 is asked for.
  EXPECT_TRUE(malformed.console.find("de structura in formula de export !") == std::string::npos);
  const services::testing::Ending malformed2 =
      services::testing::run_to_end(f.host.t, [] { eval_text("CMPE_GETOPER('{a};{b', 2)"); });
  EXPECT_NE(malformed2.console.find("de structura in formula de export !"), std::string::npos);
}

}  // namespace
}  // namespace engine
