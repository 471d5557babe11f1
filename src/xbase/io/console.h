// Console output: QOUT and QQOUT (the "?" and "??" of the classic language),
// OUTSTD and OUTERR.
//
// Values are written as the classic console shows them: numbers as STR
// shows them (so `? 5` is "         5"), dates in the SET DATE format,
// logicals as .T./.F., NIL as "NIL". QOUT and QQOUT write to the runtime's
// console stream (rt().out()) only while SET CONSOLE is on; OUTSTD always
// writes there, OUTERR to the error stream (standard error unless
// replaced).
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "xbase/value.h"

namespace xb::io {

// One value as the console shows it.
std::string console_text(const Value& v);
// The values separated by one blank.
std::string console_list(std::span<const Value> values);

// QOUT: a new line, then the values. QQOUT: the values where the line stands.
void qout(std::span<const Value> values);
void qqout(std::span<const Value> values);

// Replaces the error stream of the running runtime (nullptr: standard
// error again). The stream must outlive its use.
void set_error_stream(std::ostream* err);
std::ostream& error_stream();

}  // namespace xb::io
