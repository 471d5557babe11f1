#include "formula/translator.h"

#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace formula {
namespace {

enum class Routine : std::uint8_t {
  P_CNT, P_CTOP, P_SCT, P_RUL, P_SCTR, P_DACA, P_NR, P_ST, P_RC, P_TP_EE, P_TP_LR,
  P_TP_SI, P_VSI, P_VSI_EE, P_COLE_EE, P_COLE, P_EP, P_RCV0, P_CEPP, P_STOP, P_SST,
};

// An argument as a template writes it.
struct Arg {
  enum Kind : std::uint8_t { none, literal, value, statement } kind = none;
  std::string_view text;  // kind literal: the characters written in the template
};

// One fragment of a template: translate the next child here, or call a routine.
struct Fragment {
  bool child = false;
  Routine routine = Routine::P_SST;
  std::array<Arg, 3> args{};
};

constexpr Arg lit(std::string_view text) { return {Arg::literal, text}; }
constexpr Arg kValue{Arg::value, {}};      // the text of the next child, a code or number
constexpr Arg kStatement{Arg::statement, {}};  // the current statement code

constexpr Fragment child() { return {true, Routine::P_SST, {}}; }
constexpr Fragment call(Routine r, Arg a = {}, Arg b = {}, Arg c = {}) { return {false, r, {a, b, c}}; }

using Template = std::vector<Fragment>;

// INITTGR: the template of every production, indexed by production number.
// Children are translated in the order of the right-hand side; a kValue
// argument takes the next child, which derives one token, as its text.
std::vector<Template> make_templates() {
  using R = Routine;
  std::vector<Template> t(production::kCount + 1);
  t[1] = {child()};                                   // S -> SCT
  t[2] = {child(), child(), call(R::P_SST)};          // S -> SST PST
  t[3] = {child(), call(R::P_SCTR)};                  // S -> SCTR
  t[4] = {child(), call(R::P_SCT, kValue), child()};  // SCT -> CNT CODE CNTp
  const ll1::Grammar& grammar = INITGR();
  for (int p = production::kFirstAccountWord; p <= production::kLastAccountWord; ++p) {  // CNT -> word
    t[static_cast<std::size_t>(p)] = {call(R::P_CNT, lit(grammar.terminal_name(grammar.production(p).rhs[0].id)))};
  }
  t[23] = {child()};                                   // CODE -> NUM
  t[24] = {child()};                                   // CODE -> ID
  t[25] = {};                                          // CNTp -> ee
  t[26] = {call(R::P_CTOP, lit("+")), child()};        // CNTp -> + CNTpp
  t[27] = {call(R::P_CTOP, lit("-")), child()};        // CNTp -> - CNTpp
  t[28] = {child()};                                   // CNTpp -> SCT
  t[29] = {call(R::P_SCT, kValue), child()};           // CNTpp -> CODE CNTp
  t[30] = {call(R::P_NR, kValue), child()};            // SST -> nr NUM NEp
  t[31] = {call(R::P_ST, kValue), call(R::P_RC, kValue), child(), child()};      // st CODE rd CODE1 Tp COLE
  t[32] = {call(R::P_ST, kStatement), call(R::P_RC, kValue), child(), child()};  // rd CODE Tp COLE
  t[33] = {};                                          // NEp -> ee
  t[34] = {call(R::P_STOP, lit("+"), lit("0")), child()};  // NEp -> + SST
  t[35] = {call(R::P_STOP, lit("-"), lit("0")), child()};
  t[36] = {call(R::P_STOP, lit("*"), lit("0")), child()};
  t[37] = {call(R::P_STOP, lit("/"), lit("0")), child()};
  t[38] = {child()};                                   // CODE1 -> CODE
  t[39] = {call(R::P_TP_EE)};                          // Tp -> ee
  t[40] = {call(R::P_TP_LR, lit("la"), kValue)};       // Tp -> la CODE
  t[41] = {call(R::P_TP_LR, lit("rep"), kValue)};      // Tp -> rep CODE
  t[42] = {call(R::P_TP_SI, kValue), child()};         // Tp -> si CODE VSI
  t[43] = {call(R::P_TP_SI, kValue), child()};         // Tp -> , CODE VSI
  t[44] = {call(R::P_VSI_EE)};                         // VSI -> ee
  t[45] = {call(R::P_VSI, kValue), child()};           // VSI -> si CODE VSI
  t[46] = {call(R::P_VSI, kValue), child()};           // VSI -> , CODE VSI
  t[47] = {child()};                                   // Ep -> SST
  t[48] = {call(R::P_EP), call(R::P_RC, kValue), child(), child()};  // Ep -> CODE Tp COLE
  t[49] = {call(R::P_COLE_EE)};                        // COLE -> ee
  t[50] = {call(R::P_COLE, lit("*")), child()};        // COLE -> * SST
  t[51] = {call(R::P_COLE, lit("/")), child()};        // COLE -> / SST
  t[52] = {call(R::P_COLE, lit("+")), child()};        // COLE -> + Ep
  t[53] = {call(R::P_COLE, lit("-")), child()};        // COLE -> - Ep
  t[54] = {call(R::P_RCV0), call(R::P_RC, kValue), child(), child()};  // COLE -> col CODE Tp CEp
  t[55] = {call(R::P_RCV0)};                           // CEp -> ee
  t[56] = {call(R::P_STOP, lit("+"), lit("0")), child()};  // CEp -> + CEpp
  t[57] = {call(R::P_STOP, lit("-"), lit("0")), child()};
  t[58] = {call(R::P_STOP, lit("*"), lit("0")), child()};  // CEp -> * SST
  t[59] = {call(R::P_STOP, lit("/"), lit("0")), child()};
  t[60] = {child()};                                   // CEpp -> SST
  t[61] = {call(R::P_CEPP), call(R::P_RC, kValue), child(), child()};  // CEpp -> CODE Tp CEp
  t[62] = {};                                          // NUM -> num (its text is the value)
  t[63] = {};                                          // ID -> id
  t[64] = {};                                          // PST -> ee
  t[65] = {child()};                                   // PST -> daca PDACA
  t[66] = {call(R::P_RUL, lit("+"), kValue, kValue), child()};  // SCTR -> rul CODE = CODE1 REp
  t[67] = {call(R::P_RUL, lit("+"), kValue, kValue), child()};  // SCTR -> + rul ...
  t[68] = {call(R::P_RUL, lit("-"), kValue, kValue), child()};  // SCTR -> - rul ...
  t[69] = {};                                          // REp -> ee
  t[70] = {call(R::P_RUL, lit("+"), kValue, kValue), child()};  // REp -> + CODE = CODE1 REp
  t[71] = {call(R::P_RUL, lit("-"), kValue, kValue), child()};  // REp -> - CODE = CODE1 REp
  t[72] = {child()};                                   // REp -> daca PDACA
  t[73] = {call(R::P_DACA, lit(">"), kValue)};         // PDACA -> > NUM
  t[74] = {call(R::P_DACA, lit("<"), kValue)};
  t[75] = {call(R::P_DACA, lit("#"), kValue)};
  return t;
}

const std::vector<Template>& INITTGR() {
  static const std::vector<Template> templates = make_templates();
  return templates;
}

[[noreturn]] void foreign_derivation() {
  throw std::logic_error("translate: the derivation does not belong to the formula language");
}

// Reads the derivation in order, as the template walk asks for children.
class DerivationReader {
 public:
  explicit DerivationReader(const ll1::Parse& parse) : parse_(parse) {}

