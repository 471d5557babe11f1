/*
 * Checks, for each operation code, the opening words of the page title and the state a field
 * starts in, with key fields told apart from the rest.
 */
#include "framework/ui/form/record_pages.h"

#include <gtest/gtest.h>

#include "framework/ui/form/cargo.h"

namespace ui::form {
namespace {

TEST(RecordPages, TitlesAndFieldStatesByOperation) {
  struct Case {
    const char* operation;
    const char* prefix;
    int key;
    int other;
    // The state of a non-key field when the third argument is true. It matters only for "A", which
    // goes from kNotFilled to kValid; the other four operations give the same state either way.
    int other_copying;
  };
  const Case cases[] = {
      {"V", "VIZUALIZARE ", Status::kSkipped, Status::kSkipped, Status::kSkipped},
      {"E", "MODIFICARE ", Status::kSkipped, Status::kValid, Status::kValid},
      {"A", "ADAUGARE ", Status::kNotFilled, Status::kNotFilled, Status::kValid},
      {"D", "STERGERE ", Status::kSkipped, Status::kSkipped, Status::kSkipped},
      {"INIT", "INITIALIZARE ", Status::kSkipped, Status::kSkipped, Status::kSkipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(title_prefix(c.operation), c.prefix);
    EXPECT_EQ(field_status(c.operation, true), c.key);
    EXPECT_EQ(field_status(c.operation, false), c.other);
    EXPECT_EQ(field_status(c.operation, false, true), c.other_copying);
  }
}

}  // namespace
}  // namespace ui::form
