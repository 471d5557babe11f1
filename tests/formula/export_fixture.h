// A statement for the export tests: A001 with a title row of five columns
// (the second not exported, the third and fourth both "Valoare"), two data
// rows and their values, in the six statement tables of a scratch
// directory; and the export request for it.
#pragma once

#include <string>
#include <vector>

#include "../statement_tables/tables_fixture.h"
#include "formula/statement_export.h"

namespace formula::testing {

using statements::encode_column_definition;
using xb::Value;

struct ExportFixture : statements::testing::StatementTables {
  using StatementTables::StatementTables;
  // Columns: 1 text, 2 "<Detaliu" (not exported), 3 and 4 "Valoare", 5 a date.
  void title(const std::string& code, const std::string& row, const std::string& fifth = "Data",
             const std::string& third = "Valoare") {
    add("drdb", {{"CODS", Value(code)},
                 {"CODR", Value(row)},
                 {"TIP", Value(" ")},
                 {"C01", Value(encode_column_definition({"Denumire", 'C', 20, 0, ""}))},
                 {"C02", Value(encode_column_definition({"<Detaliu", 'N', 10, 2, ""}))},
                 {"C03", Value(encode_column_definition({third, 'N', 15, 2, ""}))},
                 {"C04", Value(encode_column_definition({"Valoare", 'N', 15, 2, ""}))},
                 {"C05", Value(encode_column_definition({fifth, 'D', 8, 0, ""}))}});
  }
  void data(const std::string& code, const std::string& row, const std::string& title_text) {
    add("drdb", {{"CODS", Value(code)}, {"CODR", Value(row)}, {"TIP", Value("D")}, {"TITLU", Value(title_text)}});
  }
  void values(const std::string& code, const std::string& row, std::vector<std::string> cells) {
    statements::testing::Fields f = {{"CODS", Value(code)}, {"CODR", Value(row)}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      f.emplace_back(statements::numbered_field("C", static_cast<int>(i + 1)), Value(cells[i]));
    }
    add("rndb", f);
  }
  // The statement A001 of two data rows under one title row.
  void good_statement() {
    title("A001", "0000");
    std::string capital = "Capital";
    capital.append(43, ' ').append("subscris");
    data("A001", "0001", capital);
    data("A001", "0002", "Rezerve");
    values("A001", "0001", {"Firma & <co>", "99", "  1234.50", "*********", "05/03/2024"});
    values("A001", "0002", {"", "", "-2.5", "", ""});
  }
  // Statements the exports refuse.
  void data_row_first() {
    data("A001", "0001", "x");
    values("A001", "0001", {});
  }
  void without_values() {
    title("A001", "0000");
    data("A001", "0001", "x");
  }
  void rows_out_of_step() {
    title("A001", "0000");
    data("A001", "0001", "x");
    data("A001", "0002", "y");
    values("A001", "0001", {});
    values("A001", "0003", {});
  }
  StatementExport request(const std::string& format, const std::string& file) {
    StatementExport e;
    e.format = format;
    e.destination = dir.file(file);
    e.code = "A001";
    e.name = "Bilant   ";
    e.period = "Anul 2024";
    e.company = "Demo SRL";
    e.fiscal_code = "RO123";
    e.date = xb::Date::from_ymd(2024, 12, 31);
    e.time = "10:15";
    return e;
  }
};

}  // namespace formula::testing
