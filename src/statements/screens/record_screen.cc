/*
 * Saves, adds and deletes a table's record through its edit buffer, and brings the buffer's
 * counter up to date after a successful save or add.
 */
#include "statements/screens/record_screen.h"

namespace statements::screens {

using xb::Value;

services::SaveResult RecordScreen::save(const Parent& parent, const services::SaveSteps& more) {
  // Taken once before saving, so the save and the new counter start from the same value.
  const int read_with = counter();
  const services::SaveResult r = save_record(alias(), read_with, [this] { write(); }, parent, more);
  // Any other result leaves the counter as it was read.
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(services::next_counter(read_with)));
  return r;
}

services::SaveResult RecordScreen::add(std::string_view key, const Parent& parent, bool copying,
                                       const services::SaveSteps& more) {
  const services::SaveResult r = add_record(alias(), key, [this] { write(); }, parent, copying, more);
  if (r == services::SaveResult::Saved) set("NB_UPD", Value(0));
  return r;
}

services::SaveResult RecordScreen::remove(const Parent& parent, const services::SaveSteps& more) {
  return delete_record(alias(), counter(), parent, more);
}

}  // namespace statements::screens
