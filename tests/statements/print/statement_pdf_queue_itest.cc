// A statement printed through a real text-to-PDF queue of a private CUPS
// scheduler: the PDF, read back, holds every line the job sent, whole (the
// figures right-aligned in their boxes, no line wrapped), on as many pages
// as the job has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "print/cups_scheduler.h"
#include "print/pdf_text.h"
#include "print/escape_text.h"
#include "print/job.h"
#include "platform/printers.h"
#include "statements/print/statement_print.h"
#include "xbase/blanks.h"

namespace statements::print {
namespace {

using ::print::testing::CupsScheduler;
using xb::Value;

StatementPrint pdf_queue_statement() {
  StatementPrint s;
  s.code = "A001";
  s.name = "Bilan\xEE prescurtat";  // t-cedilla in 852
  s.period = "2023";
  s.unit = "lei";
  s.company = "Societatea Demo SRL";
  TitleColumn c1{"Sold;initial", 16}, c2{"Sold;final", 16};
  PrintRow title;
  title.code = "0001";
  title.title = true;
  title.text = "Denumirea indicatorilor";
  title.columns = {c1, c2};
  title.columns.resize(15);
  s.rows.push_back(title);
  const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
      {"Imobiliz\xC7ri corporale", {"      66651.78", "     122914.21"}},
      {"Stocuri", {"       1234.50", "         -7.25"}},
      {"Capitaluri proprii", {"  999999999.99", "          0.00"}},
  };
  int n = 1;
  for (const auto& [text, values] : rows) {
    PrintRow r;
    r.code = "000" + std::to_string(++n);
    r.text = text;
    r.coda = "R" + r.code;
    r.values = values;
    r.values.resize(15);
    r.has_values = true;
    s.rows.push_back(r);
  }
  return s;
}

// The text or the PDF a queue received, once whole.
std::string received(const CupsScheduler& cups, const std::string& queue, std::string_view end) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::string got;
  while (std::chrono::steady_clock::now() < deadline) {
    got = cups.captured(queue);
    if (got.find(end) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return got;
}

struct StatementPdfQueue : ::testing::Test {
  void SetUp() override {
    if (!cups.reason.empty()) GTEST_SKIP() << cups.reason;
    ::setenv("CUPS_SERVER", cups.server.c_str(), 1);  // the list fixture pointed it elsewhere
    if (const std::string why = cups.add_pdf_queue("PDFQ"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(cups.add_queue("TEXTQ"));
    for (const char* q : {"TEXTQ", "PDFQ"}) ASSERT_TRUE(platform::cups_queue_ready(q)) << q;
  }

  // The statement to a WIN queue (ESC p NAME 0 names the queue).
  void print_statement(const StatementPrint& s, const std::string& queue) {
    ::print::PrintObject o = statement_print_object(s, "P");
    std::string sini = "1B,57,49,4E,1B,70";
    for (char c : queue) {
      char hex[4];
      std::snprintf(hex, sizeof hex, ",%02X", static_cast<unsigned char>(c));
      sini += hex;
    }
    o.set_init_sequence(::print::X_CVSECV(sini + ",00"));
    o.set_paper_type("A4");
    o.set_char_density(17, "");  // what the dialog takes for a list this wide on A4
    o.set_eject_mode(Value(true));
    ASSERT_TRUE(::print::run_job(o, [&] { RNDB_SPRINT(o, s); }));
  }

  ::print::testing::ListDir list;  // before the scheduler: its CUPS_SERVER is replaced in SetUp
  CupsScheduler cups;
};

TEST_F(StatementPdfQueue, ThePdfHoldsEveryLineWhole) {
  const StatementPrint s = pdf_queue_statement();
  print_statement(s, "TEXTQ");
  print_statement(s, "PDFQ");
  const std::string sent = received(cups, "TEXTQ", "\f");
  const std::string pdf = received(cups, "PDFQ", "%%EOF");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  const ::print::testing::PdfText text = ::print::testing::read_pdf_text(pdf);

  // The pages: one per form feed; A4 (portrait paper).
  EXPECT_EQ(text.pages, static_cast<int>(std::count(sent.begin(), sent.end(), '\f')));
  EXPECT_GT(text.pages, 0);
  EXPECT_EQ(text.width, 595);
  EXPECT_EQ(text.height, 842);

  // Every line sent, in order, one PDF line each (the filter draws a line
  // from its first mark: the blanks before it are a position).
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < sent.size()) {
    std::size_t end = sent.find('\n', from);
    if (end == std::string::npos) end = sent.size();
    std::string line = sent.substr(from, end - from);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\f'; });
    line = xb::trim(line);
    if (!line.empty()) lines.push_back(line);
    from = end + 1;
  }
  ASSERT_GT(lines.size(), 5u);
  std::string shown;
  for (const std::string& l : text.lines) shown.append(l).append("\n");
  std::size_t at = 0;
  for (const std::string& line : lines) {
    while (at < text.lines.size() && xb::trim(text.lines[at]) != line) ++at;
    ASSERT_LT(at, text.lines.size()) << "not in the PDF, or out of order: " << line << "\nthe PDF:\n" << shown;
  }
  // The figures, right-aligned beside their row's name (UTF-8 in the PDF).
  const std::vector<std::pair<std::string, std::vector<std::string>>> figures = {
      {"Imobiliz\xC4\x83ri corporale", {"66651.78", "122914.21"}},
      {"Stocuri", {"1234.50", "-7.25"}},
      {"Capitaluri proprii", {"999999999.99", "0.00"}},
  };
  for (const auto& [name, values] : figures) {
    const auto line = std::find_if(text.lines.begin(), text.lines.end(),
                                   [&](const std::string& l) { return l.find(name) != std::string::npos; });
    ASSERT_NE(line, text.lines.end()) << name;
    std::size_t after = line->find(name);
    for (const std::string& v : values) {
      const std::size_t found = line->find(" " + v, after);
      ASSERT_NE(found, std::string::npos) << v << " in " << *line;
      const std::size_t next = found + 1 + v.size();
      EXPECT_TRUE(next == line->size() || !std::isdigit(static_cast<unsigned char>((*line)[next]))) << *line;
      after = next;
    }
  }
}

}  // namespace
}  // namespace statements::print
