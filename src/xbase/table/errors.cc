/*
 * Builds the Error for a table failure in table_error and hands it to raise_fatal. Callers of
 * corrupt, io_failure and data_error can therefore treat the call as the end of their path.
 */
#include "xbase/table/errors.h"

namespace xb::table {

Error table_error(ErrorCode code, int sub_code, std::string file, std::string description, int err) {
  Error e = Error::generic(code, kSubsystem, sub_code, std::move(description));
  e.filename = std::move(file);
  // Without an errno value the OS code stays 0, as for corruption and data errors.
  e.os_code = err ? os_code_from_errno(err) : 0;
  return e;
}

void corrupt(const std::string& file, const std::string& what) {
  raise_fatal(table_error(ErrorCode::Corruption, sub::kCorrupt, file, "Corruption detected: " + what));
}

void io_failure(bool writing, const std::string& file, int err) {
  raise_fatal(table_error(writing ? ErrorCode::Write : ErrorCode::Read, writing ? sub::kWrite : sub::kRead, file,
                          writing ? "Write error" : "Read error", err));
}

void data_error(bool too_wide, const std::string& file, const std::string& field) {
  Error e = table_error(too_wide ? ErrorCode::DataWidth : ErrorCode::DataType,
                        too_wide ? sub::kDataWidth : sub::kDataType, file,
                        too_wide ? "Data width error" : "Data type error");
  // Carries the field name, since the description is the same for any field.
  e.operation = field;
  raise_fatal(std::move(e));
}

}  // namespace xb::table
