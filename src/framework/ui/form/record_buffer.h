// The edit buffer of a record form over one open table, for the floors that
// have no table-specific save rules of their own (reference tables, engine
// files):
//
//   - The constructor declares, PRIVATE, one variable per field named
//     <TABLE>_<FIELD> (the alias upper-cased; with `families`, a numbered
//     field family CP01..CP15 becomes one array variable <TABLE>_CP) and
//     X_OPER set to the
//     operation letter, fills them with empty values (blanks of the field's
//     width, 0, an empty date, false; counter 0) and runs the access test of
//     the operation with the table current; `allowed()` tells whether the
//     form may go on.
//   - `read()` copies the table's current record into the buffer with the
//     stable read of the update-counter rule; `write()` puts the buffer into
//     the table's current record (NB_UPD left to the save).
//   - `save`, `add` and `remove` are the update-counter rule's edit, add and
//     delete (services/update_counter.h) with the table current for their
//     duration; after a save the buffer's counter is the one written, so a
//     second save in the same form meets no false conflict.
//
// The buffer lives as long as the object (meant to be the screen routine's
// local); the caller's current work area is left as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/services/update_counter.h"
#include "xbase/value.h"
#include "xbase/variables.h"

namespace ui::form {

class RecordBuffer {
 public:
  RecordBuffer(std::string_view alias, std::string_view operation, bool families = false);
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  bool allowed() const { return allowed_; }
  const std::string& alias() const { return alias_; }
  const std::string& operation() const { return operation_; }
  // X_OPER follows.
  void set_operation(std::string_view operation);

  // "CF_" + "COD".
  std::string variable(std::string_view field) const;
  xb::Value get(std::string_view field) const;
  void set(std::string_view field, xb::Value value);
  int counter() const;

  void blank();
  int read();
  void write() const;

  services::SaveResult save(const services::SaveSteps& steps = {});
  // `key_exists` is the table's look-up of the new key (run with the
  // appended record current); `unique` the key re-sought after writing.
  services::SaveResult add(const std::function<bool()>& key_exists, const services::UniqueKey& unique,
                           const services::SaveSteps& steps = {});
  services::SaveResult remove(const services::SaveSteps& steps = {});

 private:
  struct Field {
    std::string name;  // the DBF field, or the family prefix
    std::string var;
    int count = 0;     // a family of fields name01..nameNN
    int width = 0;
    char type = 'C';
  };

  std::string alias_;
  std::string prefix_;
  std::string operation_;
  std::vector<Field> fields_;
  xb::PrivateFrame frame_;
  bool allowed_ = false;
};

}  // namespace ui::form
