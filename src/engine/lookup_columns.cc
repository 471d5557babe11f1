/*
 * Turns field descriptors into the columns of a lookup window. A column is mostly text: an
 * expression for the shown value and a predicate for its filter, plus a help block. The three
 * column functions choose fields and pass them to a LookupBuilder, which skips those the file
 * lacks and collects the rest in display order. Beside the columns, the builder carries the
 * expression whose value is typed back on a choice; for the "T_" set it comes separately from
 * transaction_return.
 */
#include "engine/lookup_columns.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/descriptor_picture.h"
#include "engine/field_ids.h"
#include "framework/ui/table_window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"

namespace engine {
namespace {

using xb::Value;

// Widens to the title when that is longer than the field, then centres by whole blanks. For "Cod"
// and width 10, left is (10-3)/2 = 3, and padding on the right fills up to 10. For "Denumire" and
// width 4 the width becomes 8, with no blanks.
std::string lookup_heading(const std::string& title, int width) {
  const int w = std::max(width, static_cast<int>(title.size()));
  const int left = (w - static_cast<int>(title.size())) / 2;
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + title, static_cast<std::size_t>(w));
}

// Dates fall into the last case with the codes, since add shows them as text from H_DTOC. Only "T"
// upper-cases the value before comparing.
const char* lookup_predicate(char type) {
  if (type == 'T') return "H_FNAME(UPPER(v), t)";
  if (type == 'N') return "H_FNUM(v, t)";
  return "H_FDOT(v, t)";
}

// The F1 help of a column by its predicate; a date column the calendar.
Value lookup_column_help(char type) {
  if (type == 'D') return xb::eval_text("{|c| H_HCALENDAR(, , c[6], 'aaaa.ll.zz')}");
  if (type == 'T') return xb::eval_text("{|c| H_HNAME(, , c)}");
  if (type == 'N') return xb::eval_text("{|c| H_HNUM(, , c)}");
  return xb::eval_text("{|c| H_HCODE(, , c)}");
}

// A missing key and a value that is not a table both give NIL, so the callers' str_or, num_or and
// logical_or supply the defaults.
Value hash_item(const Value& h, const char* key) {
  if (!h.is_hash()) return Value();
  if (Value* v = h.hsh().get(Value(key))) return *v;
  return Value();
}

}  // namespace

// The id must match exactly, in upper or lower case as stored; only the stored id is trimmed. The
// pointer leads into fields_, so it must not outlive the builder.
const FieldDescriptor* LookupBuilder::field(const std::string& id) const {
  for (const FieldDescriptor& d : fields_)
    if (xb::trim(d.id()) == id) return &d;
  return nullptr;
}

std::string LookupBuilder::title(const std::string& id) const {
  const FieldDescriptor* d = field(id);
  return d ? xb::rtrim(d->column_title()) : id;
}

// A date takes 10 characters whatever its stored width, the length of "aaaa.ll.zz". An unknown
// field has width 0, which lets add_name sum two widths without testing the second field.
int LookupBuilder::width(const std::string& id) const {
  const FieldDescriptor* d = field(id);
  return d ? (d->type() == 'D' ? 10 : d->width()) : 0;
}

bool LookupBuilder::add(const std::string& id, int order, const std::string& flags, const std::string& filter,
                        std::string heading, Value f1) {
  const FieldDescriptor* d = field(id);
  if (d == nullptr) return false;
  if (heading.empty()) heading = title(id);
  const std::string column = field_column(id);
  const std::string value = d->type() == 'D' ? "H_DTOC(" + column + ",'AAAA.LL.ZZ')" : column;
  // Order 0 is replaced by the field's own order, while -1 passes this step and is raised to 0
  // below. So 0 on a field leading order 3 gives 3, -1 gives 0, and 2 stays 2.
  if (order == 0) order = static_cast<int>(d->index_order().num_or(0));
  if (f1.is_nil()) f1 = lookup_column_help(d->type());
  out.columns.push_back(ui::tables::column(lookup_heading(heading, width(id)), value, lookup_predicate(d->type()),
                                           std::max(order, 0), flags, f1, filter));
  return true;
}

void LookupBuilder::add_name(const std::string& first, const std::string& second, const std::string& heading,
                             int room) {
  if (!field(first)) return;
  // The width is the sum of both fields, limited to 1 up to room: widths 40 and 40 with room 63
  // give 63. The same number cuts the text in LEFT, so value and heading agree.
  const int w = std::max(1, std::min(width(first) + width(second), room));
  std::string value = "LEFT(TRIM(" + field_column(first) + ")";
  if (field(second)) value += "+' '+TRIM(" + field_column(second) + ")";
  value += ", " + std::to_string(w) + ")";
  out.columns.push_back(ui::tables::column(lookup_heading(heading, w), value, "H_FNAME(UPPER(v), t)", std::nullopt,
                                           "", lookup_column_help('T')));
}

