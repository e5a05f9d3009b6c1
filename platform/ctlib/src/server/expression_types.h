// The type the server gives an expression of a select list: a column's declared type, the type
// of min() and max() of it, sum() and avg() of exact numerics with precision 38 and the
// column's scale, arithmetic by the server's rules for precision and scale, and the types of
// literals. Describing results needs it where SQLite's values alone cannot tell (an exact
// numeric is text to SQLite).
#ifndef CTLIB_SERVER_EXPRESSION_TYPES_H
#define CTLIB_SERVER_EXPRESSION_TYPES_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/tokenizer.h"
#include "server/types.h"

namespace ctlib {

// A table of a FROM list: its schema ("main" or a database), name and alias.
struct FromTable {
  std::string schema;
  std::string table;
  std::string alias;
};

// The declared type of a column; false when there is none.
using ColumnTypeLookup =
    std::function<bool(const std::string& schema, const std::string& table, const std::string& column, TypeDecl& type)>;

// The tables of the FROM clause that starts at t[from] (the FROM word), up to the end of the
// clause; subqueries are left out.
std::vector<FromTable> fromTables(const std::vector<Token>& t, size_t from);

// The type of the expression t[begin, end); false when it cannot be told (the values then tell).
// variables: the types of a procedure's variables (Raw "@name" tokens), by lower-case name.
bool expressionType(const std::vector<Token>& t, size_t begin, size_t end, const std::vector<FromTable>& from,
                    const ColumnTypeLookup& lookup, TypeDecl& type,
                    const std::map<std::string, TypeDecl>* variables = nullptr);

}  // namespace ctlib

#endif
