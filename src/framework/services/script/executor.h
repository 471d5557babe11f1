// The block executor: runs a script text line by line without a syntax
// tree. Untaken branches and the rest of a loop body after #EXIT or #LOOP
// are read "blind": their lines are matched but nothing is evaluated, and
// constructs inside them are walked to find their ends.
//
// Each construct runs the block after its head and checks the terminator it
// ends with; a wrong one ends the program (code 2) with "model, trebuia sa
// urmeze #ENDIF linia: " + reference + "/" + the last line read (10
// columns); the same for #ENDDO and for the #RETURN that ends a #DO or #SDO
// script. A bad #DO name (not a relative path without "..", no HOMEPATH, no
// such file) or a #SDO value that is not text ends the program with
// "argument #DO: " + name or "argument #SDO: " + expression.
//
// Conditions (#IF, #ELSEIF, #WHILE) are the first field of the argument and
// must give a logical value; anything else is the argument error (BASE
// 1066) through the error block, whose substitute is taken when logical.
//
// Every text run pushes a routine frame named after it ("PRG_EXEC" or the
// command, the #DO file name, "#SDO") whose line is the logical line being
// run, so the "Apelat din" lines name the script line.
#pragma once

#include <memory>
#include <string>

namespace services::script {

// Runs a top-level text in the current run: blocks until the end of the
// text or a #RETURN at the top level; stray #ENDDO, #ELSE, #ELSEIF and
// #ENDIF at the top level are passed over.
void execute_text(std::shared_ptr<const std::string> text, const std::string& frame_name);

}  // namespace services::script
