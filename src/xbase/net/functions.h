// The HTTP client offered to stored expressions.
//
// TIPCLIENTHTTP() -> a client; what a script may send:
//   :New(cUrl)          -> self
//   :cUrl               the address (assignable)
//   :nConnTimeout       connect timeout in ms (default 20000), :nTimeout the
//                       whole exchange's in ms (default 300000); both assignable
//   :hFields            request headers sent with every exchange (a hash,
//                       assignable)
//   :Open([cUrl])       -> .T. when the server can be reached
//   :ReadAll()          -> the body of a GET, or of the answer to the last
//                       :Post; "" when the exchange failed or the status is
//                       not 2xx
//   :ReadToFile(cFile)  -> .T. when a GET's 2xx body is written whole to the
//                       file; on failure the file is left as it was
//   :Post(cData | hForm) -> .T. on a 2xx answer; a hash is sent as an
//                       urlencoded form (UTF-8)
//   :Close()            -> .T.
//   :nReplyCode, :cReply (the status line), :hHeaders (the answer's headers),
//   :cError (why the last call failed; "" when it did not)
// Only http:// and https:// addresses are used; any other is refused with
// an error text. Bodies are bytes as sent (a page or document is decoded by
// whoever reads it).
#pragma once

#include "xbase/registry.h"

namespace xb::net {

void register_net_functions(Registry& r);

}  // namespace xb::net
