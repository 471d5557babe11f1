/*
 * Splits an update script into its parts and decides from them whether a database may take the
 * update. parse_update_script walks the text once, through states that only move forward from
 * header to closing line; update_gate then weighs the result against the database's version, and
 * update_gate_text words the answers that stop the update early. Markers are compared without
 * regard to case, and nothing is kept between calls.
 */
#include "linux/update_script.h"

#include <algorithm>
#include <cctype>

#include "linux/update_format.h"
#include "xbase/blanks.h"

namespace updates {

namespace {

std::string_view update_line_trim(std::string_view s) { return xb::trimmed(s, " \t\r"); }

std::string update_upper(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char is needed: std::toupper is undefined for the negative values that
  // bytes above 0x7F have where char is signed.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool starts_no_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && update_upper(s.substr(0, prefix.size())) == update_upper(prefix);
}

bool equals_no_case(std::string_view a, std::string_view b) { return a.size() == b.size() && starts_no_case(a, b); }

// "//V" alone or followed by a blank.
bool is_version_line(std::string_view line) {
  return starts_no_case(line, "//V") && (line.size() == 3 || line[3] == ' ');
}

// The closing line: "//Sfarsit update:" + the version, blanks after ":"
// not counted.
bool is_closing_line(std::string_view line, std::string_view version) {
  constexpr std::string_view kClose = "//Sfarsit update:";
  if (!starts_no_case(line, kClose)) return false;
  return equals_no_case(update_line_trim(line.substr(kClose.size())), version);
}

enum class ScriptState { Start, Header, Block, AfterBlock, Body, AfterBody, Closed };

}  // namespace

UpdateScript parse_update_script(std::string_view text, std::string_view db_version) {
  UpdateScript s;
  const std::string db_marker = "//" + std::string(update_line_trim(db_version));
  ScriptState state = ScriptState::Start;
  bool has_body = false;
  std::size_t at = 0;
  while (at <= text.size() && state != ScriptState::Closed) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // The limit applies before trimming, with the CR already off. One longer line drops all parts
    // gathered so far, and the empty result counts as malformed.
    if (raw.size() > kMaxScriptLine) return UpdateScript{};
    const std::string_view line = update_line_trim(raw);
    switch (state) {
      case ScriptState::Start:
        if (equals_no_case(line, "//Inceput update:")) break;
        // The marker is 17 characters long, so "//Inceput update:V 3.31" gives "V 3.31".
        s.version = line.size() > 17 ? std::string(update_line_trim(line.substr(17))) : std::string();
        state = ScriptState::Header;
        break;
      case ScriptState::Header:
        // The script's line is the prefix, the database's marker the longer text: "//V 3.3" fits
        // "//V 3.31", "//V 3.315" does not. The first fitting block wins, since no state leads
        // back to Header.
        if (is_version_line(line) && starts_no_case(db_marker, line)) {
          s.block_found = true;
          s.messages.emplace_back();
          state = ScriptState::Block;
        } else if (equals_no_case(line, "//Inceput script")) {
          state = ScriptState::Body;
        }
        break;
      case ScriptState::Block:
        if (is_version_line(line)) state = ScriptState::AfterBlock;
        else if (equals_no_case(line, "//Inceput script")) state = ScriptState::Body;
        else if (starts_no_case(line, "//#DO")) s.may_run = true;
        else s.messages.emplace_back(line.size() > 2 ? line.substr(2) : std::string_view());
        break;
      case ScriptState::AfterBlock:
        if (equals_no_case(line, "//Inceput script")) state = ScriptState::Body;
        break;
      case ScriptState::Body:
        if (equals_no_case(line, "//Sfarsit script")) {
          state = ScriptState::AfterBody;
        } else {
          // CR LF goes before each line, so lines a and b give CR LF a CR LF b, with none at the
          // end. The trimmed line is stored, without its indentation.
          s.body += "\r\n";
          s.body += line;
          has_body = true;
        }
        break;
      case ScriptState::AfterBody:
        if (is_closing_line(line, s.version)) state = ScriptState::Closed;
        break;
      case ScriptState::Closed:
        break;
    }
    if (end == text.size()) break;
  }
  // Body markers with nothing between them fail here; a single blank line between them is enough
  // to count as a body.
  s.well_formed = state == ScriptState::Closed && !s.version.empty() && has_body;
  return s;
}

UpdateGate update_gate(const UpdateScript& script, std::string_view db_version) {
  // Must come first: a malformed script may be partly filled, so its other fields prove nothing.
  if (!script.well_formed) return UpdateGate::Malformed;
  const std::string db(update_line_trim(db_version));
  if (script.version < db) return UpdateGate::OlderUpdate;
  if (script.version == db) return UpdateGate::SameVersion;
  if (!script.block_found) return UpdateGate::NoBlock;
  if (!script.may_run) return UpdateGate::NotAllowed;
  // The blank message that opens each block does not count, so a block holding just "//#DO" runs
  // without a question.
  const bool any = std::any_of(script.messages.begin(), script.messages.end(),
                               [](const std::string& m) { return !update_line_trim(m).empty(); });
  return any ? UpdateGate::Ask : UpdateGate::Run;
}

std::string update_gate_text(UpdateGate gate, std::string_view db_version, std::string_view update_version) {
  std::string out;
  switch (gate) {
    case UpdateGate::Malformed:
      out = "Fisier update, structura eronata!";
      break;
    case UpdateGate::OlderUpdate:
      out = "Baza de date este la o versiune mai mare (";
      out += update_line_trim(db_version);
      out += ")";
      break;
    case UpdateGate::SameVersion:
      out = "Baza de date este deja la versiunea: ";
      out += update_version;
      break;
    case UpdateGate::NoBlock:
      out = "Nu se poate executa pe baza de date:";
      out += update_line_trim(db_version);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace updates
