// The demo group extracted on databases of a size and compared cell by
// cell by the independent oracle; gives the oracle's last line ("ok N" or
// "differ ...") with the lines before it.
#pragma once

#include <string>

#include "mkdemo/ledger.h"

namespace mkdemo {

std::string extract_and_compare(LedgerSize size);

}  // namespace mkdemo
