/*
 * Gives the account code its surroundings: program parameters, directories, and messages that go
 * either to the screen or to the error list. X_MES and take_database_message share one text slot
 * per runtime, filled by the first and emptied by the second.
 */
#include "formula/accounts/program_services.h"

#include <filesystem>
#include <vector>

#include "formula/error_list.h"
#include "formula/formula_error.h"
#include "framework/ui/messages.h"
#include "xbase/blanks.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace formula::accounts {

xb::Value program_parameter(std::string_view section, std::string_view name, const xb::Value& fallback) {
  if (!xb::rt().registry->find("XPARAM_SCT")) return fallback;
  // The fallback is placed in the pair beforehand, so a parameter that XPARAM_SCT leaves untouched
  // still comes back as the fallback.
  xb::ArrayPtr pairs = xb::make_array({xb::Value(xb::make_array({xb::Value(name), fallback}))});
  xb::call("XPARAM_SCT", {xb::Value("S_PARAM"), xb::Value(section), xb::Value(pairs)});
  xb::Value found = fallback;
  for (const xb::Value& pair : pairs->items) {
    if (pair.is_array() && pair.arr().at1(1).is_string() && pair.arr().at1(1).str() == name) found = pair.arr().at1(2);
  }
  return found;
}

std::string data_directory() {
  std::string dir;
  const xb::Value paths = xb::rt().vars.get("h_FilePathes");
  if (paths.is_array()) dir = paths.arr().at1(1).str_or();
  if (dir.empty()) dir = xb::rt().settings.default_dir;
  if (dir.empty()) dir = std::filesystem::current_path().string();
  // The steps above leave dir non-empty, which back() requires.
  if (dir.back() != '/') dir += '/';
  return dir;
}

namespace {
struct LastDatabaseMessage {
  std::string text;
};
}  // namespace

void X_MES(bool interactive, const std::string& text) {
  if (interactive) {
    ui::H_MESERR(text, 0.0);
    return;
  }
  // Without FSTR the message is dropped entirely and the stored text stays as it was.
  if (!xb::rt().vars.exists("FSTR")) return;
  F1_CORERRLIST({FormulaError{error_code::kDatabaseMessage, text}}, "");
  xb::rt().state<LastDatabaseMessage>().text = text;
}

std::string take_database_message() {
  std::string text;
  // Swapping with an empty string clears the slot, so a message is handed out once and a second
  // call gives empty text.
  text.swap(xb::rt().state<LastDatabaseMessage>().text);
  return text;
}

std::string X_RIGHT(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  // The dots count towards n: with n = 10, a text of 12 characters becomes "..." and its last 7.
  return "..." + std::string(text.substr(text.size() - (n < 3 ? 0 : n - 3)));
}

std::string system_directory(std::string_view stored, const std::string& base) {
  std::string dir = xb::trim(stored);
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  std::filesystem::path p(dir);
  if (p.is_relative()) p = std::filesystem::path(base) / p;
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(p, ec);
  // When the path cannot be resolved on disk, it is only tidied as text, so a directory that
  // cannot be reached still gives a usable name.
  std::string out = (ec ? p.lexically_normal() : real).string();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

}  // namespace formula::accounts
