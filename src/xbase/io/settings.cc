/*
 * Reads and changes the runtime's settings by number. set_value looks the number up first in a
 * table of member pointers into Settings, then in the map of OtherSettings, and returns nil when
 * neither has it; a new print file name goes to set_print_file instead. The old value is copied
 * before any change and is what the caller gets back. A value that does not fit the setting's type
 * leaves it alone. The date format and the century flag are linked: changing either one here also
 * updates the other.
 */
#include "xbase/io/settings.h"
#include "xbase/blanks.h"

#include <map>
#include <string>
#include <variant>

#include "xbase/io/families.h"
#include "xbase/io/printer.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

// The settings Settings does not hold: kept only so SET reads back what it
// was given.
struct OtherSettings {
  // The type of each starting value decides what set_value accepts later: a logical one goes
  // through on_off, any other takes only a value of the same type. So text given for kSetMessage,
  // which starts as a number, is ignored.
  std::map<int, Value> values{
      {kSetDebug, Value(false)},     {kSetAlternate, Value(false)}, {kSetAltfile, Value("")},
      {kSetExtra, Value(false)},     {kSetExtrafile, Value("")},    {kSetIntensity, Value(true)},
      {kSetDelimiters, Value(false)}, {kSetDelimchars, Value("::")}, {kSetMessage, Value(0)},
      {kSetMcenter, Value(false)},   {kSetScrollbreak, Value(true)},
  };
};

using Field = std::variant<bool Settings::*, int Settings::*, std::string Settings::*>;

// The type of each member pointer picks the variant alternative, and with it the conversion used
// by assign and read. This table is searched before OtherSettings, so a number entered in both
// would never reach the other map.
const std::map<int, Field>& fields() {
  static const std::map<int, Field> table{
      {kSetExact, &Settings::exact},          {kSetFixed, &Settings::fixed},
      {kSetDecimals, &Settings::decimals},    {kSetDateFormat, &Settings::date_format},
      {kSetEpoch, &Settings::epoch},          {kSetPath, &Settings::path},
      {kSetDefault, &Settings::default_dir},  {kSetExclusive, &Settings::exclusive},
      {kSetSoftseek, &Settings::softseek},    {kSetUnique, &Settings::unique},
      {kSetDeleted, &Settings::deleted},      {kSetCancel, &Settings::cancel},
      {kSetTypeahead, &Settings::typeahead},  {kSetColor, &Settings::color},
      {kSetCursor, &Settings::cursor},        {kSetConsole, &Settings::console},
      {kSetDevice, &Settings::device},        {kSetPrinter, &Settings::printer},
      {kSetPrintfile, &Settings::printfile},  {kSetMargin, &Settings::margin},
      {kSetBell, &Settings::bell},            {kSetConfirm, &Settings::confirm},
      {kSetEscape, &Settings::escape},        {kSetInsert, &Settings::insert},
      {kSetExit, &Settings::exit_keys},       {kSetScoreboard, &Settings::scoreboard},
      {kSetWrap, &Settings::wrap},
  };
  return table;
}

// "dd.mm.yyyy" gives true and "dd.mm.yy" false; upper-casing first lets any mix of case match.
bool has_century(std::string_view format) {
  std::string upper = upper_name(format);
  return upper.find("YYYY") != std::string::npos;
}

// Assigns a value to a setting of Settings when its type fits.
void assign(Settings& s, int number, const Field& field, const Value& v) {
  if (auto* b = std::get_if<bool Settings::*>(&field)) {
    bool ok = false;
    const bool on = on_off(v, ok);
    // Without the test of ok, an unfit value would switch the setting off, since on_off returns
    // false for it.
    if (ok) s.*(*b) = on;
  } else if (auto* i = std::get_if<int Settings::*>(&field)) {
    if (v.is_number()) s.*(*i) = static_cast<int>(v.int_or(s.*(*i)));
  } else if (auto* t = std::get_if<std::string Settings::*>(&field)) {
    if (!v.is_string()) return;
    // The device name is stored in upper case, so "printer" reads back as "PRINTER"; other texts
    // keep their case.
    s.*(*t) = number == kSetDevice ? upper_name(v.str()) : v.str();
    // Keeps the flag that __SETCENTURY reports in step with the new format.
    if (number == kSetDateFormat) s.century = has_century(v.str());
  }
}

