// The markers of an update script and the gates before it runs.
#include <gtest/gtest.h>

#include "linux/update_script.h"

namespace updates {
namespace {

// The body's first line has blanks on both sides to show that they are trimmed. The closing line
// can be replaced, because it alone decides several of the structure cases.
std::string update_text(const std::string& blocks, const std::string& closing = "//Sfarsit update:V 3.31") {
  return "//Inceput update:V 3.31\r\n" + blocks + "//Inceput script\r\n  UPDATE[\"ERR\"] := .F.  \r\n? 1\r\n//Sfarsit script\r\n" +
         closing + "\r\n";
}

TEST(UpdateScriptParser, ReadsHeaderBlockAndBody) {
  // The database version picks the first of two blocks; "altul" belongs to the second and must not
  // reach the messages.
  const UpdateScript s = parse_update_script(update_text("//V 3.30\r\n//#DO\r\n//Mesaj unu\r\n//V 3.29\r\n//altul\r\n"), "V 3.30");
  EXPECT_TRUE(s.well_formed);
  EXPECT_EQ(s.version, "V 3.31");
  EXPECT_TRUE(s.block_found);
  EXPECT_TRUE(s.may_run);
  // The list starts with an empty entry, so the first real message is at index 1. The //#DO line
  // sets may_run and is not kept as a message.
  EXPECT_EQ(s.messages, (std::vector<std::string>{"", "Mesaj unu"}));
  // Each body line is stored with a line end before it, not after, so the body starts with CR LF
  // and ends without one.
  EXPECT_EQ(s.body, "\r\nUPDATE[\"ERR\"] := .F.\r\n? 1");
}

TEST(UpdateScriptParser, StructureFaults) {
  struct Case {
    const char* name;
    std::string text;
    bool well_formed;
  };
  // The length limit counts the slashes: 2 + 252 = 254 characters pass, 2 + 253 = 255 do not.
  // Several cases have no version block and are still well formed, since a missing block is left
  // to the gates.
  const Case cases[] = {
      {"closing line", update_text("//V 3.30\r\n//#DO\r\n"), true},
      {"closing line in other case and blanks after the colon", update_text("", "//SFARSIT UPDATE:   v 3.31"), true},
      {"lines after the closing line ignored", update_text("") + "whatever\r\n", true},
      {"LF line ends", "//Inceput update:3.31\n//Inceput script\nx := 1\n//Sfarsit script\n//Sfarsit update:3.31", true},
      {"no closing line", update_text("", ""), false},
      {"closing line of another version", update_text("", "//Sfarsit update:V 3.32"), false},
      {"empty text", "", false},
      {"no body", "//Inceput update:V 3.31\r\n//Inceput script\r\n//Sfarsit script\r\n//Sfarsit update:V 3.31\r\n", false},
      {"no version", "//Inceput update:\r\n//Inceput update:\r\n//Inceput script\r\nx\r\n//Sfarsit script\r\n//Sfarsit update:\r\n",
       false},
      {"line over 254 characters", update_text("//" + std::string(253, 'm') + "\r\n"), false},
      {"line of 254 characters", update_text("//V 3.30\r\n//" + std::string(252, 'm') + "\r\n"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_update_script(c.text, "V 3.30").well_formed, c.well_formed) << c.name;
}

TEST(UpdateScriptGates, VersionsBlocksAndQuestions) {
  struct Case {
    const char* name;
    std::string update_version;
    std::string blocks;
    std::string db;
    UpdateGate gate;
    std::string text;
  };
  // A block fits when its text is a prefix of the database version, so V 3.3 fits V 3.30. Sameness
  // needs the whole text: an update to V 3.3 is not the same as V 3.30 and counts as older.
  // NotAllowed has no text of its own; the reason is in the block's messages.
  const Case cases[] = {
      {"runs without messages", "V 3.31", "//V 3.30\r\n//#DO\r\n", "V 3.30", UpdateGate::Run, ""},
      {"asks with messages", "V 3.31", "//V 3.30\r\n//#DO\r\n//Cititi!\r\n", "V 3.30", UpdateGate::Ask, ""},
      {"blank messages ask nothing", "V 3.31", "//V 3.30\r\n//\r\n//#DO\r\n", "V 3.30", UpdateGate::Run, ""},
      {"no //#DO", "V 3.31", "//V 3.30\r\n//Nu se poate\r\n", "V 3.30", UpdateGate::NotAllowed, ""},
      {"prefix block fits", "V 3.31", "//V 3.3\r\n//#DO\r\n", "V 3.30", UpdateGate::Run, ""},
      {"bare //V fits all", "V 3.31", "//V\r\n//#DO\r\n", "V 3.30", UpdateGate::Run, ""},
      {"block of another version", "V 3.31", "//V 3.29\r\n//#DO\r\n", "V 3.30", UpdateGate::NoBlock,
       "Nu se poate executa pe baza de date:V 3.30"},
      {"the block ends at the next //V", "V 3.31", "//V 3.29\r\n//V 3.30\r\n//#DO\r\n//V 3.28\r\n//#DO\r\n", "V 3.30",
       UpdateGate::Run, ""},
      {"same version", "V 3.30", "//V 3.30\r\n//#DO\r\n", "V 3.30", UpdateGate::SameVersion,
       "Baza de date este deja la versiunea: V 3.30"},
      {"equality is exact", "V 3.3", "//V\r\n//#DO\r\n", "V 3.30", UpdateGate::OlderUpdate,
       "Baza de date este la o versiune mai mare (V 3.30)"},
      {"older update", "V 3.29", "//V 3.30\r\n//#DO\r\n", "V 3.30", UpdateGate::OlderUpdate,
       "Baza de date este la o versiune mai mare (V 3.30)"},
  };
  for (const Case& c : cases) {
    // The closing line has no line end here, so the last line must be read without one.
    const std::string text = "//Inceput update:" + c.update_version + "\r\n" + c.blocks +
                             "//Inceput script\r\nx := 1\r\n//Sfarsit script\r\n//Sfarsit update:" + c.update_version;
    const UpdateScript s = parse_update_script(text, c.db);
    // Versions are compared before the block is used: the "same version" and "older update" cases
    // both have a fitting block with //#DO and are still turned away.
    const UpdateGate gate = update_gate(s, c.db);
    EXPECT_EQ(gate, c.gate) << c.name;
    EXPECT_EQ(update_gate_text(gate, c.db, s.version), c.text) << c.name;
  }
  // A malformed script has no version to compare, so this gate comes ahead of the others.
  EXPECT_EQ(update_gate(parse_update_script("", "V 3.30"), "V 3.30"), UpdateGate::Malformed);
  EXPECT_EQ(update_gate_text(UpdateGate::Malformed, "", ""), "Fisier update, structura eronata!");
}

}  // namespace
}  // namespace updates