  int next_production() {
    if (next_ >= parse_.derivation.size()) foreign_derivation();
    const int number = parse_.derivation[next_++].production;
    if (number < 1 || number > production::kCount) foreign_derivation();
    return number;
  }

  // The text of the next child: its derivation runs down to a value
  // nonterminal, whose token is the text.
  std::string_view next_value() {
    while (next_ < parse_.derivation.size()) {
      const ll1::DerivationStep& step = parse_.derivation[next_++];
      const int lhs = parse_.grammar.production(step.production).lhs;
      if (!parse_.grammar.is_value_nonterminal(lhs)) continue;
      if (step.token < 0 || static_cast<std::size_t>(step.token) >= parse_.tokens.size()) foreign_derivation();
      return parse_.tokens[static_cast<std::size_t>(step.token)].text;
    }
    foreign_derivation();
  }

 private:
  const ll1::Parse& parse_;
  std::size_t next_ = 0;
};

void invoke(const Fragment& f, DerivationReader& reader, Semantics& s) {
  std::array<std::string_view, 3> a{};
  std::string statement;
  for (std::size_t i = 0; i < a.size(); ++i) {
    switch (f.args[i].kind) {
      case Arg::none:
        break;
      case Arg::literal:
        a[i] = f.args[i].text;
        break;
      case Arg::value:
        a[i] = reader.next_value();
        break;
      case Arg::statement:
        statement = s.current_statement();
        a[i] = statement;
        break;
    }
  }
  switch (f.routine) {
    case Routine::P_CNT: return s.P_CNT(a[0]);
    case Routine::P_CTOP: return s.P_CTOP(a[0]);
    case Routine::P_SCT: return s.P_SCT(a[0]);
    case Routine::P_RUL: return s.P_RUL(a[0], a[1], a[2]);
    case Routine::P_SCTR: return s.P_SCTR();
    case Routine::P_DACA: return s.P_DACA(a[0], number_value(a[1]));
    case Routine::P_NR: return s.P_NR(a[0]);
    case Routine::P_ST: return s.P_ST(a[0]);
    case Routine::P_RC: return s.P_RC(a[0]);
    case Routine::P_TP_EE: return s.P_TP_EE();
    case Routine::P_TP_LR: return s.P_TP_LR(a[0], a[1]);
    case Routine::P_TP_SI: return s.P_TP_SI(a[0]);
    case Routine::P_VSI: return s.P_VSI(a[0]);
    case Routine::P_VSI_EE: return s.P_VSI_EE();
    case Routine::P_COLE_EE: return s.P_COLE_EE();
    case Routine::P_COLE: return s.P_COLE(a[0]);
    case Routine::P_EP: return s.P_EP();
    case Routine::P_RCV0: return s.P_RCV0();
    case Routine::P_CEPP: return s.P_CEPP();
    case Routine::P_STOP: return s.P_STOP(a[0], a[1] == "1" ? 1 : 0);
    case Routine::P_SST: return s.P_SST();
  }
}

}  // namespace

