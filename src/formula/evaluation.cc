/*
 * Computes a formula while the translator reads it. Account and posting expressions add up a sum
 * as their parts arrive; statement expressions are first collected and then evaluated in P_SST.
 * References pass through three stages: spec_ holds the one being read, list_ the references and
 * operators read so far, and the last entry of terms_ receives the finished lists. Each call
 * builds on what earlier calls left in these fields, so they must come in formula order, and a
 * condition must be set before P_SCTR or P_SST applies it.
 */
#include "formula/evaluation.h"

#include <vector>

#include "formula/account_functions.h"
#include "formula/formula_error.h"
#include "formula/values_table.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"

namespace formula {
namespace {

char op_char(std::string_view op) { return op.empty() ? '+' : op[0]; }

}  // namespace

std::string Evaluation::current_statement() { return code_text(xb::rt().vars.get("XB_SIT")); }

void Evaluation::P_CNT(std::string_view word) { account_word_ = std::string(word); }

void Evaluation::P_CTOP(std::string_view op) { account_op_ = op_char(op); }

// The word and the operator both persist between calls, so several codes can follow one word.
// Codes worth 100 and 30, with "-" set before the second, leave 70 in sum_.
void Evaluation::P_SCT(std::string_view code) {
  kind_ = Kind::account;
  const double value = BILTGR_CONT(account_word_, code);
  if (account_op_ == '-') {
    sum_ -= value;
  } else {
    sum_ += value;
  }
}

void Evaluation::P_RUL(std::string_view sign, std::string_view debit, std::string_view credit) {
  double value;
  {
    xb::SettingGuard exact(xb::rt().settings.exact, false);
    value = RUL(xb::Value(debit), xb::Value(credit));
  }
  if (op_char(sign) == '-') {
    posting_sum_ -= value;
  } else {
    posting_sum_ += value;
  }
}

// The condition is tested on the total, not on the pairs: values 50 and 20 with signs "+" and "-"
// give 30, which fails "> 40" and becomes 0.
void Evaluation::P_SCTR() {
  if (condition_ && !DACATEST(posting_sum_, condition_relation_, condition_number_)) posting_sum_ = 0;
  kind_ = Kind::account;
  sum_ = posting_sum_;
}

void Evaluation::P_DACA(std::string_view relation, double number) {
  condition_relation_ = std::string(relation);
  condition_number_ = number;
  condition_ = true;
}

void Evaluation::P_NR(std::string_view number) {
  TermItem item;
  item.term.constant = true;
  item.term.text = std::string(number);
  terms_.push_back(std::move(item));
}

void Evaluation::P_ST(std::string_view statement) {
  TermItem item;
  item.term.text = std::string(statement);
  terms_.push_back(std::move(item));
  xb::rt().vars.assign("XB_SIT", xb::Value(statement));
}

void Evaluation::P_RC(std::string_view code) {
  spec_ = Spec{Spec::Form::single, {std::string(code)}};
}

void Evaluation::P_TP_EE() {
  ListItem item;
  item.spec.codes.push_back(spec_.codes.empty() ? std::string() : spec_.codes.front());
  list_.push_back(std::move(item));
}

void Evaluation::P_TP_LR(std::string_view form, std::string_view code) {
  spec_.form = form == "rep" ? Spec::Form::rep : Spec::Form::la;
  // Keeps the first code from P_RC and drops any further ones, so a second code from an earlier
  // form cannot stay in between.
  spec_.codes.resize(1);
  spec_.codes.emplace_back(code);
  list_.push_back(ListItem{0, spec_});
}

// Opens an enumeration that reaches list_ only with P_VSI_EE: P_RC A, P_TP_SI B, P_VSI C, P_VSI_EE
// make one entry with the codes A, B, C.
void Evaluation::P_TP_SI(std::string_view code) {
  spec_.form = Spec::Form::si;
  spec_.codes.resize(1);
  spec_.codes.emplace_back(code);
}

void Evaluation::P_VSI(std::string_view code) { spec_.codes.emplace_back(code); }

void Evaluation::P_VSI_EE() { list_.push_back(ListItem{0, spec_}); }

// The pointer goes into terms_ and is invalid once a term is added or removed.
Term* Evaluation::last_term() {
  if (terms_.empty() || terms_.back().is_op()) return nullptr;
  return &terms_.back().term;
}

void Evaluation::close_list() {
  if (Term* term = last_term()) term->lists.push_back(std::move(list_));
  list_.clear();
}

void Evaluation::P_COLE_EE() {
  Term* term = last_term();
  if (term) {
    term->lists.push_back(std::move(list_));
    ListItem column;
    column.spec.codes.push_back(code_text(xb::rt().vars.get("XB_COL")));
    term->lists.push_back(SpecList{std::move(column)});
  }
  list_.clear();
}

void Evaluation::P_COLE(std::string_view op) {
  P_COLE_EE();
  terms_.push_back(TermItem{op_char(op), {}});
}

// Takes back an operator already stored as standing between terms. With a term holding the lists R
// and C followed by "+", index 1 leaves the term with R and goes on with C and "+" in list_; index
// 0 goes on with R and "+", and C is dropped.
void Evaluation::continue_list(std::size_t index) {
  if (terms_.size() < 2 || !terms_.back().is_op() || terms_[terms_.size() - 2].is_op()) return;
  const char op = terms_.back().op;
  terms_.pop_back();
  Term& term = terms_.back().term;
  list_ = index < term.lists.size() ? std::move(term.lists[index]) : SpecList{};
  list_.push_back(ListItem{op, {}});
  term.lists.resize(std::min(term.lists.size(), index));
}

void Evaluation::P_EP() { continue_list(0); }

void Evaluation::P_RCV0() { close_list(); }

void Evaluation::P_CEPP() { continue_list(1); }

void Evaluation::P_STOP(std::string_view op, int mode) {
  if (mode == 1) {
    list_.push_back(ListItem{op_char(op), {}});
    return;
  }
  // A constant, or a term whose lists are already closed, must not get an extra empty list.
  if (!list_.empty()) close_list();
  terms_.push_back(TermItem{op_char(op), {}});
}

void Evaluation::P_SST() {
  kind_ = Kind::statement;
  std::vector<int> codes;  // the cell reads' own list, apart from the caller's ERR
  {
    ValuesReader values;
    dimensions_ = GETRDCOLDIM(values, terms_);
    // Copied between the two steps, so it keeps the list as GETRDCOLDIM left it, whatever the
    // evaluation does to terms_.
    evaluated_terms_ = terms_;
    matrix_ = EVALEXPR_0(values, terms_, dimensions_, codes);
  }
  if (condition_ && !matrix_.cells.empty() &&
      !DACATEST(matrix_.cells.front(), condition_relation_, condition_number_)) {
    matrix_.cells.front() = 0;
  }
  for (int code : codes) {
    if (code == error_code::kEmptyCell) {
      xb::rt().vars.assign("XB_ERROR", xb::Value(1));
      break;
    }
  }
}

}  // namespace formula
