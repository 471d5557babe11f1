/*
 * Turns an index key expression into a short list of parts once, so that keys can then be built
 * straight from a record's bytes. The constructor reads the text through Tokens and gives up at
 * the first thing it does not know, leaving parts_ empty. key() starts from the first part, so it
 * may be called only on a plan that has parts. A plan is either one non-character field, passed on
 * as a value, or a joined run of text pieces.
 */
#include "xbase/table/key_plan.h"

#include <cctype>

#include "xbase/names.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/ntx_key.h"

namespace xb::table {

namespace {

// The widths and decimals of STR a plan takes: what an index key can hold.
constexpr int kKeyPlanStrWidth = 255;
constexpr int kKeyPlanStrDecimals = 99;

// Reads the key text a token at a time: names, and the punctuation of
// `+`, `,`, `(`, `)` and `->`, and whole numbers.
class Tokens {
 public:
  // Holds just a view and a position, so a copy is a cheap way to look ahead, and the expression
  // text must outlive it.
  explicit Tokens(std::string_view s) : s_(s) {}
  bool at_end() {
    skip_blanks();
    return i_ >= s_.size();
  }
  // On a mismatch only blanks have been skipped, so the caller can try something else at the same
  // place.
  bool take(std::string_view punct) {
    skip_blanks();
    if (s_.substr(i_, punct.size()) != punct) return false;
    i_ += punct.size();
    return true;
  }
  // A whole number written as digits: -1 when there is none.
  int number() {
    // Stops after four digits, which keeps n at 9999 or less; a fifth digit stays in the text and
    // makes the caller's next take() fail.
    skip_blanks();
    int n = 0;
    const std::size_t start = i_;
    while (i_ < s_.size() && i_ - start < 4 && std::isdigit(static_cast<unsigned char>(s_[i_]))) n = n * 10 + (s_[i_++] - '0');
    return i_ > start ? n : -1;
  }
  std::string_view name() {
    skip_blanks();
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    // A word that starts with a digit is no name, though the position has already moved past it.
    if (i_ > start && std::isdigit(static_cast<unsigned char>(s_[start]))) return {};
    return s_.substr(start, i_ - start);
  }

 private:
  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

const dbf::Field* field_named(const std::vector<dbf::Field>& fields, std::string_view name) {
  for (const dbf::Field& f : fields) {
    if (iequals(f.name, name)) return &f;
  }
  return nullptr;
}

// A field reference: NAME or FIELD->NAME. Null for anything else.
const dbf::Field* field_ref(Tokens& t, const std::vector<dbf::Field>& fields) {
  // FIELD without an arrow is looked up as an ordinary field name. Any alias other than FIELD or
  // _FIELD is refused, as are memo fields.
  std::string_view name = t.name();
  if (name.empty()) return nullptr;
  if (t.take("->")) {
    if (!iequals(name, "FIELD") && !iequals(name, "_FIELD")) return nullptr;
    name = t.name();
  }
  const dbf::Field* f = field_named(fields, name);
  return f && f->type != 'M' ? f : nullptr;
}

}  // namespace

KeyPlan::KeyPlan(std::string_view expression, const std::vector<dbf::Field>& fields, char type) {
  Tokens t(expression);
  std::vector<Part> parts;
  do {
    // The look-ahead is kept only when a bracket follows the word, so a field that is itself named
    // STR, UPPER or DTOS still works.
    Tokens look = t;
    const std::string_view word = look.name();
    if (iequals(word, "STR") && look.take("(")) {
      // STR(number field, width[, decimals]) with whole numbers written out.
      t = look;
      const dbf::Field* f = field_ref(t, fields);
      if (!f || f->type != 'N' || !t.take(",")) return;
      const int width = t.number();
      int decimals = -1;
      // Without a second comma decimals stays -1, which key() hands on to str_number; a comma with
      // no number after it ends the plan. STR(AMOUNT,10,2) gives width 10 and decimals 2.
      if (t.take(",") && (decimals = t.number()) < 0) return;
      if (width < 1 || width > kKeyPlanStrWidth || decimals > kKeyPlanStrDecimals || !t.take(")")) return;
      parts.push_back({Kind::Str, f, width, decimals});
      continue;
    }
    const bool upper = iequals(word, "UPPER"), dtos = iequals(word, "DTOS");
    if ((upper || dtos) && look.take("(")) {
      t = look;
      const dbf::Field* f = field_ref(t, fields);
      if (!f || !t.take(")") || f->type != (upper ? 'C' : 'D')) return;
      parts.push_back({upper ? Kind::Upper : Kind::Dtos, f});
      continue;
    }
    const dbf::Field* f = field_ref(t, fields);
    if (!f) return;
    parts.push_back({f->type == 'C' ? Kind::Raw : Kind::Value, f});
  } while (t.take("+"));
  if (!t.at_end()) return;
  // A field of another type is a key only alone; joined, its + is arithmetic.
  for (const Part& p : parts) {
    if (p.kind == Kind::Value && parts.size() > 1) return;
  }
  // Each pass of the loop adds a part or returns, so front() exists here. Joined parts are always
  // text.
  const char gives = parts.front().kind == Kind::Value ? parts.front().field->type : 'C';
  if (gives != type) return;
  parts_ = std::move(parts);
  key_.reserve(ntx::kMaxKeySize);
}

// The result refers to key_, which the next call overwrites. `type` and `path` matter only for a
// plan of a single value.
const std::string& KeyPlan::key(const char* record, const ntx::Header& h, char type, const std::string& path) {
  const Part& first = parts_.front();
  if (first.kind == Kind::Value) {
    key_ = index_key(h, type, path, dbf::decode(*first.field, record));
    return key_;
  }
  key_.clear();
  const std::size_t size = static_cast<std::size_t>(h.key_size);
  for (const Part& p : parts_) {
    const std::string_view raw(record + p.field->offset, static_cast<std::size_t>(p.field->length));
    switch (p.kind) {
      case Kind::Raw: key_.append(raw); break;
      case Kind::Upper:
        for (const char c : raw) key_ += static_cast<char>(upper852(static_cast<unsigned char>(c)));
        break;
      case Kind::Dtos: key_ += dtos(dbf::parse_date(raw)); break;
      case Kind::Str: key_ += str_number(dbf::decode(*p.field, record).number(), p.width, p.decimals); break;
      // Not reached: a Value part stands alone and was handled above.
      case Kind::Value: break;
    }
    // Later parts could only add bytes that the resize cuts off.
    if (key_.size() >= size) break;
  }
  // Every text key gets exactly key_size bytes: with size 12, parts of 10 and 5 bytes are cut from
  // 15 to 12, and a lone part of 10 gains two blanks.
  key_.resize(size, ' ');
  return key_;
}

}  // namespace xb::table
