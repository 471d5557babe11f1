// Code-page conversions and the language routines offered to stored
// expressions. Texts are 852 bytes throughout; these convert at the edges
// (UTF-8 files, Windows "ANSI" text) and remember the program's choices.
#include <string>
#include <vector>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

CodepageSettings& settings() { return rt().state<CodepageSettings>(); }

// A conversion of one text argument; anything but a text is an argument
// error.
template <std::string (*Convert)(std::string_view)>
NativeFn text_conversion(std::string_view name) {
  return [name](Args& a) -> Value {
    if (!a[0].is_string()) return arg_error(name, subcode::kCodepage, a);
    return Value(Convert(a[0].str()));
  };
}

enum class Page { Cp852, Cp1250, Cp437, Utf8 };

// Which page a code-page name means. The program's own page (852) is also
// what an empty or unknown name means: that is what its texts are in.
Page page_named(std::string_view name) {
  std::string id = upper_name(name);
  if (id.empty()) id = upper_name(settings().codepage);
  if (id == "UTF8" || id == "UTF-8") return Page::Utf8;
  if (id.find("1250") != std::string::npos || id.ends_with("WIN")) return Page::Cp1250;
  if (id.find("437") != std::string::npos) return Page::Cp437;
  return Page::Cp852;
}

// A text's characters as meant (control bytes stay control characters).
std::vector<char32_t> decode(std::string_view s, Page page) {
  std::vector<char32_t> out;
  if (page == Page::Utf8) {
    for (std::size_t i = 0; i < s.size();) out.push_back(read_utf8(s, i));
    return out;
  }
  out.reserve(s.size());
  for (char ch : s) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b < 128) {
      out.push_back(b);
    } else if (page == Page::Cp1250) {
      out.push_back(cp1250_to_unicode(b));
    } else if (page == Page::Cp437) {
      out.push_back(cp437_to_unicode(b));
    } else {
      out.push_back(cp852_to_unicode(b));
    }
  }
  return out;
}

unsigned char encode_single(char32_t c, Page page) {
  if (c < 128) return static_cast<unsigned char>(c);
  if (page == Page::Cp852) {
    const unsigned char b = unicode_to_cp852(c);
    return b < 128 ? '?' : b;  // a glyph of a control byte is not text
  }
  for (int b = 128; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    if ((page == Page::Cp1250 ? cp1250_to_unicode(byte) : cp437_to_unicode(byte)) == c) return byte;
  }
  return '?';
}

std::string encode(const std::vector<char32_t>& chars, Page page) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (page == Page::Utf8) {
      append_utf8(out, c);
    } else {
      out += static_cast<char>(encode_single(c, page));
    }
  }
  return out;
}

// HB_TRANSLATE(text, from, to): from one code page to another; an absent
// name means the program's page.
Value hb_translate(Args& a) {
  if (!a[0].is_string()) return arg_error("HB_TRANSLATE", subcode::kCodepage, a);
  const Page from = page_named(a.str(1));
  const Page to = page_named(a.str(2));
  if (from == to) return a[0];
  return Value(encode(decode(a[0].str(), from), to));
}

// HB_SETCODEPAGE, HB_SETTERMCP, HB_SETDISPCP: set the name when one is
// given, return the previous one.
Value set_name(Args& a, std::string CodepageSettings::*field) {
  std::string& slot = settings().*field;
  const std::string previous = slot;
  if (a[0].is_string()) slot = upper_name(a[0].str());
  return Value(previous);
}

struct Language {
  const char* id;
  const char* name;
};
constexpr Language kLanguages[] = {{"EN", "English"}, {"RO", "Romanian"}, {"HU", "Hungarian"},
                                   {"DE", "German"},  {"FR", "French"},   {"IT", "Italian"}};

Value hb_langselect(Args& a) {
  std::string& lang = settings().language;
  const std::string previous = lang;
  if (a[0].is_string() && !a[0].str().empty()) lang = upper_name(a[0].str());
  return Value(previous);
}

