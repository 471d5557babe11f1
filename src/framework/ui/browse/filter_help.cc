/*
 * Builds the Romanian help texts about what a typed filter selects and shows them in a popup
 * message window. The text functions return finished lines: prose joined to a small drawn example,
 * laid out by example_lines or, for H_HCAR, by car_example. register_filter_help_functions binds
 * them to names; a call to one of these builds its lines anew and hands them with its first two
 * arguments to H_HELP, which runs the window. Columns are counted in bytes throughout, so the
 * layouts hold only while each character is a single byte.
 */
#include "framework/ui/browse/filter_help.h"

#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/message_window.h"
#include "xbase/blanks.h"

namespace ui::browse {

namespace {

using xb::Value;

// A single byte, so line_chars(n) is n bytes long and fits the size() arithmetic of the layouts.
constexpr char kLine = '\xC4';
// Counted from 0: columns 0 to 6 hold a prefix such as "Ex.:", and the samples start in column 7.
constexpr std::size_t kSampleCol = 7;

std::string line_chars(std::size_t n) { return std::string(n, kLine); }

// An example: the sample values down a column, an arrow on the second row
// to the values the filter selects, a rule over the filter below them.
struct Example {
  std::string prefix;  // at the start of the first row
  std::vector<std::string> samples;
  // Filled from the top, not matched row by row to the samples; an empty entry pushes the next one
  // down a row.
  std::vector<std::string> selected;
  // Length of the shaft only; the ">" adds one more column.
  std::size_t arrow;
  std::size_t rule;
  std::string filter;
};

// The widest sample and the widest result fix the columns. For the date example, samples 8 wide
// put the arrow at 7 + 8 + 3 = 18 and, with a shaft of 8, the results at 18 + 8 + 4 = 30. The
// width is the larger of 30 + 8 + 4 and 29 + 10 + 3, both 42.
std::vector<std::string> example_lines(const Example& e) {
  std::size_t sample_width = 0, selected_width = 0;
  for (const std::string& s : e.samples) sample_width = std::max(sample_width, s.size());
  for (const std::string& s : e.selected) selected_width = std::max(selected_width, s.size());
  const std::size_t arrow_col = kSampleCol + sample_width + 3;
  const std::size_t result_col = arrow_col + e.arrow + 4;
  const std::size_t width = std::max(result_col + selected_width + 4, result_col - 1 + e.rule + 3);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < std::max(e.samples.size(), e.selected.size()); ++i) {
    std::string row = xb::widened(i == 0 ? e.prefix : std::string(), kSampleCol);
    row += xb::widened(i < e.samples.size() ? e.samples[i] : std::string(), sample_width);
    row = xb::widened(row, arrow_col);
    // Drawn on the second row only, so an example needs at least two rows to show its arrow. The 4
    // in result_col covers the ">" and three blanks.
    if (i == 1) row += line_chars(e.arrow) + ">";
    row = xb::widened(row, result_col);
    if (i < e.selected.size()) row += e.selected[i];
    out.push_back(xb::widened(row, width));
  }
  // The rule starts one column left of the results, while the filter below it lines up with them.
  out.push_back(xb::widened(std::string(result_col - 1, ' ') + line_chars(e.rule), width));
  out.push_back(xb::widened(std::string(result_col, ' ') + e.filter, width));
  return out;
}

// The first list is taken by value, so appending leaves the caller's own lines unchanged.
std::vector<std::string> joined(std::vector<std::string> text, const std::vector<std::string>& more) {
  text.insert(text.end(), more.begin(), more.end());
  return text;
}

// Continues a sentence, so it must directly follow a line ending in "incepe cu". The closing empty
// string separates it from what comes next.
const std::vector<std::string>& pattern_text() {
  static const std::vector<std::string> text = {"secventa introdusa ca filtru. In pozitia in care",
                                                "in filtru este punct (.), in cimp poate fi orice",
                                                "caracter.                                       ", ""};
  return text;
}

// The example of H_HCAR: the sample codes, then one column per filter with
// the codes it selects, a rule and the filter under each.
std::vector<std::string> car_example(bool last_level) {
  const std::vector<std::string> samples = {"301", "302", "3021", "3022", "3023"};
  // "302*" takes 302 itself, since * also stands for a blank, while "302#" needs a further
  // character that is not one. A list longer than the samples would lose its tail, as the rows are
  // counted by the samples.
  std::vector<std::pair<std::string, std::vector<std::string>>> filters = {
      {"302*", {"302", "3021", "3022", "3023"}}, {"302#", {"3021", "3022", "3023"}}};
  // 302 is left out because longer codes continue it; 301 has none below it and stays.
  if (last_level) filters.push_back({"3~", {"301", "3021", "3022", "3023"}});
  constexpr std::size_t kStep = 8;
  const std::size_t first = kSampleCol + kStep;
  // Start of the last column plus a rule of 5 and a margin of 2: 15 + 8 + 7 = 30 for two filters,
  // 38 for three.
  const std::size_t width = first + kStep * (filters.size() - 1) + 5 + 2;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::string row = xb::widened(i == 0 ? "Ex.:" : "", kSampleCol) + samples[i];
    for (std::size_t f = 0; f < filters.size(); ++f) {
      row = xb::widened(row, first + kStep * f);
      if (i < filters[f].second.size()) row += filters[f].second[i];
    }
    out.push_back(xb::widened(row, width));
  }
  std::string rule, names;
  for (std::size_t f = 0; f < filters.size(); ++f) {
    rule = xb::widened(rule, first + kStep * f) + line_chars(5);
    names = xb::widened(names, first + kStep * f) + filters[f].first;
  }
  out.push_back(xb::widened(rule, width));
  out.push_back(xb::widened(names, width));
  return out;
}

