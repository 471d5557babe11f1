// The one way a service routine ends the program: H_END with an exit code
// and a message. It never returns; what unwinds is xb::ProgramEnd, caught
// only by main().
#pragma once

#include <string>

namespace services {

[[noreturn]] void end_program(int code, const std::string& message);

}  // namespace services