Value hb_langname(Args& a) {
  const std::string id = a[0].is_string() ? upper_name(a[0].str()) : settings().language;
  for (const Language& l : kLanguages) {
    if (id.starts_with(l.id)) return Value(l.name);
  }
  return Value(id);
}

// The messages of the runtime's language table, in its classic order:
// identification (0-5), months (6-17), weekdays (18-24), the national
// messages of the classic runtime (25-37) and the error descriptions by
// generic code (38 on). Messages stay in English whatever language is
// selected.
constexpr const char* kErrorDescriptions[] = {
    "Unknown error", "Argument error", "Bound error", "String overflow", "Numeric overflow", "Zero divisor",
    "Numeric error", "Syntax error", "Operation too complex", "", "", "Memory low", "Undefined function",
    "No exported method", "Variable does not exist", "Alias does not exist", "No exported variable",
    "Illegal characters in alias", "Alias already in use", "", "Create error", "Open error", "Close error",
    "Read error", "Write error", "Print error", "", "", "", "", "Operation not supported", "Limit exceeded",
    "Corruption detected", "Data type error", "Data width error", "Workarea not in use", "Workarea not indexed",
    "Exclusive required", "Lock required", "Write not allowed", "Append lock failed", "Lock Failure",
};
constexpr int kErrorCount = sizeof kErrorDescriptions / sizeof kErrorDescriptions[0];

std::string language_message(long long n) {
  static const char* const kHead[] = {
      "EN", "English", "English", "EN", "437", "",
      "January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December",
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
      "Database Files    # Records    Last Update     Size", "Do you want more samples?", "Page No.",
      "** Subtotal **", "* Subsubtotal *", "*** Total ***", "Ins", "   ", "Invalid date", "Range: ", " - ",
      "Y/N", "INVALID EXPRESSION",
  };
  constexpr long long kHeadCount = sizeof kHead / sizeof kHead[0];
  if (n >= 0 && n < kHeadCount) return kHead[n];
  if (n >= kHeadCount && n < kHeadCount + kErrorCount) return kErrorDescriptions[n - kHeadCount];
  return {};
}

Value hb_langmessage(Args& a) { return Value(language_message(int_arg(a, 0, -1))); }

Value hb_langerrmsg(Args& a) {
  const long long code = int_arg(a, 0, -1);
  return Value(code >= 0 && code < kErrorCount ? kErrorDescriptions[code] : "");
}

}  // namespace

void register_codepage_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("HB_UTF8TOSTR", text_conversion<utf8_to_cp852>("HB_UTF8TOSTR"), pure);
  r.add("HB_STRTOUTF8", text_conversion<cp852_to_utf8>("HB_STRTOUTF8"), pure);
  r.add("CONVTOOEMCP", text_conversion<cp1250_to_cp852>("CONVTOOEMCP"), pure);
  r.add("CONVTOANSICP", text_conversion<cp852_to_cp1250>("CONVTOANSICP"), pure);
  r.add("HB_ANSITOOEM", text_conversion<cp1250_to_cp852>("HB_ANSITOOEM"), pure);
  r.add("HB_OEMTOANSI", text_conversion<cp852_to_cp1250>("HB_OEMTOANSI"), pure);
  r.add("HB_TRANSLATE", hb_translate, pure);
  r.add("HB_SETCODEPAGE", [](Args& a) { return set_name(a, &CodepageSettings::codepage); });
  r.add("HB_SETTERMCP", [](Args& a) { return set_name(a, &CodepageSettings::term_codepage); });
  r.add("HB_SETDISPCP", [](Args& a) { return set_name(a, &CodepageSettings::display_codepage); });
  r.add("HB_LANGSELECT", hb_langselect);
  r.add("HB_LANGNAME", hb_langname, pure);
  r.add("HB_LANGMESSAGE", hb_langmessage, pure);
  r.add("HB_LANGERRMSG", hb_langerrmsg, pure);
}

}  // namespace xb::stdlib
