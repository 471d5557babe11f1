/*
 * Checks a script by walking its lines without evaluating any of them. check_block calls itself
 * for the body of each construct and hands back the line that ended the block, which its caller
 * compares with the terminator it needs. A problem found at any depth is thrown as a Fault and
 * caught in script_fault, so the recursion carries no error results. TDOC_VFPSINTAX turns the
 * returned text into a message and a logical answer.
 */
#include "framework/services/script/checker.h"

#include <memory>

#include "framework/services/blanks.h"
#include "framework/services/script/reader.h"
#include "framework/services/script/run_state.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/stdlib/numbers.h"

namespace services::script {

namespace {

struct Fault {
  std::string text;
};

std::string number4(long long n) { return xb::str_number(xb::Number{static_cast<double>(n), 0, 0}, 4, 0); }

void compiles(std::string_view field, const Reader& r, std::size_t number) {
  // Blank fields pass but still count: in "a;;b(" the field reported is number 3.
  if (trimmed(field).empty() || xb::try_compile(field_body(field))) return;
  throw Fault{"de sintaxa. Linia:" + number4(r.line) + ", expresia:" + number4(static_cast<long long>(number))};
}

void expect(Keyword expected, const LogicalLine& got, const Reader& r) {
  if (got.keyword != expected) {
    throw Fault{"model, trebuia sa urmeze " + std::string(keyword_text(expected)) + " linia:" + number4(r.line)};
  }
}

// Walks one block; returns its terminator. Inside a construct a #RETURN
// ends the block, as it does when the script runs.
LogicalLine check_block(Reader& r, bool inside) {
  for (;;) {
    LogicalLine line = read_logical_line(r, false);
    switch (line.keyword) {
      case Keyword::While: {
        Nesting nesting(Nesting::Construct);
        compiles(first_field(line.argument), r, 1);
        expect(Keyword::EndDo, check_block(r, true), r);
        break;
      }
      case Keyword::If: {
        Nesting nesting(Nesting::Construct);
        compiles(first_field(line.argument), r, 1);
        LogicalLine end = check_block(r, true);
        // Just one #ELSE is taken; a second one comes back as the terminator and fails the test
        // for #ENDIF.
        if (end.keyword == Keyword::Else) end = check_block(r, true);
        expect(Keyword::EndIf, end, r);
        break;
      }
      case Keyword::ElseIf: compiles(first_field(line.argument), r, 1); break;
      case Keyword::Execute: {
        std::size_t number = 0;
        for (std::string_view field : split_fields(line.argument)) compiles(field, r, ++number);
        break;
      }
      case Keyword::Return:
        // At the top level the walk goes on past a #RETURN, so lines a run would not reach are
        // checked too.
        if (inside) return line;
        break;
      case Keyword::Do:
      case Keyword::Sdo:
      case Keyword::Exit:
      case Keyword::Loop:
      case Keyword::Declare: break;
      case Keyword::EndDo:
      case Keyword::Else:
      case Keyword::EndIf:
      case Keyword::EoModel: return line;
    }
  }
}

}  // namespace

std::string script_fault(const std::string& text) {
  Reader r(std::make_shared<const std::string>(text));
  try {
    // A stray terminator also ends check_block; the next call continues from the reader's
    // position.
    while (check_block(r, false).keyword != Keyword::EoModel) {
    }
  } catch (const Fault& f) {
    return f.text;
  }
  return {};
}

bool TDOC_VFPSINTAX(const std::string& text) {
  const std::string fault = script_fault(text);
  if (fault.empty()) return true;
  ui::H_MESERR("EROARE: " + fault, 0);
  return false;
}

}  // namespace services::script
