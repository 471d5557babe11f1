// The checks before a record of an engine file is deleted.
//
// references_allow_delete (VAL_DEL): the record of the current engine file
// may be deleted unless another engine file names it. Only the files "L_",
// "P_", "N_" and "G_" are checked, by their key fields code + "00", "03",
// "05" and "12": the value of that field in the record is sought in the
// field of the same suffix of every other declared engine file that has a
// catalog slot (by the field's index order, else record by record; deleted
// records never count), "Se verifica daca exista in " + its plural name
// showing meanwhile. Found: "<singular> existent[a] in <plural>" and false;
// a table that cannot be opened refuses too. Every table is left as it was.
//
// current_period_refused: in "L_", the record of the current period
// (Perioada) cannot be deleted: "Perioada curenta nu se poate sterge !" and
// true.
#pragma once

namespace engine {

bool references_allow_delete();
bool current_period_refused();

}  // namespace engine
