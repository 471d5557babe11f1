// HTML pages to readable text, as HTMLTOOEM, HTMLTOANSI and THTMLDOCUMENT
// give it to stored expressions.
#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace xb::html {
namespace {

using xb::testing::TestRuntime;

// The fallback text makes a result that is not a string differ from an empty one, which several
// pages rightly give.
std::string oem(std::string_view page) { return xb::call("HTMLTOOEM", {Value(page)}).str_or("<not text>"); }

// Paragraphs and headings are set off by a blank line, while div, li and tr only start a new line,
// and breaks at either end are dropped. Numeric codes that name no character become a question
// mark: zero, the surrogate D800, and 1114112, one past the last code point. The cedilla and comma
// forms of s and t share one byte each.
TEST(HtmlText, TagsGoEntitiesDecodeLinesStay) {
  TestRuntime t;
  const struct {
    const char* page;
    const char* text;
  } cases[] = {
      {"<b>Curs</b> <i>BNR</i>", "Curs BNR"},
      {"a<br>b<BR/>c<br />d", "a\r\nb\r\nc\r\nd"},
      {"<p>one</p><p>two</p>", "one\r\n\r\ntwo"},
      {"<h1>Title</h1>text<div>block</div>after", "Title\r\n\r\ntext\r\nblock\r\nafter"},
      {"<ul><li>a</li><li>b</li></ul>", "a\r\nb"},
      {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2\r\n3"},
      {"  many \n\t spaces   here  ", "many spaces here"},
      {"<pre>a  b\n  c</pre>x", "a  b\r\n  c\r\nx"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &apos;", "<tag> & \"q\" '"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&nbsp;x&nbsp;&nbsp;y  z", " x  y z"},  // a hard blank is kept
      {"&unknown; & alone &#; &#xZZ;", "&unknown; & alone &#; &#xZZ;"},
      {"&#0;&#xD800;&#1114112;", "???"},
      {"&Abreve;&abreve;&acirc;&icirc;&scedil;&tcedil;&#x219;&#x21B;", "\xC6\xC7\x83\x8C\xAD\xEE\xAD\xEE"},
      {"&bdquo;Da&rdquo; &ndash; &hellip; &euro;", "\"Da\" - ... EUR"},
      {"<script>var a = '<b>x</b>';</script>shown<style>p{}</style>", "shown"},
      {"<html><head><title>T</title><meta charset='utf-8'></head><body>corp</body></html>", "corp"},
      {"a<!-- <b>hidden</b> -->b<!DOCTYPE html>c<?php x ?>d", "abcd"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"<a href=\"x>y\">link</a>", "link"},
      {"<unclosed", ""},
      {"<script>never closed", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(oem(c.page), c.text) << c.page;
}

// A declared charset decides first. Without one, bytes that form valid UTF-8 are read so, and
// others are taken as the runtime's own text. C7 EE falls in the second group, because C7 opens a
// two-byte sequence and EE cannot continue it. A leading byte order mark leaves no trace.
TEST(HtmlText, ThePageCharsetDecidesHowBytesRead) {
  TestRuntime t;
  const struct {
    std::string page;
    std::string text;
  } cases[] = {
      {"<p>\xC4\x83\xC8\x9B</p>", "\xC7\xEE"},                                        // valid UTF-8
      {"<p>\xC7\xEE</p>", "\xC7\xEE"},                                                // not UTF-8: a runtime text
      {"<meta charset=\"windows-1250\"><p>\xE3\xFE</p>", "\xC7\xEE"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xE9", "\x82"},
      {"<meta charset=utf-8>\xEF\xBB\xBF\xC3\xA9", "\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(oem(c.page), c.text) << c.page;
  // The same text in windows-1250 for HTMLTOANSI.
  EXPECT_EQ(xb::call("HTMLTOANSI", {Value("<p>&abreve;&icirc;</p>")}).str_or(""), "\xE3\xEE");
  // A number gives an empty string. The "?" would show up if the result were not a string at all.
  EXPECT_EQ(xb::call("HTMLTOANSI", {Value(5)}).str_or("?"), "");
}

TEST(HtmlText, ADocumentReadsItsTitleAndText) {
  TestRuntime t;
  // The page goes through a variable so that the evaluated text can name it. H is created by the
  // next call and kept in the runtime for the later ones.
  rt().vars.assign("P", Value("<html><head><title> Cursuri  BNR </title></head><body><h2>Azi</h2>EUR 4,97</body></html>"));
  eval_text("H := THtmlDocument():New(P)");
  EXPECT_EQ(eval_text("H:Title()").str_or(""), "Cursuri BNR");
  EXPECT_EQ(eval_text("H:Text()").str_or(""), "Azi\r\n\r\nEUR 4,97");
  EXPECT_EQ(eval_text("H:ToString()").str_or(""), rt().vars.get("P").str());
}

}  // namespace
}  // namespace xb::html
