// The capabilities ct_capability reports, which the test interface can change.
#ifndef CTLIB_CAPABILITIES_H
#define CTLIB_CAPABILITIES_H

#include "ctpublic.h"

namespace ctlib {

CS_BOOL capabilityValue(CS_INT type, CS_INT capability);
void setCapabilityValue(CS_INT type, CS_INT capability, CS_BOOL value);

}  // namespace ctlib

#endif
