/*
 * Runs a script by recursive descent over its lines: execute_block reads and dispatches until a
 * terminator, and each construct calls it for its own body and checks the line it gives back.
 * Skipped parts go through the same walk with a blind flag, which keeps nested constructs matched.
 * #EXIT and #LOOP leave a request in the Run that turns the following lines blind until the
 * innermost running #WHILE clears it. A #DO or #SDO text has its own Source but shares the
 * caller's Run, so a request left pending there also acts on the caller.
 */
#include "framework/services/script/executor.h"

#include "framework/services/blanks.h"
#include "framework/services/end.h"
#include "framework/services/gcmd.h"
#include "framework/services/paths.h"
#include "framework/services/script/abort.h"
#include "framework/services/script/reader.h"
#include "framework/services/script/run_state.h"
#include "xbase/error.h"
#include "xbase/io/files.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/file.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services::script {

namespace {

// One text being run: the top-level text, or a #DO/#SDO script.
struct Source {
  Source(Run& r, std::shared_ptr<const std::string> text, std::string ref, const std::string& frame_name,
         bool is_called)
      : run(r), reader(std::move(text)), reference(std::move(ref)), called(is_called), frame(frame_name, 0) {}
  Run& run;
  Reader reader;
  std::string reference;
  // Makes the end of the text read as #RETURN, so a called script need not write one.
  bool called;
  xb::CallFrame frame;
};

LogicalLine execute_block(Source& s, bool blind_flag);

std::string line_number(long long line) { return xb::str_number(xb::Number{static_cast<double>(line), 0, 0}, 10, 0); }

// The line given is where the wrong terminator was met, not where the construct began.
void expect(Keyword expected, const LogicalLine& got, const Source& s) {
  if (got.keyword == expected) return;
  H_END(2, "model, trebuia sa urmeze " + std::string(keyword_text(expected)) + " linia: " + s.reference + "/" +
               line_number(s.reader.line));
}

// Runs once for each logical line, blind ones included. Status "C" is the one for which PRG_EXEC
// shows its interruption message.
void escape_check() {
  if (!GCMD_ESC()) return;
  if (xb::keyboard().inkey() == xb::key::kEsc) abort_run("C");
}

LogicalLine next_line(Source& s) {
  LogicalLine line = read_logical_line(s.reader, s.called);
  s.frame.line(static_cast<int>(s.reader.line));
  escape_check();
  return line;
}

bool condition(Run& run, std::string_view argument) {
  const std::string_view field = first_field(argument);
  // A blank condition gives NIL and so raises the argument error; it does not count as false.
  const xb::Value v = trimmed(field).empty() ? xb::Value() : xb::eval(xb::Value(run.compiled(field)));
  if (v.is_logical()) return v.logical();
  xb::Error e = xb::Error::generic(xb::ErrorCode::Arg, "BASE", 1066, "Argument error");
  e.operation = "conditional";
  e.args = xb::make_array({v});
  return xb::raise_value(std::move(e)).logical_or(false);
}

void execute_fields(Run& run, std::string_view argument) {
  for (;;) {
    const std::size_t semi = argument.find(';');
    const std::string_view field = argument.substr(0, semi);
    // Each field is compiled just before it is evaluated, so in "x := 1;y(" the assignment takes
    // effect before the syntax error of the second field is raised.
    if (!trimmed(field).empty()) xb::eval(xb::Value(run.compiled(field)));
    if (semi == std::string_view::npos) return;
    argument.remove_prefix(semi + 1);
  }
}

// Runs a called text to its #RETURN.
void call_text(Source& caller, std::shared_ptr<const std::string> text, std::string reference) {
  Nesting level(Nesting::Level);
  // A copy, because reference is moved away in the same call that passes the frame name.
  const std::string frame_name = reference;
  Source called(caller.run, std::move(text), std::move(reference), frame_name, true);
  // A stray #ENDDO or #ENDIF in a called text comes back here and ends the program, whereas
  // execute_text passes over it.
  expect(Keyword::Return, execute_block(called, false), called);
}

// A well-formed relative path without ".." components.
bool relative_path(const std::string& name) {
  if (name.empty() || !H_PATHVALID(name) || name[0] == '/' || name[0] == '\\' || !H_DRIVE(name).empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = name.find_first_of("/\\", start);
    // Compares whole components: for "a/../b" the second pass starts at 2, finds the separator at
    // 4 and refuses the "..", while a component such as "a..b" passes this test.
    if (name.compare(start, sep == std::string::npos ? std::string::npos : sep - start, "..") == 0) return false;
    if (sep == std::string::npos) return true;
    start = sep + 1;
  }
}

// The existing file a #DO line names (its last component found without
// regard to case), or the program ends.
std::string do_file(const std::string& name) {
  // The code after a call to bad() relies on H_END not returning: home is dereferenced without
  // another test.
  auto bad = [&name]() { H_END(2, "argument #DO: " + name); };
  if (!relative_path(name)) bad();
  const std::shared_ptr<xb::Value> home = xb::rt().vars.find("HOMEPATH");
  if (!home || !home->is_string() || trimmed(home->str()).empty()) bad();
  std::string file = name;
  if (H_FILEEXT(file).empty()) file += ".TXT";
  const std::string found = xb::table::find_file(xb::rt().fs(), H_ADDPATH(file, trim(home->str())));
  if (found.empty()) bad();
  return found;
}

void do_construct(Source& s, std::string_view argument) {
  const std::string name = trim(first_field(argument));
  const std::string path = do_file(name);
  std::optional<std::string> text = xb::io::memo_read(path);
  if (!text) H_END(2, "argument #DO: " + name);
  // The name as written in the script, not the path found, goes into messages and the routine
  // frame. The file is read anew at each #DO, also inside a loop.
  call_text(s, std::make_shared<const std::string>(std::move(*text)), name);
}

void sdo_construct(Source& s, std::string_view argument) {
  const std::string_view field = first_field(argument);
  const xb::Value v = trimmed(field).empty() ? xb::Value() : xb::eval(xb::Value(s.run.compiled(field)));
  if (!v.is_string()) H_END(2, "argument #SDO: " + std::string(field));
  call_text(s, std::make_shared<const std::string>(v.str()), "#SDO");
}

void while_construct(Source& s, std::string_view argument, bool blind) {
  Nesting nesting(Nesting::Construct);
  // The head line is already read, so this is the first line of the body. Later passes test the
  // argument kept from the head instead of reading it again.
  const Reader::Place head = s.reader.place();
  if (blind || !condition(s.run, argument)) {
    // The body is walked even when it must not run, as that is what moves the reader past the
    // matching #ENDDO.
    expect(Keyword::EndDo, execute_block(s, true), s);
    return;
  }
  for (;;) {
    s.reader.go_back(head);
    expect(Keyword::EndDo, execute_block(s, false), s);
    // Requests raised in the body end with this loop; one left set would make the lines after
    // #ENDDO blind. After #EXIT the rest of the body was read blind, so the reader already stands
    // behind the loop on return.
    s.run.loop_request = false;
    if (s.run.exit_request) {
      s.run.exit_request = false;
      return;
    }
    if (!condition(s.run, argument)) return;
  }
}

void if_construct(Source& s, std::string_view argument, bool blind) {
  Nesting nesting(Nesting::Construct);
  // taken records that a branch has been chosen. With #IF false, #ELSEIF true and then #ELSE, the
  // first block is blind, the second runs and sets taken, and the third is blind again.
  bool taken = !blind && condition(s.run, argument);
  LogicalLine end = execute_block(s, blind || !taken);
  while (end.keyword == Keyword::ElseIf || end.keyword == Keyword::Else) {
    bool run_it = false;
    if (end.keyword == Keyword::Else) {
      run_it = !blind && !taken;
    } else if (!blind && !taken && !s.run.requests_pending()) {
      run_it = condition(s.run, end.argument);
    }
    // #ELSE sets it whether it ran or not, so a branch that follows an #ELSE is skipped.
    taken = taken || run_it || end.keyword == Keyword::Else;
    end = execute_block(s, !run_it);
  }
  expect(Keyword::EndIf, end, s);
}

LogicalLine execute_block(Source& s, bool blind_flag) {
  for (;;) {
    LogicalLine line = next_line(s);
    // Worked out anew for each line, because the line before may have set a request.
    const bool blind = blind_flag || s.run.requests_pending();
    switch (line.keyword) {
      case Keyword::Do:
        if (!blind) do_construct(s, line.argument);
        break;
      case Keyword::Sdo:
        if (!blind) sdo_construct(s, line.argument);
        break;
      case Keyword::While: while_construct(s, line.argument, blind); break;
      case Keyword::Exit:
        // With no #WHILE running nothing clears the request, and the rest of the text is read
        // blind.
        if (!blind) s.run.exit_request = true;
        break;
      case Keyword::Loop:
        if (!blind) s.run.loop_request = true;
        break;
      case Keyword::If: if_construct(s, line.argument, blind); break;
      case Keyword::Execute:
        if (!blind) execute_fields(s.run, line.argument);
        break;
      case Keyword::Declare: break;
      case Keyword::Return:
      case Keyword::EndDo:
      case Keyword::ElseIf:
      case Keyword::Else:
      case Keyword::EndIf:
      case Keyword::EoModel: return line;
    }
  }
}

}  // namespace

void execute_text(std::shared_ptr<const std::string> text, const std::string& frame_name) {
  // Needs a Run to exist already; the pointer is not tested.
  Run& run = *current_run();
  Source top(run, std::move(text), run.reference(), frame_name, false);
  for (;;) {
    const LogicalLine end = execute_block(top, false);
    if (end.keyword == Keyword::EoModel || end.keyword == Keyword::Return) return;
  }
}

}  // namespace services::script
