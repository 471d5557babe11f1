/*
 * Makes the update routines callable by name from scripts, with small wrappers that turn script
 * arguments into C++ ones and results into script values.
 */
#include "linux/update_register.h"

#include "linux/update.h"
#include "linux/update_fetch.h"
#include "linux/update_file.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace utility {

namespace {

// X_UUP(file, @text)
xb::Value x_uup(xb::Args& a) {
  std::string text;
  const bool ok = updates::X_UUP(a[0].str_or(), text);
  // The text is written back even on failure, when it is empty, so the caller's variable keeps no
  // older content.
  if (a.count() > 1) a.set(1, xb::Value(text));
  return xb::Value(ok);
}

// ZIPUNCOMPRESS(block): the text, or NIL when the block is not sound.
xb::Value zip_uncompress(xb::Args& a) {
  auto text = updates::ZIPUNCOMPRESS(a[0].str_or());
  return text ? xb::Value(std::move(*text)) : xb::Value();
}

}  // namespace

void register_update_functions(xb::Registry& r) {
  r.add("X_UPDATE", [](xb::Args&) { return xb::Value(updates::X_UPDATE()); });
  r.add("X_UUP", x_uup);
  r.add("ZIPUNCOMPRESS", zip_uncompress, xb::Purity::Pure);
  updates::register_fetch_functions(r);
}

}  // namespace utility
