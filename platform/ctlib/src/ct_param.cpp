// ct_param: the parameters of an initiated RPC.
#include <cstdio>
#include <cstring>

#include "api.h"
#include "call_guard.h"
#include "datum.h"
#include "server/typed_values.h"

using namespace ctlib;

namespace {

// Each ct_param call turns a caller's value into one RpcParameter and appends it to the command,
// so parameters keep the order of the calls. loadCsValue reads the caller's bytes into a Datum,
// from which come both the stored value and the text for the journal. Every check runs before the
// append, so a refused call adds nothing.
bool isVariableLength(CS_INT t) {
  return t == CS_CHAR_TYPE || t == CS_VARCHAR_TYPE || t == CS_TEXT_TYPE || t == CS_LONGCHAR_TYPE ||
         t == CS_BINARY_TYPE || t == CS_VARBINARY_TYPE || t == CS_IMAGE_TYPE || t == CS_LONGBINARY_TYPE;
}

// The value as the journal shows it.
std::string shown(const Datum& d) {
  char buffer[64];
  switch (d.kind) {
    case DatumKind::Integer: return std::to_string(d.integer);
    // Seventeen significant digits are enough to read back the same double.
    case DatumKind::Real: std::snprintf(buffer, sizeof buffer, "%.17g", d.real); return buffer;
    case DatumKind::DateTime: return std::string(buffer, d.dateTime.formatClient(buffer, sizeof buffer));
    // The first two characters of valueText's form are dropped; a form shorter than that would
    // make substr throw.
    case DatumKind::Bytes: return valueText(fromDatum(d)).substr(2);
    default: return valueText(fromDatum(d));
  }
}

}  // namespace

extern "C" CS_RETCODE ct_param(CS_COMMAND* command, CS_DATAFMT* datafmt, CS_VOID* data, CS_INT datalen,
                               CS_SMALLINT indicator) {
  return clientCall("ct_param", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_param")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_param", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const std::string& why) {
      apiError(connection->context, connection, "ct_param", why);
      return CS_FAIL;
    };
    if (command->state != CommandState::Initiated || command->kind != CommandKind::Rpc) {
      return bad("ct_param follows ct_command(CS_RPC_CMD)");
    }
    if (datafmt == nullptr) return bad("no CS_DATAFMT");
    if (!isSupportedType(datafmt->datatype)) return bad("unknown datatype " + std::to_string(datafmt->datatype));
    RpcParameter p;
    // The search for the terminator stops at the array's size, so an unterminated name is not read
    // past its end. An explicit length must be below that size, and a length of 0 leaves the
    // parameter unnamed.
    if (datafmt->namelen == CS_NULLTERM) {
      p.name.assign(datafmt->name, strnlen(datafmt->name, sizeof datafmt->name));
    } else if (datafmt->namelen > 0 && datafmt->namelen < static_cast<CS_INT>(sizeof datafmt->name)) {
      p.name.assign(datafmt->name, static_cast<size_t>(datafmt->namelen));
    } else if (datafmt->namelen != 0) {
      return bad("bad name length");
    }
    p.datatype = datafmt->datatype;
    p.status = datafmt->status;
    // An indicator of -1 or a null data pointer makes a null parameter: name, type and status are
    // kept, while value and shown stay as constructed.
    if (indicator != -1 && data != nullptr) {
      CS_DATAFMT source = *datafmt;
      // datalen matters only for these types. It replaces maxlength in a copy, so the caller's
      // format is unchanged; CS_UNUSED falls back to the format's own maxlength, and CS_NULLTERM
      // is passed on to loadCsValue.
      if (isVariableLength(datafmt->datatype)) {
        if (datalen == CS_UNUSED) datalen = datafmt->maxlength;
        if (datalen < 0 && datalen != CS_NULLTERM) return bad("bad data length");
        source.maxlength = datalen;
      }
      Datum d;
      const char* reason = nullptr;
      if (!loadCsValue(source, data, d, &reason)) return bad(reason);
      p.value = fromDatum(d);
      p.shown = shown(d);
    }
    command->rpcParameters.push_back(std::move(p));
    return CS_SUCCEED;
  });
}
