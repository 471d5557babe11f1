// CREATEOBJECT(cClass, ...): the runtime's entry for automation objects.
//
// This machine has no automation server: only the classes registered here
// can be made. A class is a native routine kept in the registry under a name
// no stored expression can call ("CREATEOBJECT:" + the class name in upper
// case), so the code that provides a class (a layer above the runtime)
// registers it with its own functions. CREATEOBJECT passes the arguments
// after the class name to that routine and returns what it returns.
//
// Any other class name raises the run-time error of a failed creation
// (generic code 30, subsystem "OLE", the class name among the arguments):
// inside a protected block that is a break with the error object, and an
// error block that substitutes a value (NIL) makes that the result. Nothing
// is set in either case.
#pragma once

#include <string_view>

#include "xbase/registry.h"

namespace xb::objects {

void register_object_class(Registry& r, std::string_view class_name, NativeFn make);
void register_create_object(Registry& r);

}  // namespace xb::objects
