/*
 * Lets stored expressions create automation objects and run small scripts over them. H_OLEEXEC
 * splits the script into lines, joins them into statements and gives each to run_statement, which
 * compiles and evaluates it and records the outcome in one error object kept in the runtime. While
 * a class is created or a statement evaluated, the program's error block is taken away, so that a
 * failure arrives as an exception and is caught here.
 */
#include "framework/services/automation.h"

#include "framework/services/blanks.h"
#include "framework/services/end.h"
#include "framework/services/mail.h"
#include "framework/ui/messages.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace services {

using xb::Value;

namespace {

constexpr std::size_t kAutomationLineWidth = 254;

AutomationError& error_state() { return xb::rt().state<AutomationError>(); }

// Errors are thrown, not handed to the program's error block, while it
// lives.
class CaughtErrors {
 public:
  CaughtErrors() : saved_(xb::rt().error_block) { xb::rt().error_block = Value(); }
  // The block comes back on every way out of the scope, including an exception.
  ~CaughtErrors() { xb::rt().error_block = saved_; }
  CaughtErrors(const CaughtErrors&) = delete;
  CaughtErrors& operator=(const CaughtErrors&) = delete;

 private:
  Value saved_;
};

bool automation_utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

// The script's lines, each cut at the line width.
std::vector<std::string> script_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // The cutting loop adds nothing for an empty line, yet H_OLEEXEC needs that line to end a
    // statement. A line of 300 characters becomes pieces of 254 and 46.
    if (line.empty()) out.emplace_back();
    for (std::size_t p = 0; p < line.size(); p += kAutomationLineWidth) out.push_back(line.substr(p, kAutomationLineWidth));
    at = end;
    // CR LF counts as one break, so it does not produce an extra empty line.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return out;
}

// Runs one statement; false (with the error recorded) when it failed.
bool run_statement(const std::string& statement) {
  AutomationError& err = error_state();
  err = {};
  std::string message;
  xb::BlockPtr block = xb::try_compile(statement, &message);
  if (!block) {
    err = {1, message.empty() ? statement : message};
    return false;
  }
  try {
    CaughtErrors caught;
    xb::eval(Value(block), {});
  } catch (const xb::ErrorException& e) {
    // The sub code is preferred, then the general code, then 1, so a caught error never reads as
    // 0.
    err = {e.error.sub_code != 0 ? e.error.sub_code : static_cast<int>(e.error.gen_code), e.error.description};
    if (err.code == 0) err.code = 1;
  }
  return err.code == 0;
}

}  // namespace

const AutomationError& last_automation_error() { return error_state(); }

bool H_CREATEOBJECT(const std::string& class_name, Value& object) {
  object = Value();
  if (automation_utility_edition()) return windows_only();
  try {
    CaughtErrors caught;
    object = xb::call("CREATEOBJECT", {Value(class_name)});
  } catch (const xb::ErrorException&) {
    // A failed creation leaves the recorded automation error as it was; the caller learns of it
    // only from the result.
    object = Value();
  }
  return !object.is_nil();
}

bool H_OLEEXEC(const Value& script, const std::string&) {
  if (!script.is_string()) H_END(1, "OleExec() -nu s-a transmis o secventa de comenzi valide !");
  if (automation_utility_edition()) return windows_only();
  std::string statement;
  auto finish = [&statement]() {
    // A blank statement succeeds without running. The gathered text is cleared before the run, so
    // the next statement starts empty.
    const std::string s(trimmed(statement));
    statement.clear();
    if (s.empty() || run_statement(s)) return true;
    ui::H_MESERR(error_state().text, 0);
    return false;
  };
  for (const std::string& raw : script_lines(script.str())) {
    const std::string line(trimmed(raw));
    if (line.rfind("//", 0) == 0) continue;
    if (line.empty()) {
      if (!finish()) return true;
      continue;
    }
    if (line.back() == ';') {
      // The lines "f(1,;" and "2)" become "f(1, 2)"; the added blank keeps words of neighbouring
      // lines apart.
      statement += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    statement += line;
    if (!finish()) return true;
  }
  // Runs what is still gathered when the script stops after a line ending in ";"; otherwise
  // nothing is pending.
  finish();
  return true;
}

void register_automation_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_CREATEOBJECT", [](Args& a) {
    Value object;
    const bool ok = H_CREATEOBJECT(a.str(0), object);
    a.set(1, object);
    return Value(ok);
  });
  r.add("H_OLEEXEC", [](Args& a) { return Value(H_OLEEXEC(a[0], a.str(1))); });
}

}  // namespace services
