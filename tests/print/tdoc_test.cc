// "#"-templates to Word XML and back: template lines as Courier New
// paragraphs, escaping and decoding, placeholders joined across runs, broken
// placeholders, documents as a word processor saves them.
#include "print/tdoc.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "xbase/stdlib/codepage.h"

namespace print {
namespace {

const std::string kHead =
    "<?xml version=\"1.0\"?>\r\n<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
    "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\">\r\n<w:body>\r\n";
const std::string kTail = "</w:body>\r\n</w:wordDocument>";

std::string tdoc(const std::string& body) { return "#INCEPUT\r\n" + body + "\r\n#SFIRSITFORMULAR"; }

TEST(TdocToXml, TemplateLinesBecomeCourierParagraphsTheRestIsCopied) {
  const std::string body = kHead + "<w:p><w:r><w:t>{NUME}</w:t></w:r></w:p>\r\n   #IF A < B & C\r\n#ENDIF\r\n" + kTail;
  const std::string xml = TDOCTOXML(tdoc(body));
  EXPECT_EQ(xml.find("#INCEPUT"), std::string::npos);
  EXPECT_EQ(xml.find("SFIRSITFORMULAR"), std::string::npos);
  EXPECT_NE(xml.find("<w:t>   #IF A &lt; B &amp; C</w:t>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("<w:t>{NUME}</w:t></w:r></w:p>\r\n"), std::string::npos);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str())) << xml;
  int courier = 0;
  for (pugi::xml_node p : d.child("w:wordDocument").child("w:body").children("w:p")) {
    if (std::string(p.child("w:r").child("w:rPr").child("w:rFonts").attribute("w:ascii").value()) == "Courier New" &&
        std::string(p.child("w:pPr").child("w:rPr").child("wx:font").attribute("wx:val").value()) == "Courier New") {
      ++courier;
    }
  }
  EXPECT_EQ(courier, 2);
}

TEST(TdocToXml, LfOnlyTextsAndMissingMarkers) {
  const std::string lf = TDOCTOXML("#INCEPUT\n<w:body>\n  #SAY X\n</w:body>\n#SFIRSITFORMULAR");
  // Copied lines keep their LF; the paragraph's lines end CR LF.
  EXPECT_EQ(lf.rfind("<w:body>\n<w:p>\r\n", 0), 0u) << lf;
  const std::string tail = "<w:t>  #SAY X</w:t>\r\n</w:r>\r\n</w:p>\r\n</w:body>";
  EXPECT_EQ(lf.substr(lf.size() - tail.size()), tail) << lf;
  EXPECT_EQ(TDOCTOXML("<w:body/>"), "<w:body/>");
  EXPECT_EQ(TDOCTOXML(""), "");
  EXPECT_EQ(TDOCTOXML("x # not a template line"), "x # not a template line");
}

// Romanian letters: the document is UTF-8 as declared (a word processor
// opens it), the template comes back in code page 852; the comma-below
// letters a word processor writes come back as the cedilla forms.
TEST(TdocToXml, RomanianLettersGoOutAsUtf8AndComeBackIn852) {
  const std::string letters = "\xC4\x83\xC3\xA2\xC3\xAE\xC5\x9F\xC5\xA3 \xC4\x82\xC3\x82\xC3\x8E\xC5\x9E\xC5\xA2";
  const std::string body = kHead + "<w:p><w:r><w:t>Situa" + xb::utf8_to_cp852("\xC5\xA3") + "ii</w:t></w:r></w:p>\r\n" +
                           "#SAY '" + xb::utf8_to_cp852(letters) + "'\r\n" + kTail;
  const std::string xml = TDOCTOXML(tdoc(body));
  pugi::xml_document d;
  ASSERT_TRUE(d.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) << xml;
  EXPECT_NE(xml.find("<w:t>#SAY '" + letters + "'</w:t>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Situa\xC5\xA3ii"), std::string::npos) << xml;
  const std::string back = XMLTOTDOC(xml);
  EXPECT_NE(back.find("\r\n#SAY '" + xb::utf8_to_cp852(letters) + "'\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("Situa" + xb::utf8_to_cp852("\xC5\xA3") + "ii"), std::string::npos) << back;
  // Saved by a word processor with the comma-below letters.
  std::string saved = xml;
  for (const auto& [cedilla, comma] : {std::pair<std::string, std::string>{"\xC5\x9F", "\xC8\x99"}, {"\xC5\xA3", "\xC8\x9B"}}) {
    for (std::size_t at = saved.find(cedilla); at != std::string::npos; at = saved.find(cedilla, at)) {
      saved.replace(at, cedilla.size(), comma);
    }
  }
  EXPECT_EQ(XMLTOTDOC(saved), XMLTOTDOC(xml));
}

struct RoundCase {
  const char* what;
  std::string line;
};

TEST(TdocRoundTrip, TemplateLinesComeBackIdentical) {
  const RoundCase cases[] = {
      {"leading blanks", "   #IF X"},
      {"markup characters", "#DO WHILE A < 3 .AND. B > 2 & C"},
      {"quote and apostrophe", "  #SAY \"it's\""},
      {"code page letter", "#SAY '\xc7'"},
  };
  for (const RoundCase& c : cases) {
    const std::string body = kHead + "<w:p><w:r><w:t>text</w:t></w:r></w:p>\r\n" + c.line + "\r\n" + kTail;
    const std::string back = XMLTOTDOC(TDOCTOXML(tdoc(body)));
    EXPECT_NE(back.find("\r\n" + c.line + "\r\n"), std::string::npos) << c.what << "\n" << back;
    EXPECT_EQ(back.rfind("#INCEPUT\r\n", 0), 0u) << c.what;
    EXPECT_EQ(back.substr(back.size() - 18), "\r\n#SFIRSITFORMULAR") << c.what;
  }
}

TEST(XmlToTdoc, PlaceholdersSplitAcrossRunsAreJoined) {
  const std::string doc = kHead +
                          "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Dl. {na</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                          "<w:r><w:t xml:space=\"preserve\">me} are {s</w:t></w:r><w:r><w:t>u</w:t></w:r><w:r><w:t>ma}"
                          "</w:t></w:r></w:p>" +
                          kTail;
  std::vector<std::string> errors;
  const std::string back = XMLTOTDOC(doc, &errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_NE(back.find("<w:t>Dl. {name}</w:t>"), std::string::npos) << back;
  EXPECT_NE(back.find("{suma}"), std::string::npos) << back;
  // No run property is lost: the skipped markup follows the brace.
  EXPECT_NE(back.find("<w:proofErr w:type=\"spellStart\"/>"), std::string::npos);
  EXPECT_NE(back.find("<w:b/>"), std::string::npos);
  const std::string xml = back.substr(10, back.size() - 10 - 18);
  pugi::xml_document d;
  EXPECT_TRUE(d.load_string(xml.c_str())) << xml;
}

TEST(XmlToTdoc, BrokenPlaceholders) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> errors;
    std::string kept;  // found in the result
  };
  const Case cases[] = {
      {"crosses a paragraph end", "<w:p><w:r><w:t>a {x</w:t></w:r></w:p><w:p><w:r><w:t>y} {z</w:t></w:r><w:r><w:t>w}</w:t></w:r></w:p>",
       {"Eroare la:{x"}, "<w:t>a {x</w:t>"},
      {"later placeholder still joined", "<w:p><w:r><w:t>{a</w:t></w:r></w:p><w:p><w:r><w:t>{b</w:t></w:r><w:r><w:t>c}</w:t></w:r></w:p>",
       {"Eroare la:{a"}, "<w:t>{bc}</w:t>"},
      {"unclosed to the end", "<w:p><w:r><w:t>{abc", {"Eroare la:{abc"}, "<w:t>{abc"},
      {"brace in markup only", "<w:p w:x=\"{\"><w:r><w:t>ok</w:t></w:r></w:p>", {}, "w:x=\"{\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const std::string back = XMLTOTDOC(c.body, &errors);
    EXPECT_EQ(errors, c.errors) << c.what;
    EXPECT_NE(back.find(c.kept), std::string::npos) << c.what << "\n" << back;
  }
}

TEST(XmlToTdoc, DocumentsAsAWordProcessorSavesThem) {
  // One long line, namespaces on paragraphs, attributes on w:t, the leading
  // blanks in a run of their own and a blank added at the end.
  const std::string doc =
      "<?xml version=\"1.0\"?><w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
      "xml:space=\"preserve\"><w:body><w:p xmlns:fo=\"urn:x\"><w:pPr><w:pStyle w:val=\"P1\"/></w:pPr><w:r><w:t>#INCEPUT"
      "</w:t></w:r></w:p><w:p xmlns:fo=\"urn:x\"><w:r><w:t>Text {A}</w:t></w:r></w:p><w:p xmlns:fo=\"urn:x\"><w:r><w:t"
      " xml:space=\"preserve\">   </w:t></w:r><w:r><w:t>#DO WHILE I &lt; 3 </w:t></w:r></w:p>\r\n  <w:p><w:r><w:t>"
      "#SFIRSITFORMULAR</w:t></w:r></w:p></w:body></w:wordDocument>";
  const std::string back = XMLTOTDOC(doc);
  EXPECT_NE(back.find("\r\n   #DO WHILE I < 3\r\n"), std::string::npos) << back;
  EXPECT_EQ(back.find("#INCEPUT", 1), std::string::npos) << back;
  EXPECT_EQ(back.find("#SFIRSITFORMULAR"), back.size() - 16);
  EXPECT_NE(back.find("\r\n xmlns:fo="), std::string::npos);  // declarations on a line of their own
  EXPECT_NE(back.find("<w:t>Text {A}</w:t>"), std::string::npos);
  // Line ends only between elements: CR LF texts give no doubled line ends.
  EXPECT_EQ(back.find("\r\n\r\n"), std::string::npos) << back;
  EXPECT_EQ(XMLTOTDOC(""), "#INCEPUT\r\n\r\n#SFIRSITFORMULAR");
}

}  // namespace
}  // namespace print
