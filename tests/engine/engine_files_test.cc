// The engine files of the host: entries found by exact code, slots read by
// prefix, X_SETFIS, and the current file put back on every way out.
#include "engine/engine_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_runtime.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

struct FilesHost {
  FilesHost() {
    FileEntry j = FileEntry::create("J_");
    j.set_names("Notite  ", "Nota");
    FileEntry blank = FileEntry::create("");
    FileEntry p = FileEntry::create("P_");
    frame.declare("X_FISIERE", Value(xb::make_array({blank.value(), j.value(), p.value()})));
    frame.declare("X_INDEX", Value(0));
    frame.declare("X_FIL", Value(0));
    frame.declare("fil_j_", Value(7));
    frame.declare("fil_p_");  // declared, no slot
  }
  xb::testing::TestRuntime t;
  xb::PrivateFrame frame;
};

TEST(EngineFiles, FindsEntriesAndTheirSlots) {
  FilesHost h;
  EXPECT_EQ(file_count(), 3);
  EXPECT_EQ(declared_codes(), (FileCodes{"J_", "P_"}));
  EXPECT_EQ(find_file("J_"), 2);
  EXPECT_EQ(find_file("J"), 0);   // exact
  EXPECT_EQ(find_file(""), 0);    // the blanked entry is never found
  EXPECT_EQ(file_slot_of("J", 2).str(), "Notite");  // by prefix, right-trimmed
  EXPECT_EQ(file_slot_of("", 2).str(), "");
  EXPECT_EQ(file_slot_of("X_", 2).str(), "");
  EXPECT_EQ(file_slot_of("J_", 5).num_or(-1), 0);
  EXPECT_FALSE(file_entry(9).valid());
  EXPECT_TRUE(file_entry(2).at(6).is_nil());  // a short entry reads NIL past its end
}

TEST(EngineFiles, SetsTheCurrentFile) {
  FilesHost h;
  EXPECT_EQ(set_current_file(2), 7);
  EXPECT_EQ(current_file(), 2);
  EXPECT_EQ(current_code(), "J_");
  EXPECT_EQ(set_current_file(3), 0);  // fil_p_ holds no number
  EXPECT_EQ(current_file(), 3);
  EXPECT_EQ(set_current_file(1), 0);  // an empty code
  EXPECT_EQ(set_current_file(0), 0);
  EXPECT_EQ(current_slot(), 0);
}

TEST(EngineFiles, TheGuardPutsTheCurrentFileBackOnEveryPath) {
  FilesHost h;
  set_current_file(2);
  {
    CurrentFileGuard keep;
    set_current_file(3);
  }
  EXPECT_EQ(current_file(), 2);
  EXPECT_EQ(current_slot(), 7);
  try {
    CurrentFileGuard keep;
    set_current_file(0);
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(current_file(), 2);
  EXPECT_EQ(current_slot(), 7);
}

}  // namespace
}  // namespace engine
