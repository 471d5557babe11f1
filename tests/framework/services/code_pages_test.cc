// Folding and HTML escaping of code pages 852, 437 and 1250, checked
// against python3's codecs and unicodedata.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "framework/services/service_fixture.h"
#include "framework/services/text_tools.h"
#include "xbase/stdlib/codepage.h"

namespace services {
namespace {

using testing::ServiceRuntime;

// Lines "page byte unicode base" for every byte 128-255 the page defines
// (unicode 0 when it does not; base "-" when the character is no Latin
// letter).
std::vector<std::string> python_lines() {
  FILE* p = ::popen(
      "python3 -c \"\n"
      "import unicodedata, re\n"
      "for page in ('852', '437', '1250'):\n"
      "  for b in range(128, 256):\n"
      "    try: ch = bytes([b]).decode('cp' + page)\n"
      "    except UnicodeDecodeError: print(page, b, 0, '-'); continue\n"
      "    m = re.match(r'LATIN (SMALL|CAPITAL) LETTER ([A-Z])( |$)', unicodedata.name(ch, ''))\n"
      "    base = '-' if not m else (m.group(2).lower() if m.group(1) == 'SMALL' else m.group(2))\n"
      "    print(page, b, ord(ch), base)\n"
      "\"",
      "r");
  std::vector<std::string> lines;
  if (p == nullptr) return lines;
  char buf[64];
  while (std::fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
  ::pclose(p);
  return lines;
}

TEST(CodePages, FoldingAndEscapingAgreeWithPython) {
  ServiceRuntime t;
  const std::vector<std::string> lines = python_lines();
  ASSERT_EQ(lines.size(), 3u * 128u) << "python3 is needed";
  int letters = 0;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string page, base;
    int byte = 0;
    long code = 0;
    in >> page >> byte >> code >> base;
    const std::string one(1, static_cast<char>(byte));
    const std::string html = H_CVHTML(xb::Value(one), xb::Value(false), xb::Value(page));
    EXPECT_EQ(html, code == 0 ? std::string(" ") : "&#" + std::to_string(code) + ";") << page << " " << byte;
    if (base == "-" || (page == "852" && byte == 0x92)) continue;  // 0x92 (ĺ) folds to "I" as stored keys need
    ++letters;
    EXPECT_EQ(H_CVCHAR(xb::Value(one), xb::Value(page)), base) << page << " " << byte;
  }
  EXPECT_GT(letters, 150);
  EXPECT_EQ(H_CVCHAR(xb::Value("\x92"), xb::Value("852")), "I");
  EXPECT_EQ(H_CVCHAR(xb::Value("\x92")), "I");

  // ă â î ş ţ Ă Â Î Ş Ţ with the default table and with "852".
  const std::string romanian = xb::utf8_to_cp852("ăâîşţĂÂÎŞŢ");
  EXPECT_EQ(H_CVCHAR(xb::Value(romanian)), "aaistAAIST");
  EXPECT_EQ(H_CVCHAR(xb::Value(romanian), xb::Value("852")), "aaistAAIST");
}

TEST(CodePages, MarkupNeedsTheSameWholeIdentifier) {
  ServiceRuntime t;
  struct {
    const char* text;
    bool markup;
  } cases[] = {{"<a></ab>", false}, {"<a></a>", true}, {"<ab></a>", false}, {"< B >x</ b >", true},
               {"<a></a_1>", false}, {"<x><a></a>", true}, {"</a><a>", false}, {"<a>", false}};
  for (const auto& c : cases) EXPECT_EQ(H_ISHTMXML(c.text), c.markup) << c.text;
}

}  // namespace
}  // namespace services
