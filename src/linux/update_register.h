// The update routines as scripts and stored expressions call them:
// X_UPDATE, X_UUP, ZIPUNCOMPRESS, UP_DOWNL_UPACK and X_UNPACK (both
// programs register them; HB_UNCOMPRESS and HB_GETLEN8 come with the
// runtime's standard routines).
#pragma once

namespace xb {
class Registry;
}

namespace utility {

void register_update_functions(xb::Registry& r);

}  // namespace utility
