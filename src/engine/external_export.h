// Writing the records of an export file to an external file (the writing
// stage of OPEXPORT): fixed-width text, DBF and delimited text.
//
// The format is checked before anything is named or touched: an unknown
// one only shows "<format> - optiune incorecta/absenta in OpExport()". The
// output name comes from the external alias (export code + "x") of the
// catalog, or from the name given (its directory added when it has none).
// A list given restricts the columns to its marks and the rows to its
// condition. Every writer writes in a staging directory beside the output
// and moves the finished file (and its memo file) in, so a failure never
// leaves a half-written file and never erases the previous one.
//
// Fields written: open, DENUM not beginning with "<", marked for the list
// (every field without a list). TXT leaves memos out; DBF copies them.
#pragma once

#include <string>

#include "xbase/value.h"

namespace engine {

struct ExternalExport {
  std::string code;    // the export file's code (the current engine file)
  std::string format;  // TXT, DBF, DEL..., XLSXML, XLS
  xb::Value file;      // text or NIL
  xb::Value list;      // number, text or NIL
};

// X_EXTERN on the current engine file's work area; false when the writing
// was abandoned (its message shown). The area's record comes back.
bool write_external(const ExternalExport& e);

// The output's extension for a format ("TXT" for DEL..., "XML" for
// XLSXML, else the format); "" for a format without a writer.
std::string external_extension(const std::string& format);

}  // namespace engine