// Drops the window's result, so the functions registered through it return true however the window
// was left.
bool show(const Value& top, const Value& left, const std::string& title, const std::vector<std::string>& lines) {
  H_HELP(top, left, title, lines);
  return true;
}

}  // namespace

Value H_HELP(const Value& top, const Value& left, const std::string& title, const std::vector<std::string>& lines) {
  auto list = xb::make_array();
  for (const std::string& l : lines) list->items.emplace_back(l);
  return H_POPUPWINDOW(H_NEWMESSAGE("O", top, left, Value(), Value(), Value(title), Value("HELP"), Value(list)));
}

std::vector<std::string> dot_help_lines() {
  return joined(joined({"    Selecteaza liniile in  care cimpul incepe cu"}, pattern_text()),
                example_lines({"Ex.:", {"AX91C", "XX92C", "AB92X"}, {"AX91C", "AB92C"}, 8, 7, "A.9."}));
}

std::vector<std::string> car_help_lines(bool explain_last_level) {
  std::vector<std::string> text = {"    Selecteaza liniile in  care cimpul incepe cu",
                                   "secventa  introdusa  ca  filtru,  tinind cont de",
                                   "urmatoarele caractere speciale:",
                                   "    * - inlocuieste orice caracter din coloana ",
                                   "    # - inlocuieste orice caracter din coloana ",
                                   "        in afara de spatiu (' ')"};
  // Goes with the third column of car_example; the same flag drives both, so text and example
  // agree.
  if (explain_last_level) text.push_back("    ~ - selecteaza cheile de ultimul nivel");
  text.push_back("");
  return joined(text, car_example(explain_last_level));
}

// In "...12/" the three dots pass over the day and its slash, so 12 is compared with the month:
// 11/12/91 matches and 10/11/90 does not. "Ex.2:" is a text line of its own, hence the empty
// prefix.
std::vector<std::string> date_help_lines() {
  return joined(joined(joined({"    Selecteaza liniile in care  cimpul incepe cu"}, pattern_text()),
                       {"Ex.1.  filtre pentru:", "       Zi   - 02, 02/, 02/12, 02/12/, 02/12/90",
                        "       Luna - ../12, ../12/, ../12/90         ", "       An   - ...../90                        ",
                        "Ex.2:"}),
                example_lines({"", {"11/12/91", "10/10/91", "13/12/90", "10/11/90"}, {"11/12/91", "13/12/90"}, 8, 10,
                               "...12/"}));
}

