// A field's form with the browse of its formulas under it (the field
// catalog's record screen), for the field editor (field_form.h). The
// editor's buffer (CMPS_COMP, CMPS_COND, ..., X_OPER) must be declared.
//
// run_field_with_formulas runs the form and the browse of the kind ("  "
// calculation formulas, else the export code) as one set (H_MULTIWINDOW):
//   - View: the form is only shown; the browse has the focus.
//   - Change (edit, add): the form first. Tab and Shift Tab on the form save
//     it as its Ctrl W does and, when that succeeded, go to the browse;
//     after a save the browse follows the field (an add's empty browse shows
//     the new field's formulas). From the browse Tab and Shift Tab go back.
//   - MarksOnly: as Change, with the browse for viewing only.
// The form's condition field of the kind (CMPS_COND, CMPS_E1COND, ...) may
// be typed only while the browse is empty, or while its cursor is on the
// first formula and that formula's condition value begins with "~". When
// the condition field changes then, that formula's TIPF becomes its
// trimmed text padded with "~" to the new condition field's width ("~"
// over the whole TIPF when the condition was cleared), written under its
// record lock with its counter raised; the browse shows it.
//
// FieldFormulasShown: the calculation browse shown (not run) under a form
// already shown, for its life (a delete's screen).
#pragma once

#include <string_view>

#include "xbase/value.h"
#include "xbase/variables.h"

namespace engine {

enum class FormulaPaneMode { View, Change, MarksOnly };

void run_field_with_formulas(const xb::Value& form, FormulaPaneMode mode, std::string_view kind = "  ");

class FieldFormulasShown {
 public:
  explicit FieldFormulasShown(std::string_view kind = "  ");
  ~FieldFormulasShown();
  FieldFormulasShown(const FieldFormulasShown&) = delete;
  FieldFormulasShown& operator=(const FieldFormulasShown&) = delete;

 private:
  xb::PrivateFrame frame_;
  xb::Value browse_;
};

}  // namespace engine
