// What the server never writes down as it was sent: the passwords a batch hands to sp_password.
#ifndef CTLIB_SERVER_SECRETS_H
#define CTLIB_SERVER_SECRETS_H

#include <string>

namespace ctlib {

// The batch as the journal and the call log keep it: every argument of an sp_password call (up
// to the end of its statement) replaced by ******, the rest as sent. A batch that cannot be read
// as tokens keeps nothing after sp_password. Batches without sp_password come back unchanged.
std::string maskPasswords(const std::string& batch);

}  // namespace ctlib

#endif
