// The semantic routines of the formula language as evaluation: an
// Evaluation is handed to the translator (compile_formula) for one formula
// and computes it while the formula is read.
//
// Account expressions add or subtract the account function of the current
// word for each code as it comes (BILTGR_CONT). Posting expressions sum RUL
// over their pairs, with exact comparison off for each call, and apply the
// condition to the total. Statement expressions collect a term list; P_SST
// then works out the dimensions, reads the cells of the values table and
// combines them into a matrix, applies the condition to its first element,
// and sets XB_ERROR to 1 when a referenced cell was empty.
//
// The evaluation context lives in the runtime's variables: "rd" reads the
// current statement from XB_SIT, "st" sets XB_SIT (for the rest of the
// formula and after it), and a reference without "col" takes the column
// XB_COL. Formula errors are raised as formula_error.h says; the values
// table is back where it was when P_SST ends, also by a raise.
//
// One Evaluation serves one formula (its initial state is BEG_PROG's).
#pragma once

#include <string>
#include <string_view>

#include "formula/matrix_evaluation.h"
#include "formula/semantics.h"
#include "formula/term_list.h"

namespace formula {

class Evaluation final : public Semantics {
 public:
  // What the formula turned out to be (CT_ST): nothing yet, an account or
  // posting expression, or a statement expression.
  enum class Kind { none, account, statement };

  Kind kind() const { return kind_; }
  // The sum of an account or posting expression (CNT_SUM).
  double sum() const { return sum_; }
  // The value matrix of a statement expression, once P_SST has run.
  const Matrix& matrix() const { return matrix_; }
  // The term list as it stood before evaluation (ST_EXP).
  const TermList& evaluated_terms() const { return evaluated_terms_; }
  // The term list being read (FRMV).
  const TermList& terms() const { return terms_; }
  const Dimensions& dimensions() const { return dimensions_; }

  std::string current_statement() override;
  void P_CNT(std::string_view word) override;
  void P_CTOP(std::string_view op) override;
  void P_SCT(std::string_view code) override;
  void P_RUL(std::string_view sign, std::string_view debit, std::string_view credit) override;
  void P_SCTR() override;
  void P_DACA(std::string_view relation, double number) override;
  void P_NR(std::string_view number) override;
  void P_ST(std::string_view statement) override;
  void P_RC(std::string_view code) override;
  void P_TP_EE() override;
  void P_TP_LR(std::string_view form, std::string_view code) override;
  void P_TP_SI(std::string_view code) override;
  void P_VSI(std::string_view code) override;
  void P_VSI_EE() override;
  void P_COLE_EE() override;
  void P_COLE(std::string_view op) override;
  void P_EP() override;
  void P_RCV0() override;
  void P_CEPP() override;
  void P_STOP(std::string_view op, int mode) override;
  void P_SST() override;

 private:
  // The last term of the list, or nullptr when the list does not end in one.
  Term* last_term();
  // Takes the list `index` of the term before the trailing operator as the
  // list being built, with that operator after it, and cuts the term back
  // to its first `index` lists (P_EP, P_CEPP).
  void continue_list(std::size_t index);
  // Appends the list being built to the last term and empties it.
  void close_list();

  Kind kind_ = Kind::none;
  char account_op_ = '+';    // CNT_OP
  std::string account_word_;  // CNT_TIP
  double sum_ = 0;            // CNT_SUM
  double posting_sum_ = 0;    // RUL_SUM
  bool condition_ = false;    // C_TEST
  std::string condition_relation_ = ">";
  double condition_number_ = 0;
  TermList terms_;   // FRMV
  SpecList list_;    // RCV
  Spec spec_;        // TPV
  TermList evaluated_terms_;
  Dimensions dimensions_;
  Matrix matrix_;
};

}  // namespace formula
