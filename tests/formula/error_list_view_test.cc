/*
 * Checks how an error list is titled, viewed and printed. Apart from the title test, which passes
 * text straight in, the tests put bytes at the path from extraction::error_list_path(), so each
 * step depends on what the previous one left there. The viewer is judged by the screen captured
 * once it waits for input. The print is judged by replacing two runtime functions and looking at
 * the arguments they receive.
 */
#include "formula/error_list_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "print/print_object.h"
#include "verification_fixture.h"
#include "xbase/runtime.h"
#include "xbase/term/headless_terminal.h"

namespace formula {
namespace {

using testing::CheckFixture;
using testing::screen_when_waiting;

// Binary mode keeps CR and LF bytes as written, and truncation drops the previous list. The stream
// closes on return, so the code under test finds the whole content.
void write_list(const std::string& bytes) {
  std::ofstream out(extraction::error_list_path(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The third line names the extraction kind. The viewer and print tests ask for the correlation
// kind with this head, so an extraction title proves that the file decided.
const std::string kExtractionHead = "Societatea:   X\r\nBaza de date: D\r\nVARMOLT V 3.30 -Lista erorilor de extragere - \r\n";

// The title follows the kind the file's third line names, whatever its
// line ends; without one, the kind asked for.
TEST(ErrorListView, TitleByTheListsOwnKind) {
  struct Case {
    std::string head;
    ErrorListKind kind;
    const char* title;
  };
  // In the first four cases the kind asked for differs from the one named in the text, so the
  // title shows which of them won. The fourth also fixes how lines are counted: CR LF is one line
  // end and an empty line counts, which puts the list name on line three.
  const Case cases[] = {
      {kExtractionHead, ErrorListKind::correlation, "Erori de extragere"},
      {"a\nb\nP -Lista erorilor de calcul - An\nd", ErrorListKind::extraction, "Erori de calcul"},
      {"a\rb\rP -Lista corelatiilor neverificate - \r", ErrorListKind::calculation, "Corelatii neverificate"},
      {"a\r\n\r\n -Lista erorilor de calcul - ", ErrorListKind::correlation, "Erori de calcul"},
      {"-Lista erorilor de calcul -\r\nb", ErrorListKind::extraction, "Erori de extragere"},  // not the third line
      {"", ErrorListKind::calculation, "Erori de calcul"},
      {"a\nb\nc", ErrorListKind::correlation, "Corelatii neverificate"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_list_view_title(c.head, c.kind), c.title) << c.head;
}

// Nothing while a list is shown or when there is no file; a message for an
// empty or unreadable one; otherwise the viewer, with any bytes in the file.
TEST(ErrorListView, ShowsTheFileOrSaysWhy) {
  CheckFixture f;
  const std::string path = extraction::error_list_path();
  EXPECT_EQ(screen_when_waiting([] { COREXTR_VIZ(ErrorListKind::correlation); }), "");

  write_list("");
  EXPECT_TRUE(shows(screen_when_waiting([] { COREXTR_VIZ(ErrorListKind::extraction); }),
                    "Eroare la deschidere lista de erori !"));
  // A directory at the list's path exists but cannot be read as a file, which gives the unreadable
  // case.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_TRUE(shows(screen_when_waiting([] { COREXTR_VIZ(ErrorListKind::extraction); }),
                    "Eroare la deschidere lista de erori !"));
  // The directory has to go before write_list can create a file under the same name.
  std::filesystem::remove(path);

  // The lone CR inside the text and the 256 byte values after it, NUL and control codes included,
  // must not keep the viewer from showing "line two".
  std::string bytes = kExtractionHead + "line one\rline two\n";
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  write_list(bytes);
  // A true X_ACTCOR stands for a list already on screen, so the call must draw nothing although
  // the file is now readable.
  xb::rt().vars.assign("X_ACTCOR", xb::Value(true));
  EXPECT_EQ(screen_when_waiting([] { COREXTR_VIZ(ErrorListKind::correlation); }), "");
  xb::rt().vars.assign("X_ACTCOR", xb::Value(false));
  const std::string screen = screen_when_waiting([] { COREXTR_VIZ(ErrorListKind::correlation); });
  EXPECT_TRUE(shows(screen, "Erori de extragere")) << screen;
  EXPECT_TRUE(shows(screen, "line two")) << screen;
  // The flag must be false again once the viewer has ended, or the next call would show nothing.
  EXPECT_FALSE(xb::rt().vars.get("X_ACTCOR").logical_or(true));

  // By name, the kind defaults to LSTERR.
  xb::rt().vars.assign("LSTERR", xb::Value(2));
  // The third line is just "c" and names no kind, so the title can come only from LSTERR, where 2
  // selects the calculation list.
  write_list("a\r\nb\r\nc\r\n");
  EXPECT_TRUE(shows(screen_when_waiting([] { xb::call("COREXTR_VIZ", {}); }), "Erori de calcul"));
}

// The print: the list driver gets the print object the list asks for and a
// body that prints the file's text as a memo.
TEST(ErrorListView, PrintsThroughTheListDriver) {
  CheckFixture f;
  EXPECT_TRUE(shows(screen_when_waiting([] { COREXTR_LIST(ErrorListKind::extraction); }),
                    "Eroare la deschidere lista de erori !"));

  // The functions are copied into a separate registry, purity included, so that the two
  // replacements below leave the original registry unchanged.
  auto own = std::make_shared<xb::Registry>();
  for (const xb::Function* fn : xb::rt().registry->all()) {
    own->add(fn->name, fn->fn, fn->pure ? xb::Purity::Pure : xb::Purity::Impure);
  }
  xb::Value object, private_object;
  std::string printed;
  int line_length = 0;
  // This X_LIST keeps the print object, reads X_OPRINT while the caller is still active, and then
  // runs the body block, which is what leads to H_PRINTMEMO.
  own->add("X_LIST", [&](xb::Args& a) {
    object = a[0];
    private_object = xb::rt().vars.get("X_OPRINT");
    return xb::eval(a[2], {a[0]});
  });
  own->add("H_PRINTMEMO", [&](xb::Args& a) {
    printed = a.str(1);
    line_length = static_cast<int>(a[4].num_or(0));
    return xb::Value(true);
  });
  xb::rt().registry = own;
  xb::rt().vars.assign("H_APPLIDNT", xb::Value(xb::make_array({xb::Value("VARMOLT DEMO SRL"), xb::Value("VARMOLT")})));
  // The text ends without a line end, and the comparison below expects it to be printed byte for
  // byte.
  const std::string text = kExtractionHead + "Selectie: A001\r\n\r\nNumar erori de extragere: 0";
  write_list(text);
  COREXTR_LIST(ErrorListKind::correlation);
  EXPECT_EQ(printed, text);
  EXPECT_EQ(line_length, 150);
  const std::optional<print::PrintObject> o = print::PrintObject::of(object);
  ASSERT_TRUE(o.has_value());
  EXPECT_TRUE(private_object.is_array());
  EXPECT_EQ(o->code(), "LERR");
  EXPECT_EQ(o->name(), "Erori de extragere");
  EXPECT_EQ(o->header().str_or(), "VARMOLT DEMO SRL");
  ASSERT_TRUE(o->titles().is_array());
  EXPECT_EQ(o->titles().arr().items.size(), 1u);
  // The one title is evaluated before it is compared. The "?" fallback keeps a result that is not
  // text from passing as the empty title.
  EXPECT_EQ(xb::eval(o->titles().arr().at1(1)).str_or("?"), "");
  EXPECT_EQ(o->page_length(), 0);
  EXPECT_EQ(o->left_odd(), 10);
  EXPECT_EQ(o->left_even(), 10);
  EXPECT_EQ(o->width(), 150);
}

}  // namespace
}  // namespace formula
