#include "formula/extraction/cell_picture.h"
#include "xbase/blanks.h"

#include <algorithm>
#include <cctype>

#include "formula/extraction/exact_decimal.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/transform.h"

namespace formula::extraction {
namespace {

std::string trimmed(std::string_view s) { return xb::trim(s); }

// The decimals a picture shows a number with; nothing when its template
// does not tell (a picture of functions only).
std::optional<int> picture_decimals(std::string_view picture) {
  std::string_view layout = picture;
  if (!layout.empty() && layout[0] == '@') {
    const auto space = layout.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    layout = layout.substr(space + 1);
  }
  if (layout.find_first_of("9#") == std::string_view::npos) return std::nullopt;
  const auto point = layout.find('.');
  if (point == std::string_view::npos) return 0;
  int decimals = 0;
  for (char c : layout.substr(point + 1)) decimals += c == '9' || c == '#' ? 1 : 0;
  return decimals;
}

// Decimals of a value past those it is shown with that still count as its
// own. Further ones are taken for what binary arithmetic leaves behind: a
// sum of amounts that cancels out comes to 2.3e-13, not 0.
constexpr int kPlacesPastShown = 2;

// A number through its picture: multiplied by the factor when one is given,
// rounded in decimal (half away from zero) to the picture's decimals from
// the exact product; the mark, when asked for, compares the number shown
// with the exact product digit for digit. The number itself counts with
// the picture's decimals and two more (amounts have two decimals).
void show_number(double number, const std::string& picture, const UnitFactor& factor, bool mark, CellText& out) {
  const std::optional<int> decimals = picture_decimals(picture);
  std::optional<ExactDecimal> exact = exact_of(number);
  if (exact && decimals) exact = rounded(*exact, *decimals + kPlacesPastShown);
  if (factor) {
    const std::optional<ExactDecimal> by = exact_of(*factor);
    exact = exact && by ? std::optional<ExactDecimal>(times(*exact, *by)) : std::nullopt;
    number *= *factor;
  }
  if (exact) number = to_double(decimals ? rounded(*exact, *decimals) : *exact);
  out.text = xb::transform(xb::Value(number), picture);
  out.overflow = out.text.find('*') != std::string::npos;
  if (!mark || out.overflow || !exact) return;
  const std::optional<ExactDecimal> shown = parse_decimal(out.text);
  const int c = shown ? compare(*shown, *exact) : 0;
  out.mark = c > 0 ? "+1" : c < 0 ? "-1" : " 0";
}

}  // namespace

std::string B_BPICTURE(const statements::ColumnDefinition& c) {
  switch (c.type) {
    case 'C': return std::string(static_cast<std::size_t>(std::max(c.width, 0)), '!');
    case 'T': return std::string(static_cast<std::size_t>(std::max(c.width, 0)), 'X');
    case 'N': {
      std::string p(static_cast<std::size_t>(std::max(c.width, 0)), '9');
      if (c.decimals > 0) {
        if (c.decimals < c.width) {
          p[static_cast<std::size_t>(c.width - c.decimals - 1)] = '.';
        } else {
          p.assign(1, '.');
          p.append(static_cast<std::size_t>(std::max(c.width - 1, 0)), '9');
        }
      }
      return p;
    }
    case 'D': return "@D";
    default: return "";
  }
}

std::string B_IPICTURE(char type) {
  switch (type) {
    case 'C': return "@!";
    case 'T': return std::string(20, 'X');
    case 'N': return "999999999999.99";
    case 'D': return "@D";
    default: return "";
  }
}

xb::Value B_IMPLVAL(const statements::ColumnDefinition& c) {
  switch (c.type) {
    case 'C':
    case 'T': return xb::Value("");
    case 'N': return xb::Value(0);
    case 'D': return xb::Value(xb::Date{});
    default: return xb::Value();
  }
}

CellText B_TRANSFORM(const xb::Value& value, std::string_view picture, bool primary, const UnitFactor& factor) {
  CellText out;
  const xb::Value& v = value.deref();
  const std::string pict = picture.empty() ? B_IPICTURE(v.type_letter()) : std::string(picture);
  if (v.is_number()) {
    show_number(v.num(), pict, primary ? factor : UnitFactor(), factor.has_value(), out);
    return out;
  }
  if (v.is_logical()) {
    out.text.assign(1, ' ');
    return out;
  }
  out.text = xb::transform(v, pict);
  return out;
}

xb::Value B_1TRANSFORM(std::string_view text, const statements::ColumnDefinition& c) {
  switch (c.type) {
    case 'C':
    case 'T': return xb::Value(std::string(text.substr(0, static_cast<std::size_t>(std::max(c.width, 0)))));
    case 'D': return xb::Value(xb::ctod(trimmed(text)));
    case 'N': return xb::val(trimmed(text));
    default: return xb::Value(std::string(text));
  }
}

xb::Value B_TRANSFVAL(const xb::Value& value, const statements::ColumnDefinition& c) {
  const xb::Value& v = value.deref();
  const std::size_t width = static_cast<std::size_t>(std::max(c.width, 0));
  auto fit = [&](std::string s) {
    s.resize(width, ' ');
    return xb::Value(std::move(s));
  };
  if (v.is_string()) {
    switch (c.type) {
      case 'C': {
        std::string s = v.str();
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return fit(s);
      }
      case 'T': return fit(v.str());
      case 'N': return xb::val(v.str());
      case 'D': return xb::Value(xb::ctod(trimmed(v.str())));
      default: return v;
    }
  }
  if (v.is_number()) {
    if (c.type == 'N') return v;
    if (c.type == 'D') return xb::Value(xb::Date{});
    std::string s = xb::number_text(v.number());
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return xb::Value(s.substr(0, width));
  }
  if (v.is_date()) {
    if (c.type == 'D') return v;
    if (c.type == 'N') return xb::Value(0);
    return xb::Value(xb::dtoc(v.date()));
  }
  switch (c.type) {
    case 'N': return xb::Value(0);
    case 'D': return xb::Value(xb::Date{});
    default: return xb::Value(std::string(width, ' '));
  }
}

UnitFactor evaluate_unit_factor(std::string_view text, bool* malformed) {
  if (malformed) *malformed = false;
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  xb::Value result;
  bool ok = false;
  xb::protect(
      [&] {
        const xb::BlockPtr block = xb::try_compile(t);
        if (!block) return;
        result = xb::eval(xb::Value(block));
        ok = result.is_number();
      },
      [](const xb::Value&) {});
  if (ok) return result.num();
  if (malformed) *malformed = true;
  return 1.0;
}

}  // namespace formula::extraction
