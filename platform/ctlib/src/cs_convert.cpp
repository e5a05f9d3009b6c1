// cs_convert and cs_dt_crack.
#include "api.h"
#include "call_guard.h"
#include "datum.h"

using namespace ctlib;

namespace {

// Shared by both calls for their failures. The text is prefixed with the name of the call, for
// example "cs_dt_crack(): the date is out of range".
void conversionMessage(CS_CONTEXT* context, const char* call, const std::string& text) {
  sendCsMessage(context, CS_SV_API_FAIL, clientMessageNumber(2, 2, CS_SV_API_FAIL, 24), std::string(call) + "(): " + text);
}

}  // namespace

extern "C" CS_RETCODE cs_convert(CS_CONTEXT* context, CS_DATAFMT* srcfmt, CS_VOID* srcdata, CS_DATAFMT* destfmt,
                                 CS_VOID* destdata, CS_INT* resultlen) {
  return csCall("cs_convert", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("cs_convert", context, nullptr)) return CS_FAIL;
    // A null srcdata is not refused here: it goes to loadCsValue, which decides what it means for
    // the source format.
    if (srcfmt == nullptr || destfmt == nullptr || destdata == nullptr) {
      conversionMessage(context, "cs_convert", "missing format or destination");
      return CS_FAIL;
    }
    Datum datum;
    const char* reason = nullptr;
    // The source is read into a Datum first, so the conversion to the destination does not depend
    // on the source type. On failure the text sent is the one loadCsValue left in reason.
    if (!loadCsValue(*srcfmt, srcdata, datum, &reason)) {
      conversionMessage(context, "cs_convert", reason);
      return CS_FAIL;
    }
    if (!isSupportedType(destfmt->datatype)) {
      conversionMessage(context, "cs_convert", "unknown destination datatype");
      return CS_FAIL;
    }
    ConvertResult result = storeDatum(datum, *destfmt, destdata);
    if (result.status == ConvertStatus::Failed) {
      conversionMessage(context, "cs_convert", std::string("conversion failed: ") + result.reason);
      return CS_FAIL;
    }
    // A result that does not fit counts as a failure, not as a shortened success.
    if (result.status == ConvertStatus::Truncated) {
      conversionMessage(context, "cs_convert", "the result does not fit the destination");
      return CS_FAIL;
    }
    // The length is written on success alone, so after a failure *resultlen still has the caller's
    // earlier value.
    if (resultlen != nullptr) *resultlen = result.copied;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE cs_dt_crack(CS_CONTEXT* context, CS_INT datetype, CS_VOID* dateval, CS_DATEREC* daterec) {
  return csCall("cs_dt_crack", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("cs_dt_crack", context, nullptr)) return CS_FAIL;
    if (dateval == nullptr || daterec == nullptr ||
        (datetype != CS_DATETIME_TYPE && datetype != CS_DATETIME4_TYPE)) {
      conversionMessage(context, "cs_dt_crack", "needs a CS_DATETIME or CS_DATETIME4 value and a CS_DATEREC");
      return CS_FAIL;
    }
    // datetype alone decides how the bytes at dateval are read. The check above lets two types
    // through, so whatever is not CS_DATETIME_TYPE here is CS_DATETIME4_TYPE.
    DateTime dt = datetype == CS_DATETIME_TYPE ? DateTime::fromCsDateTime(*static_cast<CS_DATETIME*>(dateval))
                                               : DateTime::fromCsDateTime4(*static_cast<CS_DATETIME4*>(dateval));
    if (!dt.crack(*daterec)) {
      conversionMessage(context, "cs_dt_crack", "the date is out of range");
      return CS_FAIL;
    }
    return CS_SUCCEED;
  });
}
