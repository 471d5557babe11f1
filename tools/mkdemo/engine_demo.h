// The demo's engine file "J_" (notes): its catalogs CMPS, CMPF and TFL with
// their indexes, the data table J_.DBF whose structure comes from the CMPS
// rows through the engine's own structure builder, ten notes, the rubric
// TIPNOTA of the dictionary (UPG, OBS, SAR) and the general command
// "J_INCR". Catalogued as "cmps", "cmpf", "tfl" and "j_" (plural "Notite",
// singular "Nota").
//   Fields: J_02A N6 "Numar" (initial value: the next number), J_02B D
//   "Data" (today), J_02C C3 "Tip" (rubric TIPNOTA), J_A1 T60 "Subiect"
//   (must not be empty), J_O memo 78 x 10 "Text".
//   Windows: 01 "Toate", 02 "Sarcini" (type SAR). Screens: 01 "Nota" (view,
//   edit, add, delete; its check refuses an empty subject), 02 "Adaugare
//   rapida" (added repeatedly, the type carried, saved without asking). An
//   open hook; operation 01 "Numar de note".
// Part of make_full_demo: with "j_" catalogued, Ctrl F1 and "Notite" open
// the notes as an engine file.
#pragma once

#include <string>

namespace mkdemo {

// Adds them to the demo directory `dir` (its catalog and dictionary made).
void add_engine_demo(const std::string& dir);

}  // namespace mkdemo
