/*
 * Checks how a company's address line and signature block are composed from stored items, and how
 * the workstation id is read from the environment. The functions under test take no company
 * argument: they read items such as xSocObj, xSocProg and xSocFunctii, so each test writes those
 * items before it calls them. The last test fills the same store from a table record instead,
 * through BLD_XSOCOBJ. Expected texts are compared exactly, blanks included, because widths and
 * padding are part of the result.
 */
#include "framework/services/company.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/station.h"
#include "framework/services/table_layouts.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::ServiceRuntime;

// Stores the company as an array of {name, value} pairs, the shape the address and signature
// functions look fields up in. A later call takes the place of the earlier company, which lets one
// test run many cases.
void company(std::vector<std::pair<const char*, const char*>> fields) {
  xb::ArrayPtr object = xb::make_array();
  for (const auto& [name, value] : fields) {
    object->items.push_back(xb::Value(xb::make_array({xb::Value(name), xb::Value(value)})));
  }
  X_WRITE_XS("xSocObj", xb::Value(object));
}

TEST(WorkstationId, FromTheEnvironment) {
  ServiceRuntime t;
  struct {
    const char* station;  // nullptr: not set
    const char* id;
  } cases[] = {{nullptr, ""}, {"7", "7 "}, {"ABC", "BC"}, {"12", "12"}, {"07  ", "07"}, {"", ""}};
  // The id is blank-trimmed first, then brought to two characters: "7" is padded to "7 ", "ABC"
  // keeps its last two. Taking the last two of "07  " before trimming would give blanks. An empty
  // or unset variable stays empty and is not padded.
  for (const auto& c : cases) {
    if (c.station) {
      ::setenv("STATION", c.station, 1);
    } else {
      ::unsetenv("STATION");
    }
    EXPECT_EQ(H_STATID(), c.id) << (c.station ? c.station : "unset");
    EXPECT_EQ(xb::eval_text("H_STATID()").str(), c.id);
  }
  ::unsetenv("STATION");
}

TEST(Company, AddressLine) {
  ServiceRuntime t;
  struct Case {
    std::vector<std::pair<const char*, const char*>> extra;
    int width;
    const char* want;
  } cases[] = {
      {{}, 999, "700057-Iasi,str.Lapusneanu,nr.12,jud.Iasi"},
      {{}, 30, "700057-Iasi,jud.Iasi"},  // the street does not fit, nor its block part
      {{{"SECTOR", "3"}}, 999, "700057-Iasi,str.Lapusneanu,nr.12,sec.3"},
      {{{"BLOC", "A1"}, {"SCARA", "2"}, {"AP", "14"}}, 999, "700057-Iasi,str.Lapusneanu,nr.12,bl.A1/2/14,jud.Iasi"},
      {{{"SCARA", "B"}, {"AP", "3"}}, 999, "700057-Iasi,str.Lapusneanu,nr.12,sc.B/3,jud.Iasi"},
      {{{"AP", "14"}}, 999, "700057-Iasi,str.Lapusneanu,nr.12,ap.14,jud.Iasi"},
      {{{"COD_POSTAL", ""}}, 999, "Iasi,str.Lapusneanu,nr.12,jud.Iasi"},  // no dash without a postal code
      {{}, 5, "700057-Iasi,jud.Iasi"},  // at least 20 wide
  };
  // The full line is 41 characters, so width 30 drops the street. The number goes with it,
  // although "700057-Iasi,nr.12,jud.Iasi" (26) would fit. What remains is exactly 20 long, so it
  // also fits the minimum that width 5 is raised to.
  for (const Case& c : cases) {
    std::vector<std::pair<const char*, const char*>> fields = {{"LOCALITATE", "Iasi"},      {"JUDET", "Iasi"},
                                                               {"STRADA", "Lapusneanu"},    {"NR", "12"},
                                                               {"COD_POSTAL", "700057"}};
    for (const auto& e : c.extra) {
      // An extra field overrides a base field of the same name, so the object never holds a name
      // twice; the case with an empty COD_POSTAL depends on this.
      bool replaced = false;
      for (auto& f : fields) {
        // Converted to std::string because comparing two const char* would compare addresses, not
        // text.
        if (std::string(f.first) == e.first) {
          f.second = e.second;
          replaced = true;
        }
      }
      if (!replaced) fields.push_back(e);
    }
    company(fields);
    EXPECT_EQ(X_SOCADRESA(c.width), c.want) << c.width;
  }
}

