// The column definitions DDL writes (type words by value type, native type and server version)
// and qualified names taken apart: no server needed.
#include <gtest/gtest.h>

#include <string>

#include "JXDBColumn.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibFullName.h"
#include "JXDBSybasePhraseBook.h"

namespace {

using V = JXDBValue;
using H = JXDBSybCtLibSystemHandle;
using DB = JXDBSybCtLibDatabaseImp;

// The buffer starts with "<" so the result shows both that appendServerType adds to text already
// there and that a refused column adds nothing: a failure gives back "<" alone. With
// withNullability 0 the words NULL and NOT NULL are left out. A caller that expects a refusal
// passes status; the others judge by the text.
std::string definition(const JXDBColumn& column, H::ServerType server, int withNullability = 1,
                       JXDBStatus* status = nullptr)
{
    JXCString sql("<");
    JXDBStatus written = DB::appendServerType(column, JXDBSybasePhraseBook, sql, withNullability, server);
    if (status)
        *status = written;
    // Copies by length, so the comparison covers the whole buffer, including the blank or blanks
    // that end a definition.
    return std::string(sql.data(), sql.length());
}

// The native type stays 0 here and the value type is set, so the type word has to come from the
// value type. Columns are nullable unless the last argument says otherwise, which makes the table
// rows built with this function expect NULL.
JXDBColumn valueColumn(V::ValueType type, unsigned length = 0, int precision = 0, int scale = 0, int nullable = 1)
{
    return JXDBColumn("c", type, length, 0, precision, scale, nullable);
}

// NoType leaves the choice to the native type. The final 0 makes the column not nullable, so these
// rows expect NOT NULL and the table covers both endings.
JXDBColumn nativeColumn(int nativeType, unsigned length = 0, int precision = 0, int scale = 0)
{
    return JXDBColumn("c", V::NoType, length, nativeType, precision, scale, 0);
}

// Checks the type word and its parameters for three server types; the name, blanks and nullability
// around the word are put together in the loop.
TEST(SybaseColumnDefinition, TypeWordsByValueTypeAndServer)
{
    // The two texts differ only where precision matters. A Tds50 server gets it in the type, as in
    // decimal(10,2) or float(15), while the older form has plain money or float. A precision of 0
    // drops the parentheses, and a scale of -1 drops only the scale, giving decimal(10); a scale
    // of 0 beside a precision is kept, as in decimal(9,0). String and Blob lengths from 1 to 255
    // give varchar(n) and varbinary(n); 0 and 256 fall outside that range and give text and image.
    const struct {
        JXDBColumn column;
        const char* tds50;
        const char* tds46;
    } cases[] = {
        {valueColumn(V::Char), "tinyint", "tinyint"},
        {valueColumn(V::UnsignedChar), "tinyint", "tinyint"},
        {valueColumn(V::Tiny), "tinyint", "tinyint"},
        {valueColumn(V::UnsignedTiny), "tinyint", "tinyint"},
        {valueColumn(V::Short), "smallint", "smallint"},
        {valueColumn(V::UnsignedShort), "smallint", "smallint"},
        {valueColumn(V::Int), "int", "int"},
        {valueColumn(V::UnsignedInt), "int", "int"},
        {valueColumn(V::Long), "int", "int"},
        {valueColumn(V::UnsignedLong), "int", "int"},
        {valueColumn(V::Float), "real", "real"},
        {valueColumn(V::Double), "float", "float"},
        {valueColumn(V::Double, 0, 15), "float(15)", "float"},
        {valueColumn(V::Decimal, 0, 10, 2), "decimal(10,2)", "money"},
        {valueColumn(V::Decimal, 0, 10, -1), "decimal(10)", "money"},
        {valueColumn(V::Decimal), "decimal", "money"},
        {valueColumn(V::Date), "datetime", "datetime"},
        {valueColumn(V::DateTime), "datetime", "datetime"},
        {valueColumn(V::String, 1), "varchar(1)", "varchar(1)"},
        {valueColumn(V::String, 255), "varchar(255)", "varchar(255)"},
        {valueColumn(V::String, 256), "text", "text"},
        {valueColumn(V::String, 0), "text", "text"},
        {valueColumn(V::Blob, 10), "varbinary(10)", "varbinary(10)"},
        {valueColumn(V::Blob, 256), "image", "image"},
        {valueColumn(V::Blob, 0), "image", "image"},
        {nativeColumn(CS_CHAR_TYPE, 10), "char(10)", "char(10)"},
        {nativeColumn(CS_BINARY_TYPE, 4), "binary(4)", "binary(4)"},
        {nativeColumn(CS_TEXT_TYPE), "text", "text"},
        {nativeColumn(CS_IMAGE_TYPE), "image", "image"},
        {nativeColumn(CS_TINYINT_TYPE), "tinyint", "tinyint"},
        {nativeColumn(CS_SMALLINT_TYPE), "smallint", "smallint"},
        {nativeColumn(CS_INT_TYPE), "int", "int"},
        {nativeColumn(CS_REAL_TYPE), "real", "real"},
        {nativeColumn(CS_FLOAT_TYPE), "float", "float"},
        {nativeColumn(CS_BIT_TYPE), "bit", "bit"},
        {nativeColumn(CS_DATETIME_TYPE), "datetime", "datetime"},
        {nativeColumn(CS_DATETIME4_TYPE), "smalldatetime", "smalldatetime"},
        {nativeColumn(CS_MONEY_TYPE), "money", "money"},
        {nativeColumn(CS_MONEY4_TYPE), "smallmoney", "smallmoney"},
        {nativeColumn(CS_NUMERIC_TYPE, 0, 12, 3), "numeric(12,3)", "numeric"},
        {nativeColumn(CS_DECIMAL_TYPE, 0, 9, 0), "decimal(9,0)", "decimal"},
        {nativeColumn(CS_VARCHAR_TYPE, 30), "varchar(30)", "varchar(30)"},
        {nativeColumn(CS_VARBINARY_TYPE, 8), "varbinary(8)", "varbinary(8)"},
    };
    for (const auto& c : cases) {
        // Names both types of the row, since a failed comparison further down would not say which
        // column it came from.
        SCOPED_TRACE(testing::Message() << V::typeName(c.column.type()) << " native " << c.column.nativeType());
        const std::string null = c.column.nullAllowed() ? "NULL" : "NOT NULL";
        // For valueColumn(V::Int) the whole expected text is "<c int NULL ", with one blank after
        // the nullability so that whatever is appended next is already separated.
        EXPECT_EQ(definition(c.column, H::Tds50Server), std::string("<c ") + c.tds50 + " " + null + " ");
        EXPECT_EQ(definition(c.column, H::Tds46Server), std::string("<c ") + c.tds46 + " " + null + " ");
        // A server of unknown type gets the same words as Tds46Server, so precision and scale are
        // not written until the server is known to take them.
        EXPECT_EQ(definition(c.column, H::UnknownServerType), std::string("<c ") + c.tds46 + " " + null + " ");
    }
}

// Covers the two nullability endings and the form without one, first for a column name and then
// for a parameter name.
TEST(SybaseColumnDefinition, NullabilityAndParameters)
{
    EXPECT_EQ(definition(valueColumn(V::Int, 0, 0, 0, 1), H::Tds50Server), "<c int NULL ");
    EXPECT_EQ(definition(valueColumn(V::Int, 0, 0, 0, 0), H::Tds50Server), "<c int NOT NULL ");
    // Without nullability (procedure parameters) the column ends in two blanks.
    EXPECT_EQ(definition(valueColumn(V::Int), H::Tds50Server, 0), "<c int  ");
    // JXDBParameterName switches the name check to the rule for parameters, so "@p" is accepted
    // here. The buffer starts empty this time, so the text is exactly the parameter's declaration.
    JXCString sql;
    JXDBStatus parameter = DB::appendServerType(JXDBColumn("@p", V::Int), JXDBSybasePhraseBook, sql, 0,
                                                H::Tds50Server, JXDBParameterName);
    EXPECT_TRUE(parameter.isValid());
    EXPECT_STREQ(sql.data(), "@p int  ");
}

// A column that can't be written is refused as a whole: the status carries the reason and the SQL
// built so far stays as it was. A caller can therefore stop at the first bad column without having
// to trim a half-written definition.
TEST(SybaseColumnDefinition, Refusals)
{
    // Three kinds of refusal: something missing (an empty name, or a native type without a type
    // word), a value type that is not supported, and a name that is not a plain identifier. The
    // name goes into the statement unquoted, so a blank, a dot or a closing parenthesis in it
    // would change what the statement means; "c int); drop table t --" would end the column list
    // and start a second statement.
    const struct {
        JXDBColumn column;
        JXDBStatus::ErrorCode code;
        const char* message;
    } cases[] = {
        {JXDBColumn("", V::Int), JXDBStatus::Missing, "column name"},
        {JXDBColumn("c", V::Duration), JXDBStatus::NotSupported, "Duration data type"},
        {nativeColumn(CS_LONGCHAR_TYPE), JXDBStatus::Missing, "column type"},
        {nativeColumn(CS_LONGBINARY_TYPE), JXDBStatus::Missing, "column type"},
        {nativeColumn(20), JXDBStatus::Missing, "column type"},
        {nativeColumn(-3), JXDBStatus::Missing, "column type"},
        {JXDBColumn("a b", V::Int), JXDBStatus::InvalidUsage, "a b"},
        {JXDBColumn("c int); drop table t --", V::Int), JXDBStatus::InvalidUsage, "drop table"},
        {JXDBColumn("t.c", V::Int), JXDBStatus::InvalidUsage, "t.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.name().data());
        JXDBStatus status;
        // The "<" alone shows that neither the name nor a blank was written before the refusal.
        EXPECT_EQ(definition(c.column, H::Tds50Server, 1, &status), "<") << "nothing is appended";
        EXPECT_EQ(status.errorCode(), c.code);
        // Looks for a part of the message only, so the wording around the column name or the
        // missing item may change without touching this table.
        EXPECT_NE(std::string(status.message().data()).find(c.message), std::string::npos) << status.message().data();
        // Missing reports also name the operation, "Create Table"; the other two codes are not
        // held to that.
        if (c.code == JXDBStatus::Missing) {
            EXPECT_NE(std::string(status.message().data()).find("Create Table"), std::string::npos);
        }
    }
    // NoType goes by the native type; useValueType alone has no type word for it.
    JXCString type;
    EXPECT_EQ(DB::useValueType(type, valueColumn(V::NoType), JXDBSybasePhraseBook, H::Tds50Server).errorCode(),
              JXDBStatus::Missing);
    // A parameter name must begin with '@'.
    JXCString sql;
    EXPECT_EQ(DB::appendServerType(JXDBColumn("p", V::Int), JXDBSybasePhraseBook, sql, 0, H::Tds50Server,
                                   JXDBParameterName)
                  .errorCode(),
              JXDBStatus::InvalidUsage);
}

// The parts are counted from the left once the dots are known: one part is the object, two are
// owner and object, three are database, owner and object. "d..t" keeps its empty middle part, so
// the owner is empty and "d" is still the database.
TEST(SybaseFullName, Parts)
{
    // In "d.o.t;3" the semicolon ends the object name and 3 is the revision. A fourth dotted part
    // is dropped: "a.b.c.d" gives a, b and c.
    const struct {
        const char* name;
        const char* db;
        const char* owner;
        const char* object;
        const char* revision;
    } cases[] = {
        {"t", "", "", "t", ""},
        {"o.t", "", "o", "t", ""},
        {"d..t", "d", "", "t", ""},
        {"d.o.t", "d", "o", "t", ""},
        {"t;2", "", "", "t", "2"},
        {"o.t;2", "", "o", "t", "2"},
        {"d.o.t;3", "d", "o", "t", "3"},
        {"a.b.c.d", "a", "b", "c", ""},
        {"t;", "", "", "", "t"},
        {".t", "", "", "t", ""},
        {"", "", "", "", ""},
        {";", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JXDBSybCtLibFullName full(c.name);
        // EXPECT_STREQ tells a null pointer from an empty string, so an absent part has to come
        // back as "" and can be used without a null check.
        EXPECT_STREQ(full.dbName().data(), c.db);
        EXPECT_STREQ(full.ownerName().data(), c.owner);
        EXPECT_STREQ(full.objectName().data(), c.object);
        EXPECT_STREQ(full.revision().data(), c.revision);
    }
}

}  // namespace
