// Compiled formulas per second: a mix of typical cell formulas checked as the
// row editor does and compiled with translation as extraction does (the
// routines called do nothing here, so this is the cost of the language
// itself, apart from evaluation).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "formula/syntax_check.h"
#include "formula/translator.h"

namespace {

class NoEvaluation : public formula::Semantics {
 public:
  long calls = 0;
  std::string current_statement() override { return "S001"; }
  void P_CNT(std::string_view) override { ++calls; }
  void P_CTOP(std::string_view) override { ++calls; }
  void P_SCT(std::string_view) override { ++calls; }
  void P_RUL(std::string_view, std::string_view, std::string_view) override { ++calls; }
  void P_SCTR() override { ++calls; }
  void P_DACA(std::string_view, double) override { ++calls; }
  void P_NR(std::string_view) override { ++calls; }
  void P_ST(std::string_view) override { ++calls; }
  void P_RC(std::string_view) override { ++calls; }
  void P_TP_EE() override { ++calls; }
  void P_TP_LR(std::string_view, std::string_view) override { ++calls; }
  void P_TP_SI(std::string_view) override { ++calls; }
  void P_VSI(std::string_view) override { ++calls; }
  void P_VSI_EE() override { ++calls; }
  void P_COLE_EE() override { ++calls; }
  void P_COLE(std::string_view) override { ++calls; }
  void P_EP() override { ++calls; }
  void P_RCV0() override { ++calls; }
  void P_CEPP() override { ++calls; }
  void P_STOP(std::string_view, int) override { ++calls; }
  void P_SST() override { ++calls; }
};

// A layout of 400 rows x 15 columns: primary rows of account and posting
// expressions, derived rows of sums, ranges and references.
std::vector<std::string> typical_formulas() {
  std::vector<std::string> out;
  for (int row = 0; row < 400; ++row) {
    for (int col = 1; col <= 15; ++col) {
      const std::string r = std::to_string(10 + row);
      switch (row % 8) {
        case 0: out.push_back("sid 411 + 4111 + 4118 - sic 419"); break;
        case 1: out.push_back("sfd 5121 + 5124 + 5311"); break;
        case 2: out.push_back("rul 411 = 401 + 4111 = 5121 daca > 0"); break;
        case 3: out.push_back("rd " + r + " + " + std::to_string(row + 1)); break;
        case 4: out.push_back("rd 10 la " + r + " col " + std::to_string(col)); break;
        case 5: out.push_back("st A002 rd " + r + " col 3 - rd 7 * nr 2"); break;
        case 6: out.push_back("rd " + r + " / rd 11 * nr 100 daca > 0"); break;
        default: out.push_back("rd 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 col 1 la 15"); break;
      }
    }
  }
  return out;
}

template <typename Fn>
void measure(const char* what, const std::vector<std::string>& formulas, Fn compile) {
  using Clock = std::chrono::steady_clock;
  long compiled = 0;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 1.0) {
    for (const std::string& f : formulas) {
      if (!compile(f)) std::fprintf(stderr, "not accepted: %s\n", f.c_str());
    }
    compiled += static_cast<long>(formulas.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%-42s %12.0f formulas/s\n", what, compiled / seconds);
}

}  // namespace

int main() {
  const std::vector<std::string> formulas = typical_formulas();
  std::printf("%zu formulas of a 400 x 15 layout\n", formulas.size());

  measure("syntax check (VERSYNTSIT)", formulas, [](const std::string& f) {
    char derived;
    return !formula::VERSYNTSIT(f, derived).lexical_error();
  });

  NoEvaluation semantics;
  formula::ll1::Workspace workspace;
  measure("compile and translate (reused buffers)", formulas, [&](const std::string& f) {
    return formula::compile_formula(f, formula::Dialect::cell_evaluation, semantics, &workspace).accepted();
  });
  measure("compile and translate (fresh buffers)", formulas, [&](const std::string& f) {
    return formula::compile_formula(f, formula::Dialect::cell_evaluation, semantics).accepted();
  });
  std::printf("(%ld routine calls)\n", semantics.calls);
  return 0;
}