// The leading blanks in the samples and in " 3456.00" keep the decimal points in line.
std::vector<std::string> num_help_lines() {
  return joined({"    Selecteaza numai liniile in care cimpul satisface",
                 "conditia introdusa in filtru.                        ",
                 "    Conditia incepe  cu unul din  semnele =, #, >, <.",
                 "In functie de semn se listeaza liniile in care cimpul",
                 "este  egal ( ex. =100),  este  diferit  (ex. #100),  ",
                 "este  mai mare ( ex. >100),  este  mai mic (ex. <100)",
                 "decit  numarul introdus ca filtru.                   ", ""},
                example_lines({"", {"12345.98", "  -12.23", " 3456.00", "   21.12"}, {"12345.98", " 3456.00"}, 8, 10,
                               ">100"}));
}

// The empty first result moves SURUB down beside the arrow. SURUBELNITA is not selected, because =
// asks for the whole field and not just its beginning.
std::vector<std::string> eqne_help_lines() {
  return joined({"Daca filtrul incepe cu semnul:               ", "    = se afiseaza liniile in care cimpul este",
                 "      exact egal cu restul filtrului;        ", "    # se afiseaza liniile in care cimpul este",
                 "      diferit de restul filtrului;           ", "In caz contrar  se afiseaza  liniile  in care",
                 "      cimpul incepe cu fitrul introdus.      ", " "},
                example_lines({"", {"SURUBELNITA", "SURUB", "CLESTE"}, {"", "SURUB"}, 2, 16, "=SURUB"}));
}

// GALBUI holds ALB from its second letter and is still left out: only the beginning of the field
// counts here, unlike in name_help_lines.
std::vector<std::string> code_help_lines() {
  return joined({"    Selecteaza liniile in care cimpul incepe", "cu sirul de caractere introdus ca filtru.   ", ""},
                example_lines({"", {"ALBASTRU", "ROSU", "GALBUI", "ALB"}, {"ALBASTRU", "ALB"}, 8, 11, "ALB"}));
}

// RES is found inside BUCURESTI as well as at the start of RESITA, which shows that the position
// does not matter.
std::vector<std::string> name_help_lines() {
  return joined({"    Selecteaza liniile in care  cimpul contine,", "incepind cu oricare pozitie, sirul de caractere",
                 "introdus ca filtru.                            ", " "},
                example_lines({"", {"CONSTANTA", "RESITA", "BRASOV", "BUCURESTI"}, {"RESITA", "BUCURESTI"}, 8, 11,
                               "RES"}));
}

void register_filter_help_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_HELP", [](Args& a) {
    std::vector<std::string> lines;
    // The index runs from 1, as at1 expects. is_array is tested before arr() is touched, so any
    // other fourth argument gives a help window without lines.
    for (std::size_t i = 1; a[3].is_array() && i <= a[3].arr().size(); ++i) lines.push_back(a[3].arr().at1(i).str_or());
    return H_HELP(a[0], a[1], a.str(2), lines);
  });
  struct Help {
    const char* name;
    const char* title;
    std::vector<std::string> (*lines)();
  };
  static const Help helps[] = {{"H_HDOT", "SELECTARE DUPA MODEL", &dot_help_lines},
                               {"H_HDATE", "SELECTARE DATA", &date_help_lines},
                               {"H_HNUM", "SELECTARE NUMAR", &num_help_lines},
                               {"H_HEQNE", "SELECTARE DUPA CONDITIE", &eqne_help_lines},
                               {"H_HCODE", "SELECTARE COD SAU NUME", &code_help_lines},
                               {"H_HNAME", "SELECTARE NUME", &name_help_lines}};
  for (const Help& h : helps) {
    // The entry is captured by copy, and its lines function runs at each call, not at
    // registration.
    r.add(h.name, [h](Args& a) { return Value(show(a[0], a[1], h.title, h.lines())); });
  }
  r.add("H_HCAR", [](Args& a) {
    // Only a logical true adds the ~ part; a value of another type counts as false, and its type
    // is checked before logical() reads it.
    const bool last_level = a[2].is_logical() && a[2].logical();
    return Value(show(a[0], a[1], "SELECTARE DUPA MODEL", car_help_lines(last_level)));
  });
}

}  // namespace ui::browse