// The argument must be an array, since arr() is taken without a test; lookup_engine_file calls
// this only for a filled one.
void caller_columns(LookupBuilder& b, const Value& columns) {
  for (const Value& item_ref : columns.arr().items) {
    const Value& item = item_ref.deref();
    if (item.is_string()) {
      b.add(xb::trim(item.str()), -1);
      continue;
    }
    const std::string id = xb::trim(hash_item(item, "CAMP").str_or());
    const int order = static_cast<int>(hash_item(item, "NINDEX").num_or(0));
    // A missing, zero or negative NINDEX becomes -1, so the field's own order is not taken up. A
    // field the file lacks is skipped together with its CHEIE, and among several CHEIE entries the
    // last one wins.
    if (!b.add(id, order > 0 ? order : -1, hash_item(item, "ATRIB").str_or(), hash_item(item, "FILTRU").str_or()))
      continue;
    if (hash_item(item, "CHEIE").logical_or(false)) b.out.returned = field_column(id);
  }
}

bool built_in_columns(LookupBuilder& b, const std::string& code) {
  if (code == "L_") {
    b.add("L_00", 1, "", "", "Perioada");
    b.add("L_01", -1, "", "", "Nume perioada");
    b.add("L_08");
    b.add("L_081");
    b.out.returned = "SL_00";
  } else if (code == "P_" || code == "N_" || code == "N1") {
    const std::string key = code == "P_" ? "P_03" : code == "N_" ? "N_05" : "N105";
    b.add(key, 1);
    std::string heading = "Denumire";
    if (code == "P_") {
      std::string second = b.title("P_032");
      // The second title is lower-cased at its first letter to read as one heading: "Nume" and
      // "Prenume" would give "Nume prenume".
      if (!second.empty()) second[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(second[0])));
      heading = b.title("P_031") + " " + second;
    }
    // The names are found by adding 1 and 2 to the key's id, so P_03 leads to P_031 and P_032.
    // They share what the key column leaves of 76 characters, less 3: a key of width 6 leaves 67.
    b.add_name(key + "1", key + "2", heading, 76 - b.width(key) - 3);
    b.out.returned = field_column(key);
  } else if (code == "G_") {
    b.add("G_02", 2);
    b.add("G_12", 1);
    b.add("G_121");
    b.out.returned = "SG_12";
  } else {
    return false;
  }
  return true;
}

void transaction_columns(LookupBuilder& b, const std::function<std::string(const std::string&)>& caller,
                         const std::string& key1) {
  struct TransactionColumn {
    const char* id;
    bool in_key;             // shown only when order 1's key holds its column
    const char* from;        // the caller's suffix its filter starts from
    const char* filter;      // a fixed filter text
  };
  // The order of the rows is the order of the columns in the window.
  static constexpr TransactionColumn kColumns[] = {
      {"T_03", true, "03", ""},   {"T_04", true, "04", ""},   {"T_05", false, "05", ""}, {"T_053", false, "", ""},
      {"T_050", true, "", ""},    {"T_07X", true, "", ""},    {"T_07Y", true, "", ""},   {"T_08", true, "", ""},
      {"T_11", false, "E1", ""},  {"T_12", false, "E2", ""},  {"T_13", false, "E3", ""}, {"T_14", false, "", ""},
      {"T_A3", false, "", ">0"}, {"T_B1", true, "", ""},
  };
  std::string key = key1;
  // Upper-cased so that an index key written in lower case still matches the column names.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const TransactionColumn& c : kColumns) {
    const std::string id = c.id;
    if (id == "T_053" && !b.field("T_05")) continue;
    // With the key "ST_03+DTOS(ST_08)", T_03 and T_08 are shown if the file has them, while T_04
    // is left out.
    if (c.in_key && !contains_field_id(key, field_column(id))) continue;
    std::string filter = c.filter;
    // The caller's value replaces the fixed filter text, and an empty one leaves the column
    // unfiltered at the start.
    if (*c.from != '\0') filter = xb::trim(caller(c.from));
    b.add(id, 0, "", filter);
  }
}

// An empty result also covers a field that the looked-up file lacks, so the caller needs only one
// test to know that nothing can be typed. For 07X a T_08 that is not a date is returned as it
// stands.
std::string transaction_return(const LookupBuilder& b, const std::string& suffix) {
  if (suffix == "050") return b.field("T_050") ? "ST_050" : "";
  if (suffix == "07X") {
    const FieldDescriptor* d = b.field("T_08");
    if (d == nullptr) return "";
    return d->type() == 'D' ? "H_DTOC(ST_08,'ZZ/LL/AA')" : "ST_08";
  }
  if (suffix == "E4") return b.field("T_14") ? "ST_14" : "";
  if (suffix == "A0") {
    const FieldDescriptor* d = b.field("T_B1");
    if (d == nullptr || !d->open()) return "";
    return "TRANSFORM(ST_B1,'" + descriptor_picture(*d, PictureUse::Input) + "')";
  }
  return "";
}

}  // namespace engine
