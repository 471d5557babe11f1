// Index keys read straight from the record bytes, for the common key
// expressions: field names joined with +, where each term is a character
// field, UPPER() of one, DTOS() of a date field or STR() of a number field
// with its width (and decimals) written as whole numbers; or one field of
// any type alone. The fields are found once, when the index is opened, and a
// key is then made without evaluating the expression (no name look-ups,
// no block call): what the table layer does on every landing of a walk or
// seek, to check that the record holds the entry's key.
//
// A plan gives exactly the bytes the expression's value would give through
// index_key(); anything else in the text (other functions, aliases,
// operators, variables, memo fields) gives no plan, and the expression is
// evaluated as before. The work area tries a plan against the expression
// on sample records before it trusts it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/dbf_format.h"
#include "xbase/table/ntx_format.h"

namespace xb::table {

class KeyPlan {
 public:
  KeyPlan() = default;
  // The plan of `expression` over `fields`, for an index whose keys are of
  // `type` ('C', 'N', 'D', 'L'); usable() is false when there is none.
  KeyPlan(std::string_view expression, const std::vector<dbf::Field>& fields, char type);

  bool usable() const { return !parts_.empty(); }
  // Whether the key is text joined from the record (else one field's value).
  bool joins_text() const { return usable() && parts_.front().kind != Kind::Value; }
  // The key of `record` as index `h` (file `path`) stores it; valid until
  // the next call. A value the index cannot hold raises as index_key() does.
  const std::string& key(const char* record, const ntx::Header& h, char type, const std::string& path);
  void disable() { parts_.clear(); }

 private:
  enum class Kind { Raw, Upper, Dtos, Str, Value };
  struct Part {
    Kind kind;
    const dbf::Field* field;
    int width = -1;  // STR's arguments (-1: not given)
    int decimals = -1;
  };
  std::vector<Part> parts_;
  std::string key_;
};

}  // namespace xb::table
