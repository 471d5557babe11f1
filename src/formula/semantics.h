// The routines a formula's translation calls. Translating a formula calls
// them in source order, left to right, each as soon as everything it needs has
// been read: for "rd 10 + 20" the calls are P_ST(current statement), P_RC("10"),
// P_TP_EE, P_COLE("+"), P_EP, P_RC("20"), P_TP_EE, P_COLE_EE, P_SST.
//
// Codes reach the routines as the text of their token (a number as written,
// an identifier as written); texts are views valid for the call only. An
// implementation may throw to end the translation (the evaluator's formula
// errors); nothing is called after that.
//
// Account expressions: P_CNT sets the function word, P_CTOP the operator of
// the next code, P_SCT adds or subtracts the function's value for a code.
// Posting expressions: P_RUL per debit = credit pair, optional P_DACA, then
// P_SCTR. Statement expressions build a term list (P_NR, P_ST, P_RC, P_TP_*,
// P_VSI*, P_COLE*, P_EP, P_RCV0, P_CEPP, P_STOP), an optional P_DACA, then
// P_SST evaluates it.
#pragma once

#include <string>
#include <string_view>

namespace formula {

class Semantics {
 public:
  virtual ~Semantics() = default;

  // The current statement code (XB_SIT), read when a term starts with "rd":
  // the call is P_ST(current_statement()) at that moment.
  virtual std::string current_statement() = 0;

  // Account expressions.
  virtual void P_CNT(std::string_view word) = 0;  // "sid", "sic", ...
  virtual void P_CTOP(std::string_view op) = 0;   // "+" or "-"
  virtual void P_SCT(std::string_view code) = 0;

  // Posting expressions.
  virtual void P_RUL(std::string_view sign, std::string_view debit, std::string_view credit) = 0;
  virtual void P_SCTR() = 0;

  // A condition: relation ">", "<" or "#" and the number written after it.
  virtual void P_DACA(std::string_view relation, double number) = 0;

  // Statement expressions.
  virtual void P_NR(std::string_view number) = 0;
  virtual void P_ST(std::string_view statement) = 0;
  virtual void P_RC(std::string_view code) = 0;
  virtual void P_TP_EE() = 0;
  virtual void P_TP_LR(std::string_view form, std::string_view code) = 0;  // form "la" or "rep"
  virtual void P_TP_SI(std::string_view code) = 0;
  virtual void P_VSI(std::string_view code) = 0;
  virtual void P_VSI_EE() = 0;
  virtual void P_COLE_EE() = 0;
  virtual void P_COLE(std::string_view op) = 0;
  virtual void P_EP() = 0;
  virtual void P_RCV0() = 0;
  virtual void P_CEPP() = 0;
  virtual void P_STOP(std::string_view op, int mode) = 0;
  virtual void P_SST() = 0;
};

}  // namespace formula
