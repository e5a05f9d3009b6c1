// Feeds arbitrary text to the batch splitter, the translator (with the column types and variables
// that type expressions), the translation cache, the procedure reader, the journal's password
// masking and the value parsers, which all read text that comes from outside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datetime.h"
#include "decimal.h"
#include "server/procedure.h"
#include "server/secrets.h"
#include "server/translation_cache.h"
#include "server/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ctlib::TranslationContext context;
  context.currentDatabase = "appdb";
  context.isDatabase = [](const std::string& name) { return name == "master" || name == "appdb"; };
  context.isOwner = [](const std::string& name) { return name == "dbo" || name == "alice"; };
  context.columnType = [](const std::string&, const std::string&, const std::string& column, ctlib::TypeDecl& type) {
    return ctlib::canonicalType(column.size() % 2 == 0 ? "numeric" : "int", -1, -1, type);
  };
  context.variables["@a"] = "@a";
  ctlib::canonicalType("money", -1, -1, context.variableTypes["@a"]);
  std::vector<ctlib::StatementSource> statements;
  ctlib::CompileError error;
  ctlib::TranslationCache cache(4);
  if (ctlib::splitBatch(text, statements, error)) {
    for (const ctlib::StatementSource& source : statements) {
      ctlib::Statement statement;
      if (ctlib::translate(source, context, statement, error)) cache.remember(source, "appdb", statement);
      cache.find(source, "appdb", statement);
    }
  }
  ctlib::Procedure procedure;
  ctlib::parseProcedure(text, procedure, error);
  ctlib::ProcedureName name;
  ctlib::parseProcedureName(text, name);
  ctlib::maskPasswords(text);
  ctlib::DateTime dt;
  if (ctlib::DateTime::parse(text.data(), text.size(), dt)) {
    char buffer[40];
    dt.formatClient(buffer, sizeof buffer);
  }
  ctlib::Decimal d;
  if (ctlib::Decimal::parse(text.data(), text.size(), d)) {
    CS_NUMERIC n;
    if (d.toNumeric(38, 10, n)) ctlib::Decimal::fromNumeric(n, d);
    d.rescale(3);
  }
  return 0;
}
