/*
 * Judges the attributes of a field definition one by one and answers with the text to show, an
 * empty string meaning accepted. Tests inside a check run in order, so the first failure decides
 * the message. The type letter links several of them: type_message admits it, type_change derives
 * a width and decimals from it, and width_check and decimals_message then hold those numbers to
 * the same letter's limits. Ids, type letters and marks are compared exactly as given, while
 * formula operators and aliases match in any case.
 */
#include "engine/field_validators.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/data_structure.h"
#include "xbase/blanks.h"

namespace engine {

namespace {

// A width as the messages show it: right-aligned in 3.
std::string width_in_3(int width) {
  std::string digits = std::to_string(width);
  // Pads on the left only: 12 becomes " 12", and a number of three or more digits is left whole.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

// Folds the case of `text` but not of `prefix`, so callers must pass the prefix in upper case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  // The size test has to come first: without it the unsigned subtraction would wrap for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() && starts_with_nocase(text.substr(text.size() - suffix.size()), suffix);
}

bool is_suffix_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Longest part allowed after the file code; with a two-letter code an id has at most 6 characters.
constexpr int kFieldIdSuffix = 4;
constexpr int kMaxConditionWidth = 30;

}  // namespace

std::string field_id_message(std::string_view id, std::string_view file_code, bool exists) {
  // Trailing blanks alone are dropped. A leading blank stays and fails the prefix test below, so "
  // AB1" is refused for file code "AB".
  const std::string trimmed = xb::rtrim(id);
  if (trimmed.find_first_not_of(' ') == std::string::npos) return "Cimp vid!";
  if (file_code.empty() || trimmed.rfind(file_code, 0) != 0) return "Cod cimp eronat !";
  const std::string_view suffix = std::string_view(trimmed).substr(file_code.size());
  // An empty suffix passes, since all_of is true over nothing; that is how the bare file code is
  // accepted. A blank inside, as in "AB1 2", is refused because is_suffix_char does not admit it.
  if (suffix.size() > kFieldIdSuffix || !std::all_of(suffix.begin(), suffix.end(), is_suffix_char)) {
    return "Cod cimp eronat !";
  }
  // Tested last, so a malformed id is reported as malformed even when the caller says it exists.
  if (exists) return "Cimp EXISTENT !";
  return "";
}

std::string type_message(char type) {
  if (std::string_view("CTFNDM").find(type) != std::string_view::npos && type != '\0') return "";
  return "Tastati: N-numar, D-Data, C-cod, T-text, F-formula, M-memo !";
}

TypeChange type_change(char old_type, char new_type, int width, int decimals) {
  TypeChange c{width, decimals};
  if (new_type == 'N') {
    // The defaults apply on becoming numeric; N to N keeps the width and decimals passed in.
    if (old_type != 'N') {
      c.width = 12;
      c.decimals = 0;
    }
  } else if (new_type == 'M') {
    // For a memo, `decimals` holds the length of its text window, which decimals_message wants to
    // be at least 3; 10 satisfies that.
    if (old_type != 'M') {
      c.width = 78;
      c.decimals = 10;
      c.clear_window_marks = true;
    }
    // Outside the inner test on purpose of state: a field that was already M also keeps its window
    // marks closed to typing, though they are not cleared again.
    c.window_marks_typed = false;
  } else {
    // C, T and F keep the old width, which may not suit the new type: M to C leaves 78, and
    // width_check then refuses it as over 50.
    c.decimals = 0;
    // The width of a date is not typed: it is always 10.
    if (new_type == 'D') c.width = 10;
  }
  c.reference_offered = new_type == 'C' || new_type == 'T';
  return c;
}

WidthCheck width_check(char type, int width, std::optional<int> rubric_width) {
  WidthCheck r;
  switch (type) {
    case 'N':
      // Wider than a numeric column can be is refused too: the table would
      // otherwise get a narrower column than the catalog says.
      if (width < 1 || width > kMaxNumberWidth) {
        r.message = "Latime eronata, latime numere [1-15] cifre !";
      } else if (width > 15) {
        r.warning = "Latime numar > 15 caractere !";
      }
      break;
    case 'T':
    case 'F':
      if (width < 1 || width > 250) {
        // The dictionary width is a minimum for T: with a rubric of 30, 40 passes and 20 is
        // refused. F shares the 1 to 250 range but ignores the rubric.
        r.message = "Latime eronata, latime text [1-250] caractere !";
      } else if (type == 'T' && rubric_width && width < *rubric_width) {
        r.message = "Latime cimp trebuie sa fie cf. dictionarului (>=" + width_in_3(*rubric_width) + ") !";
      }
      break;
    case 'C':
      if (width < 1 || width > 50) {
        // For a code the rubric width is binding in both directions, unlike the minimum used for
        // T.
        r.message = "Latime eronata, latime cod [1-50] caractere !";
      } else if (rubric_width && width != *rubric_width) {
        r.message = "Latime cimp trebuie sa fie cf. dictionarului (=" + width_in_3(*rubric_width) + ") !";
      }
      break;
    case 'D':
      if (width != 10) r.message = "Latime eronata, latime data calendaristica 10 caractere !";
      break;
    case 'M':
      if (width < 1) r.message = "Latime eronata !";
      break;
    default:
      r.message = type_message(type);
      break;
  }
  return r;
}

std::string decimals_message(char type, int width, int decimals) {
  switch (type) {
    case 'N': {
      // The decimal point and one digit before it take two places, so width 12 allows up to 10
      // decimals. Widths 1 and 2 both allow none.
      const int most = width <= 1 ? 0 : width - 2;
      return decimals < 0 || decimals > most ? "Numar zecimale eronat !" : "";
    }
    case 'M':
      return decimals < 3 ? "Eroare lungime fereastra text !" : "";
    default:
      return decimals != 0 ? "Numar zecimale eronat !" : "";
  }
}

std::string condition_message(std::string_view condition, std::string_view file_code,
                              const std::optional<ConditionField>& found) {
  const std::string id = xb::trim(condition);
  if (id.empty()) return "";
  // `found` is tested here, before the lines below dereference it; a wrong prefix and an unknown
  // id give the same message.
  if (file_code.empty() || id.rfind(file_code, 0) != 0 || !found) return "Cimp conditie inexistent !";
  if (found->type != 'C') return "Cimp conditie trebuie sa fie de tip C !";
  if (found->width > kMaxConditionWidth) return "Lungime cimp conditie sa fie <= 30 !";
  return "";
}

std::string validation_formula_message(std::string_view text, const CompilesCheck& compiles) {
  const std::string t = xb::trim(text);
  if (t.empty()) return "";
  // The engine joins its own check before or after the text (BLDFVAL), so
  // the text must have the operator at that end and compile joined.
  if (starts_with_nocase(t, ".AND.") || starts_with_nocase(t, ".OR.")) {
    // A failed compile does not refuse the text yet, because an operator at the other end may
    // still be tried. ".AND. X>0" is compiled as ".T. .AND. X>0".
    if (compiles(".T. " + t)) return "";
  }
  if (ends_with_nocase(t, ".AND.") || ends_with_nocase(t, ".OR.")) {
    if (compiles(t + " .T.")) return "";
  }
  return "Formula eronata !";
}

std::string marks_message(MarkString which, std::string_view marks) {
  // Each set includes the blank, so unmarked positions pass, and an empty string passes too.
  // Lower-case letters are refused.
  std::string_view allowed;
  std::string message;
  switch (which) {
    case MarkString::Windows:
      allowed = "X ";
      message = "Marcati ferestrele in care apare cu X !";
      break;
    case MarkString::Screens:
      allowed = "XMC ";
      message = "Marcati ferestrele in care apare cu: X, M sau C !";
      break;
    case MarkString::Lists:
      allowed = "XTU12= ";
      message = "Marcati listele in care apare cu: X, =, T, U, 1 sau 2 !";
      break;
  }
  for (char c : marks) {
    if (allowed.find(c) == std::string_view::npos) return message;
  }
  return "";
}

const std::vector<std::string>& nomenclator_aliases() {
  static const std::vector<std::string> aliases = {"l_  ", "p_  ", "n_  ", "n1  ", "n2  ", "n8  ", "g_  ",
                                                   "sect", "gest", "firm", "loc ", "jud ", "tari", "clas",
                                                   "cor ", "cont", "nomm", "grm ", "icm ", "per "};
  return aliases;
}

bool NOMOK(std::string_view alias, const std::function<bool(std::string_view alias)>& declared) {
  const std::string_view name = xb::rtrimmed(alias);
  // A longer name cannot equal a 4-character entry, so it is refused before padding.
  if (name.size() > 4) return false;
  std::string padded = xb::padded(name, 4);
  std::transform(padded.begin(), padded.end(), padded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::vector<std::string>& known = nomenclator_aliases();
  // `declared` is asked only about a known alias and receives the normalised form: "GRM" reaches
  // it as "grm ".
  return std::find(known.begin(), known.end(), padded) != known.end() && declared(padded);
}

}  // namespace engine
