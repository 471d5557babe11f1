/*
 * Gives a script its own Run and private variables, executes it under protection and turns the way
 * it ended into a result and a status. The validation hook sees the text first, inside the same
 * protection, so a break in the hook is handled like one in the script. The registered wrappers
 * make the routines callable from stored expressions.
 */
#include "framework/services/script/prg_exec.h"

#include <memory>

#include "framework/services/end.h"
#include "framework/services/script/abort.h"
#include "framework/services/script/checker.h"
#include "framework/services/script/executor.h"
#include "framework/services/script/message_window.h"
#include "framework/services/script/run_state.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"

namespace services::script {

namespace {

// The caller's validation hook: GCMD_VOPT, a block, given the text.
void validate(const std::string& text) {
  const std::shared_ptr<xb::Value> hook = xb::rt().vars.find("GCMD_VOPT");
  if (!hook || !hook->is_block()) return;
  const xb::Value verdict = xb::eval(*hook, {xb::Value(text)});
  // A verdict that is not text, or is empty, lets the script run.
  if (verdict.is_string() && !verdict.str().empty()) H_END(1, verdict.str());
}

}  // namespace

bool PRG_EXEC(const std::string& text, std::string& status) {
  // Taking the name also clears it, so a PRG_EXEC called by the script does not inherit it.
  std::string name = take_next_run_name();
  // Level, run and frame are undone in reverse order when the function is left, which makes the
  // outer run current again.
  Nesting level(Nesting::Level);
  Run run(std::move(name));
  xb::PrivateFrame frame{"V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9"};
  bool result = false;
  std::string outcome;
  xb::protect(
      [&] {
        validate(text);
        execute_text(std::make_shared<const std::string>(text), "PRG_EXEC");
        // Reached only when no break occurred, so result stays false otherwise.
        outcome.assign(1, 'R');
        result = true;
      },
      [&](const xb::Value& v) {
        const std::optional<std::string> abandoned = abandon_status(v);
        // Another status, such as "X", becomes "". An abandoned run may also give "R", so only the
        // result tells it from a completed one.
        outcome = abandoned && (*abandoned == "C" || *abandoned == "A" || *abandoned == "R") ? *abandoned : "";
        if (outcome == "C") ui::H_MESERR("Executie intrerupta", 0);
      });
  status = outcome;
  return result;
}

// Evaluates the text as it stands, without the parentheses and the block cache that script fields
// get.
xb::Value H_MB(const std::string& text) { return xb::eval_text(text); }

void register_script_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("PRG_EXEC", [](Args& a) {
    std::string status = a[1].str_or();
    const bool result = PRG_EXEC(a.str(0), status);
    // Hands the new status back through the second argument.
    a.set(1, Value(status));
    return Value(result);
  });
  r.add("ABANDON", [](Args& a) { return Value(ABANDON(a.str(0), a.has(1) ? a.str(1) : std::string("R"))); });
  r.add("TDOC_VFPSINTAX", [](Args& a) { return Value(TDOC_VFPSINTAX(a.str(0))); });
  r.add("INITMSG", [](Args& a) {
    INITMSG(a.str(0));
    return Value();
  });
  r.add("NEWMSG", [](Args&) {
    NEWMSG();
    return Value();
  });
  r.add("PUTMSG", [](Args& a) {
    PUTMSG(a.str(0));
    return Value();
  });
  r.add("ENDMSG", [](Args&) {
    ENDMSG();
    return Value();
  });
  r.add("H_MB", [](Args& a) { return H_MB(a.str(0)); });
}

}  // namespace services::script
