#include "statements/screens/print_lists.h"

#include <memory>
#include <string>

#include "print/job.h"
#include "print/report.h"
#include "statements/tables/encodings.h"
#include "xbase/compile.h"
#include "xbase/io/printer.h"

namespace statements::screens {

namespace {

using xb::Value;

Value eval(const std::string& text) { return xb::eval_text(text); }

print::PrintObject object(const std::string& code, const std::string& columns, const std::string& groups,
                          const Value& after = {}) {
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value(code);
  p.columns = eval(columns);
  p.groups = eval(groups);
  p.page_length = Value(0);
  p.after = after;
  return print::H_NEWPRINT(p);
}

}  // namespace

print::PrintObject statements_list() {
  // The statements listed are counted by the code column's block.
  auto count = std::make_shared<int>(0);
  print::PrintObject o = object(
      "SITB",
      "{H_NEWPCOLUMN('Sit.', {|| ' ' + COD}), H_NEWPCOLUMN(PADR('Denumire', 60), {|| DENUM}), "
      "H_NEWPCOLUMN(PADR('UM', 15), {|| UM_DEN}), H_NEWPCOLUMN(PADR('Factor de conversie', 30), {|| UM_FCT}), "
      "H_NEWPCOLUMN(PADR('Operatii', 10), {|| VEXP})}",
      "{H_NEWGROUP(, , {|| .T.}, .F., , 0)}",
      Value(xb::make_block([count](std::span<const Value> a) {
        if (std::optional<print::PrintObject> p = print::PrintObject::of(a.empty() ? Value() : a[0])) {
          print::H_NEWPG(*p, Value(2), true);
          xb::io::PrinterDevice& d = xb::io::printer();
          d.pos(d.prow() + 2, print::H_PGOFFSET(*p));
          print::H_PDEVOUT(Value(" TOTAL SITUATII: " + std::to_string(*count)));
        }
        return Value();
      })));
  // The first column's block counts the records it is asked for.
  print::PrintColumn first = o.columns().front();
  first.array()->items[1] = Value(xb::make_block([count](std::span<const Value>) {
    ++*count;
    return xb::eval_text("' ' + COD");
  }));
  return o;
}

print::PrintObject groups_list() {
  std::string periods = "''";
  for (int n = 1; n <= kMaxColumns; ++n) {
    const std::string f = numbered_field("CP", n);
    periods += " + IF(EMPTY(" + f + "), '', TRIM(" + f + ") + '  ')";
  }
  return object("GRSD",
                "{H_NEWPCOLUMN('Cod', {|| ' ' + COD}), H_NEWPCOLUMN(PADR('Denumire', 50), {|| DENUMIRE}), "
                "H_NEWPCOLUMN(PADR('Perioadele coloanelor', 40), {|| " + periods + "}, '', ' ')}",
                "{H_NEWGROUP(, , {|| .T.}, .F., , 0)}");
}

print::PrintObject rows_list() {
  return object("DRDB",
                "{H_NEWPCOLUMN('Rind', {|| ' ' + CODR}), H_NEWPCOLUMN(' Atr.XML  ', {|| ATRT}), "
                "H_NEWPCOLUMN(PADR('Titlu rind', 60), {|| TRIM(TITLU)}, '', ' ,+-;./:'), H_NEWPCOLUMN('Tip', {|| TIP})}",
                "{H_NEWGROUP({|f, k| 'SITUATIA: ' + k + IF(f, '', ' (continuare)')}, , {|| CODS}, .T., , 1), "
                "H_NEWGROUP(, , {|| .T.}, .F., , 0)}");
}

}  // namespace statements::screens
