#include "xbase/table/key_plan.h"

#include <cctype>

#include "xbase/names.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/ntx_key.h"

namespace xb::table {

namespace {

// Reads the key text a token at a time: names, and the punctuation of
// `+`, `(`, `)` and `->`.
class Tokens {
 public:
  explicit Tokens(std::string_view s) : s_(s) {}
  bool at_end() {
    skip_blanks();
    return i_ >= s_.size();
  }
  bool take(std::string_view punct) {
    skip_blanks();
    if (s_.substr(i_, punct.size()) != punct) return false;
    i_ += punct.size();
    return true;
  }
  // A whole number written in digits; -1 when there is none.
  int whole() {
    skip_blanks();
    int v = -1;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && v < 1000) {
      v = (v < 0 ? 0 : v * 10) + (s_[i_++] - '0');
    }
    return v;
  }
  std::string_view name() {
    skip_blanks();
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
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
    Tokens look = t;
    const std::string_view word = look.name();
    const bool upper = iequals(word, "UPPER"), dtos = iequals(word, "DTOS");
    if ((upper || dtos) && look.take("(")) {
      t = look;
      const dbf::Field* f = field_ref(t, fields);
      if (!f || !t.take(")") || f->type != (upper ? 'C' : 'D')) return;
      parts.push_back({upper ? Kind::Upper : Kind::Dtos, f});
      continue;
    }
    if (iequals(word, "STR") && look.take("(")) {
      // STR(number field, width[, decimals]), both written in digits.
      t = look;
      const dbf::Field* f = field_ref(t, fields);
      if (!f || f->type != 'N' || !t.take(",")) return;
      const int width = t.whole();
      int decimals = -1;
      if (t.take(",") && (decimals = t.whole()) < 0) return;
      if (width < 1 || width > ntx::kMaxKeySize || decimals > 99 || !t.take(")")) return;
      parts.push_back({Kind::Str, f, width, decimals});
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
  const char gives = parts.front().kind == Kind::Value ? parts.front().field->type : 'C';
  if (gives != type) return;
  parts_ = std::move(parts);
  key_.reserve(ntx::kMaxKeySize);
}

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
      case Kind::Str: {
        const double v = dbf::parse_number(raw.data(), raw.size());
        const std::size_t at = key_.size();
        key_.resize(at + static_cast<std::size_t>(p.width));
        bool fits = true;
        if (!dbf::put_exact_number(v, p.width, p.decimals < 0 ? 0 : p.decimals, key_.data() + at, fits) || !fits) {
          key_.resize(at);
          key_ += str_number(Number{v, 0, 0}, p.width, p.decimals);
        }
        break;
      }
      case Kind::Value: break;
    }
    if (key_.size() >= size) break;
  }
  key_.resize(size, ' ');
  return key_;
}

}  // namespace xb::table
