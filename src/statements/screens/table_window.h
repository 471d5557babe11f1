// The statement screens' table windows are the framework's
// (framework/ui/table_window.h), used here under their own names.
#pragma once

#include "framework/ui/table_window.h"

namespace statements::screens {

using ui::tables::action;
using ui::tables::column;
using ui::tables::has_record;
using ui::tables::on_record;
using ui::tables::run_table_window;
using ui::tables::TableWindow;

}  // namespace statements::screens