Value read(const Settings& s, const Field& field) {
  if (auto* b = std::get_if<bool Settings::*>(&field)) return Value(s.*(*b));
  if (auto* i = std::get_if<int Settings::*>(&field)) return Value(s.*(*i));
  // Only the string alternative is left here, so std::get finds what it asks for.
  return Value(s.*std::get<std::string Settings::*>(field));
}

// A logical setting read by a routine of its own: returns the old value and
// takes a new one from the first argument when it is a logical or ON/OFF.
Value flip(bool& setting, const Args& a) {
  // Copied before the change, because `setting` refers to the live value.
  const bool old = setting;
  bool ok = false;
  const bool on = on_off(a[0], ok);
  if (ok) setting = on;
  return Value(old);
}

}  // namespace

bool on_off(const Value& v, bool& ok) {
  ok = true;
  if (v.is_logical()) return v.logical();
  if (v.is_string()) {
    const std::string_view t = trimmed(v.str());
    if (iequals(t, "ON")) return true;
    if (iequals(t, "OFF")) return false;
  }
  // The false returned with `ok` false is no answer, so callers have to look at `ok` before using
  // the result.
  ok = false;
  return false;
}

Value set_value(int number, const Value* new_value, bool additive) {
  Settings& s = rt().settings;
  // Only a string opens or closes the print file. Nil or another type falls through to the table,
  // where the name is read back and nothing is assigned.
  if (number == kSetPrintfile && new_value && new_value->is_string()) {
    Value old(s.printfile);
    set_print_file(new_value->str(), additive);
    return old;
  }
  const auto it = fields().find(number);
  if (it != fields().end()) {
    Value old = read(s, it->second);
    // Nil counts as no new value, so SET(n, NIL) only reads.
    if (new_value && !new_value->is_nil()) assign(s, number, it->second, *new_value);
    return old;
  }
  // Taken by reference, so that the assignments below change the stored map and not a copy.
  auto& others = rt().state<OtherSettings>().values;
  const auto other = others.find(number);
  if (other == others.end()) return Value();
  Value old = other->second;
  if (new_value && !new_value->is_nil()) {
    if (old.is_logical()) {
      bool ok = false;
      const bool on = on_off(*new_value, ok);
      if (ok) other->second = Value(on);
    } else if (new_value->type() == old.type()) {
      other->second = *new_value;
    }
  }
  return old;
}

void set_century(bool on) {
  Settings& s = rt().settings;
  s.century = on;
  std::string& f = s.date_format;
  // The first run of 'y' (any case) becomes four or two letters long.
  std::size_t start = 0;
  while (start < f.size() && f[start] != 'y' && f[start] != 'Y') ++start;
  // A format without a year keeps its text; the flag has already been set.
  if (start == f.size()) return;
  std::size_t end = start;
  while (end < f.size() && (f[end] == 'y' || f[end] == 'Y')) ++end;
  // Repeating the letter found keeps its case: "dd.mm.yy" turned on has start 6 and end 8 and
  // becomes "dd.mm.yyyy", while "YY" becomes "YYYY".
  f.replace(start, end - start, std::string(on ? 4 : 2, f[start]));
}

// ---- Registered routines ---------------------------------------------------

void register_setting_functions(Registry& r) {
  r.add("SET", [](Args& a) {
    // A null pointer makes set_value read only. The third argument matters just for the print
    // file.
    const Value* v = a.count() >= 2 ? &a[1] : nullptr;
    return set_value(static_cast<int>(a.integer(0, 0)), v, a.logical(2));
  });
  r.add("__SETCENTURY", [](Args& a) {
    const bool old = rt().settings.century;
    bool ok = false;
    const bool on = on_off(a[0], ok);
    // Goes through set_century and not flip, because the date format has to change along with the
    // flag.
    if (ok) set_century(on);
    return Value(old);
  });
  r.add("SETCANCEL", [](Args& a) { return flip(rt().settings.cancel, a); });
  r.add("READEXIT", [](Args& a) { return flip(rt().settings.exit_keys, a); });
  r.add("READINSERT", [](Args& a) { return flip(rt().settings.insert, a); });
  r.add("VERSION", [](Args&) { return Value("VARMOLT xBase runtime 1.0"); }, Purity::Pure);
  r.add("OS", [](Args&) { return Value("Linux"); }, Purity::Pure);
}

}  // namespace xb::io
