/*
 * Fills I/O descriptors for text and image values and writes whole values back through them.
 * describeText packs the ids of database, table and column and the rowid into the pointer, and
 * stamps the descriptor with a fingerprint of the value. writeText unpacks the pointer, looks each
 * id up again, and runs its UPDATE only while the value in the row still gives the same
 * fingerprint. The descriptor carries everything from one call to the other, so the packing, the
 * column numbering and the form of the name must change on both sides together.
 */
#include "server/text_pointers.h"

#include <cstring>

#include "server/catalog.h"
#include "server/result_set.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"
#include "server/tokenizer.h"

namespace ctlib {

namespace {

// FNV-1a over the value, big-endian.
void fingerprint(const char* data, size_t size, CS_BYTE out[CS_TS_SIZE]) {
  uint64_t h = 1469598103934665603ull;
  for (size_t k = 0; k < size; ++k) {
    // Through unsigned char, since a byte from 0x80 up would sign-extend where char is signed and
    // flip the high bits of h as well.
    h ^= static_cast<unsigned char>(data[k]);
    h *= 1099511628211ull;
  }
  for (int k = CS_TS_SIZE - 1; k >= 0; --k) {
    out[k] = static_cast<CS_BYTE>(h & 0xff);
    h >>= 8;
  }
}

// Writes the low `bytes` bytes of value, most significant first; higher bits are dropped. 300 in 2
// bytes is 0x01 0x2C, which getNumber reads back as 1 * 256 + 44.
void putNumber(CS_BYTE* out, int bytes, uint64_t value) {
  for (int k = bytes - 1; k >= 0; --k) {
    out[k] = static_cast<CS_BYTE>(value & 0xff);
    value >>= 8;
  }
}

uint64_t getNumber(const CS_BYTE* in, int bytes) {
  uint64_t value = 0;
  for (int k = 0; k < bytes; ++k) value = (value << 8) | in[k];
  return value;
}

// Where a pointer's fields lie: dbid (2 bytes), object id (4), colid (2), rowid (8).
struct Pointer {
  uint64_t dbid = 0;
  uint64_t object = 0;
  uint64_t colid = 0;
  int64_t rowid = 0;
};

void encode(const Pointer& p, CS_BYTE out[CS_TP_SIZE]) {
  putNumber(out, 2, p.dbid);
  putNumber(out + 2, 4, p.object);
  putNumber(out + 6, 2, p.colid);
  // The cast keeps the bit pattern of a negative rowid (-1 becomes eight 0xff bytes), and decode
  // casts it back.
  putNumber(out + 8, 8, static_cast<uint64_t>(p.rowid));
}

Pointer decode(const CS_BYTE in[CS_TP_SIZE]) {
  Pointer p;
  p.dbid = getNumber(in, 2);
  p.object = getNumber(in + 2, 4);
  p.colid = getNumber(in + 6, 2);
  p.rowid = static_cast<int64_t>(getNumber(in + 8, 8));
  return p;
}

// The schema name sysdatabases is read under: a session whose current database is master has it as
// main, any other reaches it as master.
std::string masterSchema(Session& session) { return session.currentDatabase() == "master" ? "main" : "master"; }

bool databaseId(Session& session, const std::string& database, uint64_t& dbid) {
  Prepared q(session.handle(), "SELECT dbid FROM " + quoteIdentifier(masterSchema(session)) +
                                   ".sysdatabases WHERE name = ?");
  if (!q.ok() || q.bind(1, database).step() != SQLITE_ROW) return false;
  dbid = static_cast<uint64_t>(sqlite3_column_int64(q.get(), 0));
  return true;
}

bool databaseName(Session& session, uint64_t dbid, std::string& database) {
  Prepared q(session.handle(), "SELECT name FROM " + quoteIdentifier(masterSchema(session)) +
                                   ".sysdatabases WHERE dbid = ?");
  if (!q.ok() || q.bind(1, static_cast<long long>(dbid)).step() != SQLITE_ROW) return false;
  database = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
  return true;
}

}  // namespace

// True does not promise a pointer: for a NULL value, a column without an origin table, or a failed
// lookup, textptrlen and timestamplen stay 0 from the memset and only the descriptive fields are
// filled.
bool describeText(Session& session, const ResultSet& rows, int column, CS_IODESC& out, std::string& why) {
  const ColumnInfo& info = rows.column(column);
  if (info.datatype != CS_TEXT_TYPE && info.datatype != CS_IMAGE_TYPE) {
    why = "item " + std::to_string(column + 1) + " is not a text or image column";
    return false;
  }
  std::memset(&out, 0, sizeof out);
  out.iotype = CS_IODATA;
  out.datatype = info.datatype;
  TypeDecl type;
  canonicalType(info.datatype == CS_TEXT_TYPE ? "text" : "image", -1, -1, type);
  out.usertype = catalogType(type).usertype;
  out.log_on_update = CS_FALSE;
  // writeText compares this name with the table and column the pointer leads to, so the
  // "table.column" form matters there.
  const std::string name = info.originTable.empty() ? info.name : info.originTable + "." + info.originColumn;
  // One byte is left over, so the zero from the memset ends even a name that is cut.
  const size_t n = std::min(name.size(), sizeof out.name - 1);
  std::memcpy(out.name, name.data(), n);
  out.namelen = static_cast<CS_INT>(n);
  const Datum value = rows.storedValue(column);
  if (value.kind != DatumKind::Text && value.kind != DatumKind::Bytes) return true;
  out.total_txtlen = static_cast<CS_INT>(value.size);
  // A pointer needs the row: a column of one table's rows.
  Pointer p;
  if (info.originTable.empty() || !rows.rowid(p.rowid)) return true;
  const std::string database = session.databaseOf(info.originSchema);
  const std::string schema = quoteIdentifier(info.originSchema);
  Prepared object(session.handle(), "SELECT id FROM " + schema + ".sysobjects WHERE name = ?");
  Prepared colid(session.handle(), "SELECT cid FROM pragma_table_info(?, ?) WHERE name = ?");
  if (!databaseId(session, database, p.dbid) || !object.ok() || object.bind(1, info.originTable).step() != SQLITE_ROW ||
      !colid.ok() || colid.bind(1, info.originTable).bind(2, info.originSchema).bind(3, info.originColumn).step() !=
                         SQLITE_ROW) {
    return true;
  }
  p.object = static_cast<uint64_t>(sqlite3_column_int64(object.get(), 0));
  // SQLite counts cid from 0 and the pointer's colid counts from 1: the first column is cid 0,
  // colid 1. writeText subtracts the 1 again.
  p.colid = static_cast<uint64_t>(sqlite3_column_int64(colid.get(), 0)) + 1;
  encode(p, out.textptr);
  out.textptrlen = CS_TP_SIZE;
  fingerprint(value.data, value.size, out.timestamp);
  out.timestamplen = CS_TS_SIZE;
  return true;
}

// Goes from the outside in: database, table, column, name and type, row, time stamp. A pointer
// that leads nowhere, or elsewhere than its name says, fails with 7123; a value that has changed
// since fails with 7124. Nothing is written before all of these checks have passed.
Outcome writeText(Session& session, const CS_IODESC& descriptor, const std::string& value) {
  auto refuse = [&](CS_INT number, const std::string& text) {
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    o.messages.push_back(session.message(number, 16, text));
    return o;
  };
  // The length comes from the caller, so it is clamped: a negative one gives an empty name, which
  // then fails the comparison with table and column.
  const std::string given(descriptor.name,
                          static_cast<size_t>(std::max<CS_INT>(0, std::min<CS_INT>(descriptor.namelen, CS_OBJ_NAME))));
  const std::string invalid = "Invalid text pointer value for '" + boundedName(given) +
                              "': its row or column is not there (or is not the one named).";
  const Pointer p = decode(descriptor.textptr);
  std::string database, schema, table, column;
  ServerMessage failure;
  if (!databaseName(session, p.dbid, database)) return refuse(7123, invalid);
  // Here the session's own message is passed on instead of 7123.
  if (!session.schemaFor(database, schema, failure)) {
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    o.messages.push_back(failure);
    return o;
  }
  const std::string s = quoteIdentifier(schema);
  Prepared object(session.handle(), "SELECT name FROM " + s + ".sysobjects WHERE id = ? AND type = 'U'");
  if (!object.ok() || object.bind(1, static_cast<long long>(p.object)).step() != SQLITE_ROW) {
    return refuse(7123, invalid);
  }
  table = reinterpret_cast<const char*>(sqlite3_column_text(object.get(), 0));
  Prepared col(session.handle(), "SELECT name FROM pragma_table_info(?, ?) WHERE cid = ?");
  if (!col.ok() || col.bind(1, table).bind(2, schema).bind(3, static_cast<long long>(p.colid) - 1).step() !=
                       SQLITE_ROW) {
    return refuse(7123, invalid);
  }
  column = reinterpret_cast<const char*>(sqlite3_column_text(col.get(), 0));
  TypeDecl type;
  // Ids alone are not enough, as they may by now belong to something else: the name must agree
  // too, ignoring ASCII case, and the declared type must be text or image.
  if (lower(given) != lower(table + "." + column) || !declaredType(session.handle(), schema, table, column, type) ||
      (type.name != "text" && type.name != "image")) {
    return refuse(7123, invalid);
  }
  const std::string target = s + "." + quoteIdentifier(table);
  CS_BYTE stamp[CS_TS_SIZE];
  {
    // The block ends this query's life before the UPDATE on the same row runs.
    Prepared current(session.handle(), "SELECT " + quoteIdentifier(column) + " FROM " + target + " WHERE rowid = ?");
    if (!current.ok() || current.bind(1, static_cast<long long>(p.rowid)).step() != SQLITE_ROW ||
        sqlite3_column_type(current.get(), 0) == SQLITE_NULL) {
      return refuse(7123, invalid);
    }
    // SQLite may return a null pointer for an empty value; with size 0 the fingerprint never reads
    // through it.
    fingerprint(static_cast<const char*>(sqlite3_column_blob(current.get(), 0)),
                static_cast<size_t>(sqlite3_column_bytes(current.get(), 0)), stamp);
  }
  if (std::memcmp(stamp, descriptor.timestamp, CS_TS_SIZE) != 0) {
    return refuse(7124, "The value of '" + boundedName(given) +
                            "' has changed since its text pointer was read (its time stamp differs).");
  }
  Statement write;
  write.kind = Statement::Kind::Sql;
  write.dml = true;
  write.sql = "UPDATE " + target + " SET " + quoteIdentifier(column) + " = ?1 WHERE rowid = ?2";
  // The order of the two values is that of ?1 and ?2. The declared type, not the content, decides
  // between text and blob.
  write.values.push_back(type.name == "text" ? SqlValue::ofText(value) : SqlValue::ofBlob(value));
  write.values.push_back(SqlValue::ofInteger(p.rowid));
  return session.run(write, NamedValues());
}

}  // namespace ctlib
