// The standard help-row texts that start-up declares PUBLIC (H_MESESC,
// H_MESANYKEY, H_MESF1ESC, H_MESLOGIC, H_MESCALENDAR, H_MESWAIT) and that
// forms, waits and dialogs show. A routine reads them through text_of(),
// which gives the variable when it is visible (a program may change it) and
// the standard text before start-up has declared it.
#pragma once

#include <string>
#include <string_view>

namespace ui {

inline constexpr std::string_view kMesEsc = "Shift F1-ajutor, Esc-abandon";
inline constexpr std::string_view kMesAnyKey = "Tastati orice pentru continuare";
inline constexpr std::string_view kMesF1Esc = "Shift F1-ajutor, F1-lista de valori, Esc-abandon";
inline constexpr std::string_view kMesLogic = "Shift F1-ajutor, D-da, N-nu, Esc-abandon";
inline constexpr std::string_view kMesCalendar = "Shift F1-ajutor, F1-calendar, Esc-abandon";
inline constexpr std::string_view kMesWait = "Asteptati !";

// Declares the six texts PUBLIC with their standard values.
void declare_public_texts();

// The text of one of those variables by name ("H_MESWAIT").
std::string text_of(std::string_view name);

}  // namespace ui
