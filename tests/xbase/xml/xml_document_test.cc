// XML documents, nodes and iterators as stored expressions use them.
#include <gtest/gtest.h>

#include <vector>

#include "xbase/net/loopback_server.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/objects/create_object.h"
#include "xbase/io/io_fixture.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/xml/tree.h"

namespace xb::xml {
namespace {

// A rate file of the kind the national bank publishes (UTF-8, a namespace,
// a multiplier on some rates, Romanian letters in the header).
const char* const kRates =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<DataSet xmlns=\"http://www.bnr.ro/xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "  <Header>\n"
    "    <Publisher>Banca Na\xC8\x9Bional\xC4\x83 a Rom\xC3\xA2niei</Publisher>\n"
    "    <PublishingDate> 2024-01-12 </PublishingDate>\n"
    "    <MessageType>DR</MessageType>\n"
    "  </Header>\n"
    "  <Body>\n"
    "    <Subject>Reference rates</Subject>\n"
    "    <OrigCurrency>RON</OrigCurrency>\n"
    "    <Cube date=\"2024-01-12\">\n"
    "      <Rate currency=\"EUR\">4.9742</Rate>\n"
    "      <Rate currency=\"HUF\" multiplier=\"100\">1.2969</Rate>\n"
    "      <Rate currency=\"USD\">4.5315</Rate>\n"
    "    </Cube>\n"
    "  </Body>\n"
    "</DataSet>\n";

class XmlDocument : public io::testing::IoTest {
 protected:
  static Value ev(std::string_view text) { return eval_text(text); }
  static std::string str(std::string_view text) { return ev(text).str_or("<not text>"); }