double number_value(std::string_view literal) {
  double value = 0;
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too many digits for a double: huge, or vanishingly small after the point.
    const auto point = literal.find('.');
    const bool whole_part = literal.substr(0, point).find_first_not_of('0') != std::string_view::npos;
    return whole_part ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return error == std::errc() ? value : 0.0;
}

void translate(const ll1::Parse& parse, Semantics& semantics) {
  const std::vector<Template>& templates = INITTGR();
  DerivationReader reader(parse);

  // One level per open node: its template and the next fragment to run.
  struct Level {
    const Template* fragments;
    std::size_t next;
  };
  std::vector<Level> levels;
  levels.push_back({&templates[static_cast<std::size_t>(reader.next_production())], 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.fragments->size()) {
      levels.pop_back();
      continue;
    }
    const Fragment& fragment = (*level.fragments)[level.next++];
    if (!fragment.child) {
      invoke(fragment, reader, semantics);
      continue;
    }
    // A child in last place ends its parent's work: drop the parent first so
    // long chains of terms keep the stack short.
    if (level.next == level.fragments->size()) levels.pop_back();
    levels.push_back({&templates[static_cast<std::size_t>(reader.next_production())], 0});
  }
}

ll1::CompileResult compile_formula(std::string_view text, Dialect dialect, Semantics& semantics,
                                   ll1::Workspace* workspace) {
  return ll1::COMPILE(
      text, formula_language(), vocabulary(dialect),
      [&semantics](const ll1::Parse& parse) { translate(parse, semantics); }, workspace);
}

}  // namespace formula
