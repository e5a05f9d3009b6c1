// ct_get_data, ct_data_info, ct_send_data: text and image values read in pieces, their I/O
// descriptors, and new values sent through text pointers.
#include <algorithm>
#include <cstring>

#include "api.h"
#include "call_guard.h"
#include "server/result_queue.h"
#include "server/result_set.h"
#include "server/session.h"
#include "server/text_pointers.h"

using namespace ctlib;

// Three entry points move large values in pieces, and the CS_COMMAND carries the state between
// calls. ct_get_data reads one column of the fetched row and keeps its place in dataItem and
// dataOffset, which ct_fetch resets; it also marks the column in dataDescribed, which ct_data_info
// demands before CS_GET fills a descriptor. For sending, CS_SET stores a descriptor first, and its
// total_txtlen then caps what ct_send_data gathers in sendBytes.
extern "C" CS_RETCODE ct_get_data(CS_COMMAND* command, CS_INT item, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  return clientCall("ct_get_data", command, [&]() -> CS_RETCODE {
    if (outlen != nullptr) *outlen = 0;
    if (!liveCommand(command, "ct_get_data")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_get_data", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const std::string& why) {
      apiError(connection->context, connection, "ct_get_data", why);
      return CS_FAIL;
    };
    ResultSet* rows = currentRows(command, "ct_get_data");
    if (rows == nullptr || !validItem(command, rows, item, "ct_get_data")) return CS_FAIL;
    if (!rows->onRow()) return bad("no row has been fetched");
    // A zero buflen may come with a null buffer: it copies nothing but still marks the item as
    // read, so a descriptor can be had without taking any data.
    if (buflen < 0 || (buflen > 0 && buffer == nullptr)) return bad("bad buffer or length");
    // dataItem is 0 after a fetch, so any column may come first; later calls may stay on the item
    // or skip ahead.
    if (item < command->dataItem) return bad("the items of a row are read in increasing order");
    if (item != command->dataItem) {
      command->dataItem = item;
      command->dataOffset = 0;
    }
    const Datum value = rows->value(item - 1);
    if (value.kind != DatumKind::Text && value.kind != DatumKind::Bytes && value.kind != DatumKind::Null) {
      return bad("item " + std::to_string(item) + " is not a text, image, char or binary column");
    }
    const size_t size = value.kind == DatumKind::Null ? 0 : value.size;
    // Clamping to the size keeps the unsigned subtraction on the next line from wrapping.
    const size_t offset = std::min(command->dataOffset, size);
    const size_t copy = std::min(size - offset, static_cast<size_t>(buflen));
    if (copy > 0) std::memcpy(buffer, value.data + offset, copy);
    command->dataOffset = offset + copy;
    if (outlen != nullptr) *outlen = static_cast<CS_INT>(copy);
    command->dataDescribed[static_cast<size_t>(item - 1)] = true;
    // The end code arrives together with the last bytes: a 10-byte value read with buflen 4 gives
    // 4, 4, then 2 with CS_END_ITEM, or CS_END_DATA in the last column. A null has size 0 and ends
    // at once.
    if (command->dataOffset < size) return CS_SUCCEED;
    return item == rows->columnCount() ? CS_END_DATA : CS_END_ITEM;
  });
}

extern "C" CS_RETCODE ct_data_info(CS_COMMAND* command, CS_INT action, CS_INT item, CS_IODESC* iodesc) {
  return clientCall("ct_data_info", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_data_info")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_data_info", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const std::string& why) {
      apiError(connection->context, connection, "ct_data_info", why);
      return CS_FAIL;
    };
    if (iodesc == nullptr) return bad("no CS_IODESC");
    if (action == CS_SET) {
      if (command->state != CommandState::Initiated || command->kind != CommandKind::SendData) {
        return bad("CS_SET describes an initiated CS_SEND_DATA_CMD");
      }
      if (item != CS_UNUSED) return bad("CS_SET takes item CS_UNUSED");
      if (iodesc->total_txtlen < 0) return bad("total_txtlen is negative");
      command->sendDescriptor = *iodesc;
      command->sendDescribed = true;
      return CS_SUCCEED;
    }
    if (action != CS_GET) return bad("the action must be CS_GET or CS_SET");
    ResultSet* rows = currentRows(command, "ct_data_info");
    if (rows == nullptr || !validItem(command, rows, item, "ct_data_info")) return CS_FAIL;
    // ct_fetch sizes dataDescribed, so onRow must be tested before the flag is indexed.
    if (!rows->onRow() || !command->dataDescribed[static_cast<size_t>(item - 1)]) {
      return bad("item " + std::to_string(item) + " of the current row has not been read with ct_get_data");
    }
    std::string why;
    if (!describeText(*connection->session, *rows, item - 1, *iodesc, why)) return bad(why);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_send_data(CS_COMMAND* command, CS_VOID* buffer, CS_INT buflen) {
  return clientCall("ct_send_data", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_send_data")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_send_data", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const std::string& why) {
      apiError(connection->context, connection, "ct_send_data", why);
      return CS_FAIL;
    };
    if (command->state != CommandState::Initiated || command->kind != CommandKind::SendData || !command->sendDescribed) {
      return bad("ct_send_data follows ct_command(CS_SEND_DATA_CMD) and ct_data_info(CS_SET)");
    }
    if (buflen < 0 || (buflen > 0 && buffer == nullptr)) return bad("bad buffer or length");
    // A piece that would pass the limit is refused whole, and the bytes gathered before it stay.
    // With total_txtlen 10 and 8 bytes held, 3 more fail and 2 succeed. The cast holds because
    // CS_SET refuses a negative length.
    if (command->sendBytes.size() + static_cast<size_t>(buflen) > static_cast<size_t>(command->sendDescriptor.total_txtlen)) {
      return bad("more bytes than the descriptor's total_txtlen (" + std::to_string(command->sendDescriptor.total_txtlen) +
                 ")");
    }
    command->sendBytes.append(static_cast<const char*>(buffer), static_cast<size_t>(buflen));
    return CS_SUCCEED;
  });
}
