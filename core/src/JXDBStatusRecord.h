#ifndef JXDBSTATUSRECORD_H
#define JXDBSTATUSRECORD_H

// Passing one status's error on to another; private to the core.

#include "JXDBStatus.h"

// setError on `into` with every field of `from` (so an earlier error of `into` stays).
inline void jxdbRecordError(JXDBStatus& into, const JXDBStatus& from)
{
    into.setError(from.errorCode(), from.flag(), from.message(), from.vendorMessage1(), from.vendorMessage2(),
                  from.vendorError1(), from.vendorError2());
}

#endif
