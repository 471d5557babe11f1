// A data directory for print jobs: a catalog with the list catalog `lst`
// (LISTE/LST.DBF with its three indexes) and, when asked, a `prn` entry;
// every print routine registered; a headless screen; the printer error
// answer of the program installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "../framework/services/catalog_fixture.h"
#include "../framework/services/service_fixture.h"
#include "framework/services/catalog.h"
#include "framework/services/table_layouts.h"
#include "platform/printers.h"
#include "print/job.h"
#include "print/register.h"
#include "xbase/table/table_fixtures.h"

namespace print::testing {

inline void register_print_once() {
  static std::once_flag once;
  std::call_once(once, [] { register_print_functions(*xb::process_registry()); });
}

struct PrintDir {
  // A `prn` catalog row of that PATH and NAME when either is given.
  // `more` rows are added to the catalog.
  explicit PrintDir(const std::string& prn_path = "", const std::string& prn_name = "",
                    const std::vector<services::testing::CatalogRow>& more = {}) {
    register_print_once();
    data = root.path + "/data/";
    lists = data + "LISTE/";
    std::filesystem::create_directories(lists);
    std::vector<services::testing::CatalogRow> rows = {
        {"lst", "LST", "LISTE", "Catalogul de liste", "", {"LST1", "LST2", "LST3"},
         {"APPL_CODE", "DESCEND(DTOS(LDATE)+LTIME)", "LISTCODE"}},
    };
    if (!prn_path.empty() || !prn_name.empty()) rows.push_back({"prn", prn_name, prn_path, "Imprimanta", "", {}, {}});
    rows.insert(rows.end(), more.begin(), more.end());
    services::testing::make_catalog(data + "FILES.DBF", rows);
    xb::testing::build_table(lists + "LST.DBF", services::layouts::lst(), "MKLST", [&](xb::table::WorkArea& a) {
      const char* keys[] = {"APPL_CODE", "DESCEND(DTOS(LDATE)+LTIME)", "LISTCODE"};
      for (int i = 0; i < 3; ++i) {
        xb::table::IndexSpec s;
        s.path = lists + "LST" + std::to_string(i + 1);
        s.key = keys[i];
        ASSERT_TRUE(a.create_index(s));
      }
    });
    frame.declare("H_APPLCODE", xb::Value("B"));
    services::load_catalog(data, "B");
    install_print_hooks();
    platform::set_printer_probe([] { return true; });
  }
  ~PrintDir() { platform::set_printer_probe(nullptr); }

  std::string contents(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  services::testing::ServiceRuntime t;
  xb::testing::TempDir root;
  xb::PrivateFrame frame;
  std::string data;
  std::string lists;
};

}  // namespace print::testing
