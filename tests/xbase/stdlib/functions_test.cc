// The registry holds every standard routine with the right purity: TYPE()
// may evaluate the pure ones, so a routine with an effect must not be pure.
#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace xb {
namespace {

using testing::TestRuntime;

// Both lists are kept by hand and a name in neither is not checked, so a new routine needs an
// entry here.
TEST(StandardFunctions, RegisteredWithTheirPurity) {
  TestRuntime t;
  // Routines that build a new value, such as HASH or HCLONE, belong here because they leave their
  // arguments alone. DATE, TIME and GETENV read outside state but do not change it.
  const char* pure[] = {
      "LEN", "SUBSTR", "LEFT", "RIGHT", "AT", "RAT", "STRTRAN", "STUFF", "UPPER", "LOWER", "TRIM", "RTRIM",
      "LTRIM", "ALLTRIM", "PADR", "PADL", "PADC", "REPLICATE", "SPACE", "CHR", "ASC", "ISDIGIT", "ISALPHA",
      "ISUPPER", "ISLOWER", "DESCEND", "STR", "STRZERO", "VAL", "ROUND", "INT", "ABS", "MOD", "MAX", "MIN",
      "SQRT", "LOG", "EXP", "DATE", "TIME", "SECONDS", "CTOD", "DTOC", "DTOS", "STOD", "YEAR", "MONTH", "DAY",
      "DOW", "CDOW", "CMONTH", "DATETIME", "SECS", "ADDMONTH", "ARRAY", "ASCAN", "ACLONE", "ATAIL", "HASH",
      "HHASKEY", "HGETPOS", "HAAGETPOS", "HGETKEYAT", "HAAGETKEYAT", "HGETVALUEAT", "HAAGETVALUEAT",
      "HGETPAIRAT", "HGETKEYS", "HGETVALUES", "HSCAN", "HCLONE", "HGETCASEMATCH", "HGETAUTOADD",
      "HGETAACOMPATIBILITY", "HAAGETREALPOS", "HGETVAAPOS", "HGETPARTITION", "HB_UTF8TOSTR", "HB_STRTOUTF8",
      "CONVTOOEMCP", "CONVTOANSICP", "HB_ANSITOOEM", "HB_OEMTOANSI", "HB_TRANSLATE", "HB_LANGNAME",
      "HB_LANGMESSAGE", "HB_LANGERRMSG", "VALTYPE", "EMPTY", "IIF", "GETENV", "TRANSFORM",
  };
  // HGET looks like a plain read, but on a hash with auto-add switched on it inserts a missing
  // key. SECONDSSLEEP is here because it waits.
  const char* impure[] = {
      "HGET", "AADD", "ASIZE", "AINS", "ADEL", "ASORT", "AEVAL", "ACOPY", "AFILL", "HSET", "HDEL", "HSETVALUEAT",
      "HAASETVALUEAT", "HDELAT", "HAADELAT", "HEVAL", "HFILL", "HCOPY", "HMERGE", "HSETCASEMATCH",
      "HSETAUTOADD", "HSETAACOMPATIBILITY", "HALLOCATE", "HSETPARTITION", "HB_SETCODEPAGE", "HB_SETTERMCP",
      "HB_SETDISPCP", "HB_LANGSELECT", "SECONDSSLEEP",
  };
  for (const char* name : pure) {
    const Function* f = rt().registry->find(name);
    // ASSERT leaves the test at the first unknown name, which keeps the next line from following a
    // null pointer.
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->pure) << name;
  }
  for (const char* name : impure) {
    const Function* f = rt().registry->find(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_FALSE(f->pure) << name;
  }
  // Found by name in any case, missing arguments arriving as NIL.
  EXPECT_EQ(call("substr", {"abc", 2}).str(), "bc");
  // An empty string has length 0, and the mixed-case name finds the same routine as LEN.
  EXPECT_EQ(call("Len", {""}).num(), 0);
}

}  // namespace
}  // namespace xb