TEST(Company, SignatureBlock) {
  ServiceRuntime t;
  xb::rt().vars.declare_public("H_APPLIDNT", xb::eval_text("{'maker', 'VARMOLT', 'V 3.30', '2024'}"));
  company({{"SH_NAME", "DEMO SA"}});
  X_WRITE_XS("xSocProg", xb::Value("DEMO SA"));
  X_WRITE_XS("xSocFunctii", xb::eval_text("{{'Director', 'Ion Pop'}, {'Contabil', 'Ana Ionescu'}, {'Casier', 'X'}}"));
  // Column widths 8, 11, 6, 10 and 27 ("Intocmit cu VARMOLT V 3.30,"): 66
  // with the gaps. At 80 the spare 18 makes gaps of 3 and a lead of 3.
  const std::string full = X_SEMNATURA("123VI", 80, 1);
  // Lead 3, columns 62 and four gaps of 3 make 77; the line is not filled up to 80.
  EXPECT_EQ(full.size(), 77u);
  EXPECT_EQ(full.substr(0, 11), "   Director");
  EXPECT_NE(full.find("Director"), std::string::npos);
  EXPECT_NE(full.find("Intocmit cu VARMOLT V 3.30,"), std::string::npos);
  EXPECT_EQ(X_SEMNATURA("123VI", 80, 0), "");  // the data company is the owner
  struct {
    int width;
    const char* present;
    const char* absent;
  } drops[] = {
      {66, "Director", ""},
      {65, "Contabil", "Director"},  // 66 does not fit: "1" goes
      {50, "Casier", "Contabil"},    // 57: then "2"
      {44, "Verificat,", "Casier"},  // 45: then "3"
      {30, "Intocmit", "Verificat,"},  // 38: then "V"
      {10, "Intocmit", "Verificat,"},  // "I" is never dropped
  };
  for (const auto& d : drops) {
    const std::string line = X_SEMNATURA("123VI", d.width, 1);
    // Searching for an empty string finds it at position 0, so the first case must skip this
    // check.
    if (*d.absent) {
      EXPECT_EQ(line.find(d.absent), std::string::npos) << d.width << ": " << line;
    }
    EXPECT_NE(line.find(d.present), std::string::npos) << d.width << ": " << line;
  }
  EXPECT_EQ(X_SEMNATURA("1", 20, 2), "      Ion Pop ");  // spare 12: gap 6, lead 6
  EXPECT_EQ(X_SEMNATURA("", 20, 1), "");

  // Another owner: line 0 names it, and the program's column names it too.
  X_WRITE_XS("xSocProg", xb::Value("OWNER SRL"));
  // The 21-character text is set against the right edge of the 40 columns.
  EXPECT_EQ(X_SEMNATURA("I", 40, 0), std::string(40 - 21, ' ') + "Intocmit de OWNER SRL");
  EXPECT_NE(X_SEMNATURA("I", 40, 2).find("OWNER SRL"), std::string::npos);
}

TEST(Company, ObjectFromTheCompanyRecord) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  testing::make_table(dir.file("COMP.DBF"), layouts::comp(),
                      {{{"SH_NAME", xb::Value("OWNER")}},
                       {{"SH_NAME", xb::Value("DATA CO  ")}, {"COD_FISCAL", xb::Value("RO 123")},
                        {"TIT1", xb::Value("Director")}, {"NAME1", xb::Value("Ion")}}});
  ASSERT_TRUE(xb::testing::use(dir.file("COMP.DBF"), "COMP", true, true));
  // BLD_XSOCOBJ reads the record the current table stands on; record 1 would give "OWNER".
  xb::table::current_table().go_to(2);
  BLD_XSOCOBJ();
  // An empty name asks for the short name, which comes back without the field's trailing blanks.
  EXPECT_EQ(X_SOCDATA("").str(), "DATA CO");
  EXPECT_EQ(X_SOCDATA("cod_fiscal").str(), "RO 123");
  EXPECT_EQ(X_SOCDATA("NOSUCH").str(), "");
  EXPECT_EQ(xb::eval_text("X_SOCDATA('NB_UPD')").num(), 0);
  EXPECT_EQ(company_cache().signatures->at1(1).arr().at1(2).str(), "Ion");
  X_WRITE_XS("xOp", xb::Value("ABC"));  // the item name is matched as a prefix
  EXPECT_EQ(company_cache().options.str(), "ABC");
}

}  // namespace
}  // namespace services
