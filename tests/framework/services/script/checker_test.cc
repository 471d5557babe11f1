/*
 * Checks scripts for faults without running them: endless loops and a #DO naming no real file
 * pass. script_fault returns the first fault as text, or an empty string when it finds none, and
 * TDOC_VFPSINTAX turns that into a logical result and a message on the screen.
 */
#include "framework/services/script/checker.h"

#include <gtest/gtest.h>

#include "framework/services/script/script_fixture.h"
#include "xbase/compile.h"

namespace services::script {
namespace {

TEST(ScriptChecker, FirstFault) {
  testing::ScriptRuntime t;
  struct Case {
    std::vector<std::string> script;
    std::string fault;
  } cases[] = {
      {{}, ""},
      {{"x := 1; y := ("}, "de sintaxa. Linia:   1, expresia:   2"},
      {{"A := 1", "", "#EXECUTA ;;B := )"}, "de sintaxa. Linia:   3, expresia:   3"},
      {{"x := 1, y := 2", "#DO ANY", "#SDO ;;;", "#EXIT", "#LOOP", "#DECLARE (", "#RETURN"}, ""},
      {{"#WHILE .T.", "#IF .T.", "#ELSEIF .F.", "#ELSE", "#ENDIF", "#ENDDO"}, ""},
      {{"#IF .T.", "A := 1"}, "model, trebuia sa urmeze #ENDIF linia:   2"},
      {{"#IF .T.", "#ELSE", "#ENDDO"}, "model, trebuia sa urmeze #ENDIF linia:   3"},
      {{"#WHILE .T.", "#ENDIF"}, "model, trebuia sa urmeze #ENDDO linia:   2"},
      {{"#IF .T.", "#RETURN", "#ENDIF"}, "model, trebuia sa urmeze #ENDIF linia:   2"},  // as a run finds it
      {{"#WHILE (", "#ENDDO"}, "de sintaxa. Linia:   1, expresia:   1"},                 // conditions compile
      {{"#IF .T.", "#ELSEIF (", "#ENDIF"}, "de sintaxa. Linia:   2, expresia:   1"},
      {{"#ENDIF", "#ELSE", "#ENDDO", "A"}, ""},  // stray terminators at the top
      {{"#IF .T.;", "", "#ENDIF"}, ""},         // the condition is the first field
  };
  for (const auto& c : cases) EXPECT_EQ(script_fault(testing::script_text(c.script)), c.fault) << c.script.size();
}

TEST(ScriptChecker, ShowsTheFault) {
  testing::ScriptRuntime t;
  EXPECT_TRUE(TDOC_VFPSINTAX("A := 1"));
  EXPECT_TRUE(t.messages.empty());
  EXPECT_FALSE(xb::eval_text("TDOC_VFPSINTAX('x := 1; y := (')").logical());
  EXPECT_EQ(t.messages, (std::vector<std::string>{"EROARE: de sintaxa. Linia:   1, expresia:   2"}));
}

// Nesting 100000 loops deep must surface as a catchable recursion error instead of exhausting the
// native stack.
TEST(ScriptChecker, HostileText) {
  testing::ScriptRuntime t;
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "#WHILE .T.\r\n";
  const xb::Error e = [&] {
    try {
      script_fault(deep);
    } catch (const xb::ErrorException& x) {
      return x.error;
    }
    return xb::Error{};
  }();
  EXPECT_EQ(e.sub_code, 1210);
  std::string bytes;
  // Byte values 0 to 255 in order, so NUL, line ends, quotes and ";" all reach the checker in one
  // text.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_NE(script_fault(bytes), "");
}

}  // namespace
}  // namespace services::script