  // Every Rate of the document in D as "currency/multiplier/value".
  static std::vector<std::string> rates() {
    std::vector<std::string> out;
    for (ev("R := D:FindFirst('Rate')"); ev("R").is_object(); ev("R := D:FindNext()")) {
      const Value multiplier = ev("R:GetAttribute('multiplier')");
      out.push_back(str("R:GetAttribute('currency')") + "/" + multiplier.str_or("-") + "/" + str("R:cData"));
    }
    return out;
  }
  const std::vector<std::string> kExpected = {"EUR/-/4.9742", "HUF/100/1.2969", "USD/-/4.5315"};
};

TEST_F(XmlDocument, ReadsTheBankRatesFromAFile) {
  make_file("rates.xml", kRates);
  rt().vars.assign("F", Value(path("rates.xml")));
  ev("D := TXmlDocument():New(MEMOREAD(F))");
  ASSERT_EQ(ev("D:nStatus").num_or(-1), 1) << str("D:cError");
  EXPECT_EQ(rates(), kExpected);
  EXPECT_EQ(str("D:FindFirst('DataSet'):GetAttribute('xmlns')"), "http://www.bnr.ro/xsd");
  EXPECT_EQ(str("ALLTRIM(D:FindFirst('PublishingDate'):cData)"), "2024-01-12");
  EXPECT_EQ(str("D:FindFirst('Cube', 'date'):GetAttribute('date')"), "2024-01-12");
  EXPECT_EQ(ev("D:FindFirst('Rate', 'currency', 'USD'):nBeginLine").num_or(-1), 14);
  EXPECT_EQ(ev("TXmlNode():New(0, 'x'):nBeginLine").num_or(-1), 0);
  // Texts come in code page 852; the comma-below t of the file becomes the cedilla t.
  EXPECT_EQ(str("D:FindFirst('Publisher'):cData"), utf8_to_cp852("Banca Na\xC5\xA3ional\xC4\x83 a Rom\xC3\xA2niei"));
  // The rate as the download computes it.
  EXPECT_EQ(str("STR(ROUND(VAL(D:FindFirst('Rate', 'multiplier'):cData) / 100, 6), 12, 6)"), "    0.012969");

  // The file behind an open handle reads the same.
  ev("H := FOPEN(F)");
  ev("D := TXmlDocument():New(H)");
  ev("FCLOSE(H)");
  EXPECT_EQ(rates(), kExpected);
}

TEST_F(XmlDocument, ReadsTheBankRatesFetchedFromALoopbackServer) {
  net::testing::LoopbackServer server([](const std::string& request) {
    return request.starts_with("GET /nbrfxrates.xml ") ? net::testing::http_answer(200, "OK", kRates)
                                                         : net::testing::http_answer(404, "Not Found", "");
  });
  rt().vars.assign("U", Value(server.url("/nbrfxrates.xml")));
  ev("O := TIpClientHttp():New(U)");
  ev("O:nConnTimeout := 20000");
  ASSERT_TRUE(ev("O:Open()").logical_or(false));
  ev("D := TXmlDocument():New(O:ReadAll())");
  ev("O:Close()");
  EXPECT_EQ(rates(), kExpected);
}

TEST_F(XmlDocument, BadDocumentsGiveAnErrorWithItsPlace) {
  std::string deep;
  std::string deep_end;
  for (int i = 0; i < 100000; ++i) deep += "<a>", deep_end += "</a>";
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>";
  const struct {
    std::string text;
    int error, line, column;
  } cases[] = {
      {"<a>\n  <b>x</a>", 3, 2, 9},                            // unclosed tag
      {"<a>\n<b attr=1/></a>", 3, 2, 9},                       // attribute without quotes
      {"<a>ab\xE2" "c</a>", 4, 1, 6},                          // bytes that are not UTF-8
      {"<a>x&#x1999999;</a>", 4, 1, 5},                        // references to no character, at the reference
      {"<a>x&#0;y</a>", 4, 1, 5},
      {"<a>\n<b c=\"&#xD800;\"/></a>", 4, 2, 7},
      {"<a>&#1114112;</a>", 4, 1, 4},
      {"<a>&#x1F;</a>", 4, 1, 4},
      {"<a>\n <b c=\"1\" d=\"2\" c=\"3\"/></a>", 3, 2, 3},  // an attribute twice: at its element
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><a/>", 5, 0, 0},
      {deep + deep_end, 6, 1, 3002},                            // the 1001st level
      {deep, 3, 1, 300000},                                      // never closed
      {"", 7, 0, 0},
      {"just text", 7, 0, 0},
      {std::string("<a>\0</a>", 8), 3, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    rt().vars.assign("T", Value(c.text));
    ev("D := TXmlDocument():New(T)");
    EXPECT_EQ(ev("D:nStatus").num_or(-1), 0);
    EXPECT_EQ(ev("D:nError").num_or(-1), c.error) << str("D:cError");
    EXPECT_EQ(ev("D:nLine").num_or(-1), c.line);
    EXPECT_EQ(ev("D:nColumn").num_or(-1), c.column);
    EXPECT_FALSE(str("D:cError").empty());
    EXPECT_TRUE(ev("D:FindFirst('a')").is_nil());
    EXPECT_EQ(str("D:ToString()"), "");
  }
  // In comments and CDATA sections "&#0;" is plain text; allowed
  // references stand for their characters.
  rt().vars.assign("T", Value("<a><!-- &#0; --><![CDATA[&#0;]]><b c=\"&#x41;&#66;\">&#x10FFFF;&#9;</b></a>"));
  ev("D := TXmlDocument():New(T)");
  EXPECT_EQ(ev("D:nError").num_or(-1), 0) << str("D:cError");
  EXPECT_EQ(str("D:FindFirst('b'):GetAttribute('c')"), "AB");
  // A text past the bound is refused before any parse.
  Tree big;
  EXPECT_EQ(big.parse(std::string(kMaxDocumentBytes + 1, ' ')).code, kTooLarge);
  // Entity definitions are never expanded: the reference stays as written.
  rt().vars.assign("T", Value(bomb));
  ev("D := TXmlDocument():New(T)");
  EXPECT_EQ(ev("D:nStatus").num_or(-1), 1) << str("D:cError");
  EXPECT_EQ(str("D:FindFirst('lolz'):cData"), "&lol3;");
}

TEST_F(XmlDocument, OtherEncodingsAreReadIntoCodePage852) {
  const struct {
    std::string text;
    std::string data;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"IBM852\"?><a>\xC7\xEE</a>", "\xC7\xEE"},
      {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xE3\xFE</a>", "\xC7\xEE"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE2</a>", "\x83"},
      {"\xEF\xBB\xBF<a>\xC4\x83</a>", "\xC7"},
      {std::string("\xFF\xFE<\0a\0>\0\x03\x01<\0/\0a\0>\0", 18), "\xC7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rt().vars.assign("T", Value(c.text));
    ev("D := TXmlDocument():New(T)");
    ASSERT_EQ(ev("D:nStatus").num_or(-1), 1) << str("D:cError");
    EXPECT_EQ(str("D:FindFirst('a'):cData"), c.data);
  }
  // Written back, the document is UTF-8 and says so.
  rt().vars.assign("T", Value("<?xml version=\"1.0\" encoding=\"IBM852\"?><a>\xC7</a>"));
  ev("D := TXmlDocument():New(T)");
  EXPECT_EQ(str("D:ToString()"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC4\x83</a>");
}

TEST_F(XmlDocument, BuildsChangesAndWritesADocument) {
  ev("D := TXmlDocument():New()");
  ev("R := D:oRoot:AddBelow(TXmlNode():New(0, 'Rates', HASH('year', '2024')))");
  ev("C := R:AddBelow(TXmlNode():New(0, 'Rate', HASH('currency', 'EUR'), '4.97'))");
  ev("R:AddBelow(TXmlNode():New(1, , , ' ' + CHR(199) + ' '))");
  ev("C:InsertAfter(TXmlNode():New(0, 'Rate', HASH('currency', 'USD'), '4.53'))");
  ev("C:SetAttribute('note', 'a<b & \"c\"')");
  EXPECT_EQ(str("D:ToString(1)"),
            "<Rates year=\"2024\">\n"
            "  <Rate currency=\"EUR\" note=\"a&lt;b &amp; &quot;c&quot;\">4.97</Rate>\n"
            "  <Rate currency=\"USD\">4.53</Rate>\n"
            "  <!-- \xC4\x83 -->\n"
            "</Rates>\n");
  EXPECT_EQ(str("D:ToString()"),
            "<Rates year=\"2024\"><Rate currency=\"EUR\" note=\"a&lt;b &amp; &quot;c&quot;\">4.97</Rate>"
            "<Rate currency=\"USD\">4.53</Rate><!-- \xC4\x83 --></Rates>");
  // Written with a declaration, read back the same.
  rt().vars.assign("F", Value(path("out.xml")));
  EXPECT_TRUE(ev("D:Write(F, 2)").logical_or(false));
  EXPECT_EQ(contents("out.xml").substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<");
  ev("E := TXmlDocument():New(MEMOREAD(F))");
  EXPECT_EQ(str("E:ToString()"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + str("D:ToString()"));

  // Data and names are changed through assignment.
  ev("C:cData := 'x' + CHR(199)");
  ev("C:cName := 'Curs'");
  EXPECT_EQ(str("C:ToString()"), "<Curs currency=\"EUR\" note=\"a&lt;b &amp; &quot;c&quot;\">x\xC4\x83</Curs>");
  ev("C:aAttributes := HASH('k', 'v')");
  EXPECT_EQ(str("C:ToString()"), "<Curs k=\"v\">x\xC4\x83</Curs>");
  EXPECT_EQ(str("HGET(C:aAttributes, 'k')"), "v");
  EXPECT_EQ(str("VALTYPE(C:ToArray()[3])"), "H");
  EXPECT_EQ(ev("C:ToArray()[1]").num_or(-1), 0);
}

TEST_F(XmlDocument, NodesWalkMoveAndStayValid) {
  rt().vars.assign("T", Value("<r><a><b>1</b><c/></a><d>mixed<e/>tail</d></r>"));
  ev("D := TXmlDocument():New(T)");
  ev("A := D:FindFirst('a')");
  EXPECT_EQ(str("A:oChild:cName"), "b");
  EXPECT_EQ(str("A:oChild:cData"), "1");
  EXPECT_TRUE(ev("A:oChild:oChild").is_nil());  // text-only content is data, not a child
  EXPECT_EQ(str("A:oChild:oNext:cName"), "c");
  EXPECT_EQ(str("A:oChild:oNext:oPrev:cName"), "b");
  EXPECT_EQ(str("A:oParent:cName"), "r");
  EXPECT_EQ(ev("A:oParent:oParent:nType").num_or(-1), 6);
  EXPECT_TRUE(ev("A:oParent:oParent:oParent").is_nil());
  EXPECT_EQ(str("A:oChild:Path()"), "/r/a/b");
  EXPECT_EQ(ev("A:oChild:Depth()").num_or(-1), 3);
  // Mixed content shows its text as text nodes.
  EXPECT_EQ(ev("D:FindFirst('d'):oChild:nType").num_or(-1), 4);
  EXPECT_EQ(str("D:FindFirst('d'):oChild:cData"), "mixed");
  // NextInTree walks the whole document in order.
  std::string order;
  for (ev("N := D:oRoot:oChild"); ev("N").is_object(); ev("N := N:NextInTree()")) {
    if (ev("N:nType").num_or(-1) == 0) {
      order += str("N:cName");
    } else {
      order += '(';
      order += str("N:cData");
      order += ')';
    }
  }
  EXPECT_EQ(order, "rabcd(mixed)e(tail)");

  // Unlinked, a node leaves the tree and is still usable.
  ev("B := A:oChild");
  ev("B:Unlink()");
  EXPECT_TRUE(ev("B:oParent").is_nil());
  EXPECT_EQ(str("B:cData"), "1");
  EXPECT_EQ(str("A:ToString()"), "<a><c/></a>");
  // A node cannot go below itself or its own descendant.
  EXPECT_TRUE(ev("A:oChild:AddBelow(A)").is_nil());
  EXPECT_TRUE(ev("A:AddBelow(A)").is_nil());
  // Moved into another document, the node object follows it there.
  ev("E := TXmlDocument():New('<x/>')");
  EXPECT_TRUE(ev("E:FindFirst('x'):AddBelow(A)").is_object());
  EXPECT_EQ(str("A:oParent:cName"), "x");
  EXPECT_EQ(str("E:ToString()"), "<x><a><c/></a></x>");
  EXPECT_EQ(str("D:ToString()"), "<r><d>mixed<e/>tail</d></r>");
  // Clones are free nodes.
  ev("K := E:FindFirst('a'):CloneTree()");
  EXPECT_TRUE(ev("K:oParent").is_nil());
  EXPECT_EQ(str("K:ToString()"), "<a><c/></a>");
  EXPECT_EQ(str("E:FindFirst('a'):Clone():ToString()"), "<a/>");
  // Reading again makes a new tree; nodes of the old one stay readable.
  ev("D:Read('<z/>')");
  EXPECT_EQ(str("B:cData"), "1");
  EXPECT_EQ(str("D:ToString()"), "<z/>");
}

TEST_F(XmlDocument, IteratorsScanAndMatch) {
  rt().vars.assign("T", Value("<r><g n='1'><i k='EUR'>4.9</i><i k='USD'>4.5</i></g><g n='2'><i k='EUR'>5</i></g>"
                              "<h><i k='GBP'>5.7</i></h></r>"));
  ev("D := TXmlDocument():New(T)");
  auto walk = [](std::string_view first, std::string_view next) {
    std::string out;
    for (Value n = ev(first); n.is_object(); n = ev(next)) {
      rt().vars.assign("N", n);
      out += str("N:cName");
      if (str("VALTYPE(N:GetAttribute('k'))") == "C") {
        out += ':';
        out += str("N:GetAttribute('k')");
      }
      out += ' ';
    }
    return out;
  };
  ev("G := D:FindFirst('g')");
  ev("I := TXmlIterator():New(G)");
  EXPECT_EQ(walk("I:Next()", "I:Next()"), "i:EUR i:USD ");  // the subtree below the top, not beyond
  EXPECT_EQ(str("I:Rewind():GetNode():cName"), "g");
  ev("S := TXmlIteratorScan():New(D:oRoot)");
  EXPECT_EQ(walk("S:Find('i', 'k', 'EUR')", "S:Next()"), "i:EUR i:EUR ");
  EXPECT_EQ(walk("S:Find(, , 'GBP')", "S:Next()"), "i:GBP ");
  EXPECT_EQ(walk("S:Find(, , , '5')", "S:Next()"), "i:EUR ");
  EXPECT_EQ(walk("S:Find('g', 'n')", "S:Next()"), "g g ");
  ev("X := TXmlIteratorRegex():New(D:oRoot)");
  EXPECT_EQ(walk("X:Find('^i$', 'k', '^(EUR|GBP)$')", "X:Next()"), "i:EUR i:EUR i:GBP ");
  EXPECT_EQ(walk("X:Find(, , , '^5')", "X:Next()"), "i:EUR i:GBP ");
  EXPECT_EQ(walk("D:FindFirstRegex('^[gh]$')", "D:FindNextRegex()"), "g g h ");
  // A pattern that does not compile is an argument error.
  try {
    ev("X:Find('(')");
    ADD_FAILURE() << "no error";
  } catch (const ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::Arg);
  }
}

TEST_F(XmlDocument, CreateObjectKnowsOnlyRegisteredClasses) {
  try {
    ev("CREATEOBJECT('Excel.Application')");
    ADD_FAILURE() << "no error";
  } catch (const ErrorException& e) {
    EXPECT_EQ(e.error.gen_code, ErrorCode::Unsupported);
    EXPECT_EQ(e.error.operation, "CREATEOBJECT");
    EXPECT_EQ(e.error.args->at1(1).str_or(""), "Excel.Application");
  }
  // A class registered by a layer above is made with the arguments after its name.
  objects::register_object_class(*rt().registry, "Test.Counter",
                                 [](Args& a) { return Value(a.str(0) + "/" + std::to_string(a.count())); });
  EXPECT_EQ(str("CREATEOBJECT('test.counter', 'x', 2)"), "x/2");
}

}  // namespace
}  // namespace xb::xml
