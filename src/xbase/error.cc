/*
 * Translates errno values to DOS numbers, formats an error as one line, and answers the messages
 * sent to error objects. A send tries the known names in turn; the match also tells whether the
 * message assigns, and the field helpers then store the argument if asked and return the field's
 * current value.
 */
#include "xbase/error.h"

#include <cerrno>

namespace xb {

int os_code_from_errno(int err) {
  // Accepts both errno and its negated form, so -ENOENT and ENOENT both give 2.
  if (err < 0) err = -err;
  switch (err) {
    case 0: return 0;
    case ENOENT: return os_code::kFileNotFound;
    case ENOTDIR: return os_code::kPathNotFound;
    case EMFILE:
    case ENFILE: return os_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return os_code::kAccessDenied;
    case EAGAIN:
    case EBUSY: return os_code::kSharingViolation;
    case EDEADLK: return os_code::kLockViolation;
    case EEXIST: return 80;
    case ENOSPC: return os_code::kDiskFull;
    default: return 31;  // general failure
  }
}

// Empty texts and a zero code are left out; file A.DBF with code 2 ends the line in "(A.DBF) [DOS
// 2]".
std::string Error::summary() const {
  std::string s = subsystem + "/" + std::to_string(sub_code) + "  " + description;
  if (!operation.empty()) s += ": " + operation;
  if (!filename.empty()) s += " (" + filename + ")";
  // Inside this member os_code is the field, which hides the namespace of that name.
  if (os_code) s += " [DOS " + std::to_string(os_code) + "]";
  return s;
}

namespace {

// Sets assign on every call, even without a match, so the helpers in send must run right after the
// matching test. "_osCode" matches "OSCODE" with assign true; only ASCII letters are folded.
bool message_is(std::string_view message, std::string_view name, bool& assign) {
  assign = !message.empty() && message[0] == '_';
  if (assign) message.remove_prefix(1);
  if (message.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char a = message[i];
    char b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

Value ErrorObject::send(std::string_view message, std::span<const Value> args) {
  bool assign = false;
  const Value arg = args.empty() ? Value() : args[0].deref();
  auto num = [&](int& field) -> Value {
    if (assign) field = static_cast<int>(arg.num_or(field));
    return Value(field);
  };
  auto text = [&](std::string& field) -> Value {
    // A value of another type is ignored and the old text returned.
    if (assign && arg.is_string()) field = arg.str();
    return Value(field);
  };
  auto flag = [&](bool& field) -> Value {
    if (assign && arg.is_logical()) field = arg.logical();
    return Value(field);
  };
  if (message_is(message, "GENCODE", assign)) {
    // An enum cannot bind to the int reference num takes, hence the copy out and back.
    int g = static_cast<int>(error.gen_code);
    Value v = num(g);
    error.gen_code = static_cast<ErrorCode>(g);
    return v;
  }
  if (message_is(message, "SUBCODE", assign)) return num(error.sub_code);
  if (message_is(message, "OSCODE", assign)) return num(error.os_code);
  if (message_is(message, "SEVERITY", assign)) return num(error.severity);
  if (message_is(message, "TRIES", assign)) return num(error.tries);
  if (message_is(message, "SUBSYSTEM", assign)) return text(error.subsystem);
  if (message_is(message, "DESCRIPTION", assign)) return text(error.description);
  if (message_is(message, "OPERATION", assign)) return text(error.operation);
  if (message_is(message, "FILENAME", assign)) return text(error.filename);
  if (message_is(message, "CANRETRY", assign)) return flag(error.can_retry);
  if (message_is(message, "CANDEFAULT", assign)) return flag(error.can_default);
  if (message_is(message, "CANSUBSTITUTE", assign)) return flag(error.can_substitute);
  if (message_is(message, "ARGS", assign)) {
    if (assign && arg.is_array()) error.args = arg.array();
    return error.args ? Value(error.args) : Value();
  }
  if (message_is(message, "CARGO", assign)) {
    if (assign) error.cargo = arg;
    return error.cargo;
  }
  // The message still has its leading underscore here, since message_is strips only its own copy.
  return Object::send(message, args);
}

// The pointer leads into the object the value holds, so it must not outlive that object.
const Error* error_of(const Value& v) {
  const Value& d = v.deref();
  if (!d.is_object()) return nullptr;
  auto* obj = dynamic_cast<ErrorObject*>(d.object().get());
  return obj ? &obj->error : nullptr;
}

}  // namespace xb
