// The messages of an XML document (see objects.h).
#include "xbase/io/handles.h"
#include "xbase/names.h"
#include "xbase/xml/objects.h"

namespace xb::xml {

namespace {

// The rest of the file behind a handle, at most one byte past the limit (so
// the parse can tell a document that is too large).
std::optional<std::string> read_handle(int handle) {
  // A handle with no descriptor behind it gives nullopt, which read() turns into kIoError. An open
  // handle with nothing left gives an empty string instead, and that goes to the parser.
  if (io::file_descriptor(handle) < 0) return std::nullopt;
  std::string all;
  // The size is tested before each read, so the text can run past the limit by part of a
  // 65536-byte chunk. Any excess is enough for Tree::parse to answer kTooLarge.
  while (all.size() <= kMaxDocumentBytes) {
    const std::string chunk = io::file_read(handle, 1 << 16);
    if (chunk.empty()) break;
    all += chunk;
  }
  return all;
}

// A default ParseStatus means success, so without the parsed flag a document that was never read
// would report 1.
Value status_of(const DocumentObject& d) { return Value(d.parsed && d.status.code == kOk ? 1 : 0); }

// FindFirst/FindFirstRegex: a walk over the whole document kept for FindNext.
Value find_first(DocumentObject& d, std::shared_ptr<IteratorObject>& walk, IteratorObject::Kind kind,
                 std::span<const Value> args) {
  // A new iterator replaces the walk of the same kind only. The scan and regex walks live in
  // separate members, so FindNext and FindNextRegex can be mixed without disturbing each other.
  walk = std::make_shared<IteratorObject>(kind);
  walk->start(d.tree, d.tree->document());
  return walk->find(args);
}

}  // namespace

void DocumentObject::read(const Value& source) {
  parsed = true;
  // A new tree is made instead of parsing into the old one, because node objects already handed
  // out share the old tree and must keep pointing at live nodes.
  tree = std::make_shared<Tree>();
  // Both walks point into the old tree. Once they are dropped, FindNext and FindNextRegex answer
  // NIL until the next FindFirst or FindFirstRegex.
  scan.reset();
  regex.reset();
  const Value& s = source.deref();
  if (s.is_string()) {
    status = tree->parse(s.str());
    return;
  }
  const std::optional<std::string> text = s.is_number() ? read_handle(static_cast<int>(s.int_or(-1))) : std::nullopt;
  if (text) {
    status = tree->parse(*text);
  } else {
    // Also reached when the source is neither text nor a number, as with :Read() without an
    // argument. The tree stays the new empty one.
    status = ParseStatus{kIoError, "the document could not be read", 0, 0};
  }
}

Value DocumentObject::send(std::string_view message, std::span<const Value> args) {
  const std::string m = upper_name(message);
  const Value self(std::static_pointer_cast<Object>(shared_from_this()));
  if (m == "NEW") {
    // :New without a source does not count as a parse: parsed stays as it was, so a fresh document
    // still has status 0.
    if (!message_arg(args, 0).is_nil()) read(message_arg(args, 0));
    return self;
  }
  if (m == "READ") {
    read(message_arg(args, 0));
    return status_of(*this);
  }
  if (m == "OROOT") return node_value(tree, tree->document());
  if (m == "NSTATUS") return status_of(*this);
  if (m == "NERROR") return Value(static_cast<int>(status.code));
  if (m == "CERROR") return Value(status.message);
  if (m == "NLINE") return Value(static_cast<long long>(status.line));
  if (m == "NCOLUMN") return Value(static_cast<long long>(status.column));
  if (m == "TOSTRING") return Value(tree->text(static_cast<int>(message_arg(args, 0).int_or(0)), false));
  if (m == "WRITE") {
    return Value(write_text(message_arg(args, 0), tree->text(static_cast<int>(message_arg(args, 1).int_or(0)), true)));
  }
  if (m == "FINDFIRST") return find_first(*this, scan, IteratorObject::Kind::Scan, args);
  if (m == "FINDFIRSTREGEX") return find_first(*this, regex, IteratorObject::Kind::Regex, args);
  if (m == "FINDNEXT") return scan ? scan->next() : Value();
  if (m == "FINDNEXTREGEX") return regex ? regex->next() : Value();
  return Object::send(message, args);
}

}  // namespace xb::xml
