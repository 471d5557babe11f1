/*
 * Shows message pages on a scripted console, singly through H_POPUPWINDOW and as a set through
 * H_MESSAGES. The set call takes a record of pages and a start index by reference, pages through
 * them by key or mouse button, and gives the index of the page it ended on. Timed probes read the
 * title or the help row while the call is blocked, so probes and keys must be queued before it.
 */
#include "framework/ui/message_window.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"

namespace ui {
namespace {

using testing::Console;

// Edges are left empty so that the window sizes and centres itself from its title and lines.
Value page(const std::string& title, std::initializer_list<const char*> lines) {
  auto list = xb::make_array();
  for (const char* l : lines) list->items.emplace_back(l);
  return H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value(title), Value(), Value(list));
}

TEST(MessageWindow, GeometryAndLines) {
  Console c;
  Window w(page("Titlu", {"prima linie", "a doua"}));
  H_CREATEWINDOW(w.value());
  // 2 lines + 2 + 2 for the title; the longest text (11) + 4.
  EXPECT_EQ(w.top(), 9);
  EXPECT_EQ(w.bottom(), 14);
  EXPECT_EQ(w.left(), 32);
  EXPECT_EQ(w.right(), 46);
  EXPECT_EQ(c.bytes(12, 34, 12), "prima linie ");
  EXPECT_EQ(c.bytes(13, 34, 12), "a doua      ");
}

TEST(MessageWindow, EnterAndEscBothReturnFalse) {
  for (const char* key : {"Enter", "Esc"}) {
    Console c;
    c.script().key(key);
    EXPECT_FALSE(H_POPUPWINDOW(page("", {"x"})).logical_or(true));
  }
}

TEST(MessageWindow, PagingGoesRoundAndReportsTheLastPage) {
  Console c;
  std::vector<std::string> shown;
  auto note = [&] { shown.push_back(Window(active_window()).title()); };
  c.clock->at(0.5, note);
  c.clock->at(1.5, note);
  c.clock->at(2.5, note);
  c.script().at(1).key("PgUp").at(2).key("PgDn").at(3).key("Esc");
  // The empty second entry is no page but keeps its number, so "Trei" is page 4. PgUp from page 1
  // wraps round to it, and PgDn wraps back to 1.
  const Value pages = make_record({page("Unu", {"1"}), Value(), page("Doi", {"2"}), page("Trei", {"3"})});
  int start = 1;
  EXPECT_EQ(H_MESSAGES(pages, start), 1);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"Unu", "Trei", "Unu"}));

  c.script().key("PgUp").key("Esc");
  start = 1;
  // The result is the position in the record, empty entry included: 4, although only three pages
  // can be shown.
  EXPECT_EQ(H_MESSAGES(pages, start), 4);
  EXPECT_EQ(start, 4);

  // Three pages from the first: PgUp shows the third, Esc ends there.
  c.script().key("PgUp").key("Esc");
  auto three = xb::make_array({page("A", {"1"}), page("B", {"2"}), page("C", {"3"})});
  // Called by name, the start index travels as a reference to a shared cell, and the page reached
  // must be written back through it.
  auto cell = std::make_shared<Value>(Value(1));
  EXPECT_EQ(xb::call("H_MESSAGES", {Value(three), xb::make_ref(cell)}).num(), 3);
  EXPECT_EQ(cell->num(), 3);
}

TEST(MessageWindow, OnePageHasNoPagingAndEndsAfterIt) {
  Console c;
  std::string help_row;
  c.clock->at(0.5, [&] { help_row = c.row_text(24); });
  c.script().at(1).key("PgDn").at(2).key("Enter");
  // The start index lies beyond the only page, and the call still shows that page and returns 1.
  int start = 7;
  const Value pages = make_record({page("Singura", {"x"})});
  EXPECT_EQ(H_MESSAGES(pages, start), 1);
  EXPECT_EQ(c.tones(150), 1);  // PgDn means nothing on a single page
  EXPECT_NE(help_row.find("Enter,ESC-revenire ..."), std::string::npos) << help_row;
  EXPECT_FALSE(find_key(Window(element(pages, 1)).exit_keys(), 3).valid());
  // A record with no page in it has nothing to wait for and gives 0.
  EXPECT_EQ(H_MESSAGES(make_record({Value()}), start), 0);
}

TEST(MessageWindow, PagesWithAMouseGetPagingButtons) {
  Console c;
  c.mouse_on();
  std::string bar;
  c.clock->at(0.5, [&] { bar = c.row_text(24); });
  const Value pages = make_record({page("Unu", {"1"}), page("Doi", {"2"})});
  int start = 1;
  // Click ">>" on the bottom bar, then Esc on the second page.
  c.script().at(1).click(24, 40).wait(1).key("Esc");
  // Paging goes round, so with two pages either direction from page 1 leads to page 2, where Esc
  // ends the call.
  EXPECT_EQ(H_MESSAGES(pages, start), 2);
  EXPECT_NE(bar.find(" Help   Fx   <<   >>   Esc "), std::string::npos) << bar;
}

TEST(MessageWindow, APageOfAnotherKindEndsTheProgram) {
  Console c;
  c.script().key("Enter");
  const Value other =
      H_NEWWINDOW("", Value(2), Value(2), Value(5), Value(20), Value(""), Value(), Value(), Value(), Value());
  int start = 1;
  // The page's kind is checked by H_MESSAGES itself: an ordinary window leads to an error message
  // and exit code 2 rather than to a return value.
  EXPECT_EQ(testing::exit_code_of([&] { H_MESSAGES(make_record({other}), start); }), 2);
  EXPECT_NE(c.console().find("EROARE: Nu este fereastra de tip: MESSAGE !"), std::string::npos);
}

}  // namespace
}  // namespace ui
