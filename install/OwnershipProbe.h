// Whether the system lets this process give a file to a user: a probe file is made and handed
// over. The probe file has a fresh unpredictable name (mkstemp, in $TMPDIR or /tmp), and its
// owner is changed through its descriptor, so no planted link can redirect the change.
#pragma once

#include <sys/types.h>

namespace installer {

enum class ProbeResult {
    Allowed,       // the owner change succeeded
    NotTested,     // no probe file could be made; callers count this as allowed
    Refused,       // the system refused the owner change
};

// Makes a probe file whose name begins with `prefix` ("trychown", ...), gives it to uid and
// gid, and removes it again.
ProbeResult probeOwnerChange(const char* prefix, uid_t uid, gid_t gid);

}  // namespace installer
