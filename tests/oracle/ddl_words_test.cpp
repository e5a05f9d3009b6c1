// The column and parameter definitions of the Oracle DDL, by value type and by Oracle type, and
// the split of owner and object names.
#include <gtest/gtest.h>

#include <string>

#include "JXDBColumn.h"
#include "JXDBOraFullName.h"
#include "JXDBOraclePhraseBook.h"
#include "JXDBOracleDatabaseImp.h"

namespace {

// One row of the type tables: a column goes through one of the type writers of
// JXDBOracleDatabaseImp, and the text and error code that come out are compared with the row. The
// writers are called directly with the Oracle phrase book, so no server or connection takes part.
// Accepted and refused columns share a table, because typeText() returns either the type or the
// message.
struct TypeCase {
    JXDBColumn column;
    const char* text;  // the type text, or the message of the refusal
    JXDBStatus::ErrorCode code;
};

// Leaves the native type at 0, so that the value type alone decides.
JXDBColumn byValue(JXDBValue::ValueType type, unsigned length = 0, int precision = 0, int scale = 0)
{
    return JXDBColumn("C", type, length, 0, precision, scale);
}

// The reverse of byValue: with NoType as value type, only the Oracle type number can decide.
JXDBColumn byNative(int native, unsigned length = 0, int precision = 0, int scale = 0)
{
    return JXDBColumn("C", JXDBValue::NoType, length, native, precision, scale);
}

const JXDBStatus::ErrorCode Ok = JXDBStatus::Ok;

// Returns what the writer wrote or, if it refused, the message of its status. The status also goes
// out through the reference, for the check of the error code.
std::string typeText(JXDBStatus (*writer)(JXCString&, const JXDBColumn&, const JXDBPhraseBook&),
                     const JXDBColumn& column, JXDBStatus& status)
{
    JXCString out;
    status = writer(out, column, JXDBOraclePhraseBook);
    return status.isValid() ? out.str() : status.message().str();
}

// Covers both sides of each length limit: a String of 2000 is still VARCHAR2 and one of 2001
// becomes LONG; a Blob of 255 is RAW and one of 256 LONG RAW. All the integer types, Char
// included, share NUMBER(38,0).
TEST(OracleDdlWords, ColumnTypesByValueTypeAndByOracleType)
{
    const TypeCase cases[] = {
        {byValue(JXDBValue::String, 2000), "VARCHAR2(2000)", Ok},
        {byValue(JXDBValue::String, 2001), "LONG", Ok},
        {byValue(JXDBValue::Blob, 255), "RAW(255)", Ok},
        {byValue(JXDBValue::Blob, 256), "LONG RAW", Ok},
        {byValue(JXDBValue::Float), "FLOAT", Ok},
        {byValue(JXDBValue::Float, 4, 5), "FLOAT(5)", Ok},
        {byValue(JXDBValue::Double, 8, 20), "FLOAT(126)", Ok},
        {byValue(JXDBValue::Decimal, 0, 10, 2), "NUMBER(10,2)", Ok},
        {byValue(JXDBValue::Decimal), "NUMBER", Ok},
        {byValue(JXDBValue::Char), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::UnsignedChar), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::Short), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::Int), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::Long), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::UnsignedLong), "NUMBER(38,0)", Ok},
        {byValue(JXDBValue::Date), "DATE", Ok},
        {byValue(JXDBValue::DateTime), "DATE", Ok},
        {byValue(JXDBValue::Duration), "Not supported: Duration data type (ORACLE)", JXDBStatus::NotSupported},
        {byValue(JXDBValue::NoType), "Missing: Create Table (column type)", JXDBStatus::Missing},
        {byNative(1, 30), "VARCHAR2(30)", Ok},
        {byNative(2, 22, 10, 2), "NUMBER(10,2)", Ok},
        // A NUMBER of no precision (0, or -1 from the catalog) is written bare.
        {byNative(2, 22, 0, 0), "NUMBER", Ok},
        {byNative(2, 22, -1, -1), "NUMBER", Ok},
        {byNative(8), "LONG", Ok},
        {byNative(11), "ROWID", Ok},
        {byNative(12), "DATE", Ok},
        {byNative(23, 16), "RAW(16)", Ok},
        {byNative(24), "LONG RAW", Ok},
        {byNative(96, 5), "CHAR(5)", Ok},
        {byNative(106), "MLSLABEL", Ok},
        {byNative(77), "Missing: Create Table (column type)", JXDBStatus::Missing},
    };
    for (const TypeCase& c : cases) {
        JXDBStatus status;
        // A value type takes precedence, and the Oracle type is used only when there is none. A
        // column with neither also goes to jxdatatype, to reach its refusal for a missing type;
        // native type 77 gets the same message from oradatatype.
        auto writer = c.column.type() != JXDBValue::NoType || c.column.nativeType() == 0
                          ? JXDBOracleDatabaseImp::jxdatatype
                          : JXDBOracleDatabaseImp::oradatatype;
        // Must precede the check of the code, since this call fills in the status.
        EXPECT_EQ(typeText(writer, c.column, status), c.text);
        EXPECT_EQ(status.errorCode(), c.code) << c.text;
    }
}

// Length, precision and scale are never written for a parameter: NUMBER(10,2) shrinks to NUMBER.
// The length still picks the word, so a String of 2001 is LONG here too. Integers become INTEGER,
// and Double becomes DOUBLE PRECISION where a column gets FLOAT.
TEST(OracleDdlWords, ParameterTypesAreBareWords)
{
    const TypeCase cases[] = {
        {byValue(JXDBValue::Char), "INTEGER", Ok},
        {byValue(JXDBValue::UnsignedLong), "INTEGER", Ok},
        {byValue(JXDBValue::Float, 4, 5), "FLOAT", Ok},
        {byValue(JXDBValue::Double), "DOUBLE PRECISION", Ok},
        {byValue(JXDBValue::Decimal, 0, 10, 2), "NUMBER", Ok},
        {byValue(JXDBValue::Date), "DATE", Ok},
        {byValue(JXDBValue::DateTime), "DATE", Ok},
        {byValue(JXDBValue::String, 2000), "VARCHAR2", Ok},
        {byValue(JXDBValue::String, 2001), "LONG", Ok},
        {byValue(JXDBValue::Blob, 255), "RAW", Ok},
        {byValue(JXDBValue::Blob, 256), "LONG RAW", Ok},
        {byValue(JXDBValue::Duration), "Not supported: Duration data type (ORACLE)", JXDBStatus::NotSupported},
        {byNative(1), "VARCHAR2", Ok},
        {byNative(2, 22, 10, 2), "NUMBER", Ok},
        {byNative(8), "LONG", Ok},
        {byNative(11), "ROWID", Ok},
        {byNative(12), "DATE", Ok},
        {byNative(23), "RAW", Ok},
        {byNative(24), "LONG RAW", Ok},
        {byNative(96), "CHAR", Ok},
        {byNative(106), "MLSLABEL", Ok},
        {byNative(5), "Missing: Create Table (column type)", JXDBStatus::Missing},
    };
    for (const TypeCase& c : cases) {
        JXDBStatus status;
        // Simpler than the choice for columns, as no row here lacks both types.
        auto writer = c.column.type() != JXDBValue::NoType ? JXDBOracleDatabaseImp::jxparamtype
                                                          : JXDBOracleDatabaseImp::oraparamtype;
        EXPECT_EQ(typeText(writer, c.column, status), c.text);
        EXPECT_EQ(status.errorCode(), c.code) << c.text;
    }
}

// Whole definitions, in which the writers' type words are joined with the name and with NULL or
// NOT NULL for a column, or the direction for a parameter. Column N has no value type, so its DATE
// comes from Oracle type 12. Names with a comma or blanks in them are refused.
TEST(OracleDdlWords, ColumnAndParameterDefinitions)
{
    struct Case {
        // Chooses between appendParameter and appendElement.
        bool parameter;
        JXDBColumn column;
        const char* text;  // appended, or the refusal's message (then nothing is appended)
    } cases[] = {
        {false, JXDBColumn("A", JXDBValue::Long, 4, 0, 0, 0, 0), "A NUMBER(38,0) NOT NULL"},
        {false, JXDBColumn("B", JXDBValue::String, 20), "B VARCHAR2(20) NULL"},
        {false, JXDBColumn("N", JXDBValue::NoType, 7, 12, 0, 0, 0), "N DATE NOT NULL"},
        {false, JXDBColumn("", JXDBValue::Long), "Missing: Create Table (column name)"},
        {false, JXDBColumn("A, B", JXDBValue::Long), "Invalid usage: SQL name (A, B)"},
        {true, JXDBColumn("A", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::In), "A IN INTEGER"},
        {true, JXDBColumn("B", JXDBValue::String, 20, 0, 0, 0, 1, JXDBColumn::Out), "B OUT VARCHAR2"},
        {true, JXDBColumn("C", JXDBValue::DateTime, 7, 0, 0, 0, 1, JXDBColumn::InOut), "C IN OUT DATE"},
        {true, JXDBColumn("D", JXDBValue::Int), "Missing: Create Procedure (parameter type)"},
        {true, JXDBColumn("", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::In),
         "Missing: Create Procedure (parameter name)"},
        {true, JXDBColumn("A OUT X", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::In),
         "Invalid usage: SQL name (A OUT X)"},
    };
    for (const Case& c : cases) {
        // Starts with text already in it, as in the middle of a statement: success must leave "(A
        // IN INTEGER" and a refusal must leave the "(" untouched.
        JXCString text("(");
        JXDBStatus status = c.parameter ? JXDBOracleDatabaseImp::appendParameter(c.column, JXDBOraclePhraseBook, text)
                                        : JXDBOracleDatabaseImp::appendElement(c.column, JXDBOraclePhraseBook, text);
        if (status.isValid()) {
            EXPECT_EQ(text.str(), std::string("(") + c.text);
            EXPECT_EQ(status.message(), "Ok");
        } else {
            EXPECT_EQ(status.message(), c.text);
            EXPECT_EQ(text, "(") << "nothing appended";
        }
    }
}

TEST(OracleFullName, OwnerAndObjectParts)
{
    // Without a dot the whole name is the object. With more than one, the parts after the second
    // are dropped: "A.B.C" gives A and B. A leading dot means an empty owner, and letter case is
    // kept.
    const struct {
        const char* full;
        const char* owner;
        const char* object;
    } cases[] = {{"emp", "", "emp"}, {"scott.emp", "scott", "emp"}, {"A.B.C", "A", "B"}, {"", "", ""},
                 {".emp", "", "emp"}};
    for (const auto& c : cases) {
        JXDBOraFullName name(c.full);
        EXPECT_EQ(name.ownerName(), c.owner) << c.full;
        EXPECT_EQ(name.objectName(), c.object) << c.full;
    }
    // The object comes first and the owner second, the reverse of the written form SCOTT.EMP.
    JXDBOraFullName given("EMP", "SCOTT");
    EXPECT_EQ(given.ownerName(), "SCOTT");
    EXPECT_EQ(given.objectName(), "EMP");
    JXDBOraFullName copied(given);
    // Starts with another object and no owner, so the assignment has to replace both parts.
    JXDBOraFullName assigned("x");
    // Built from the value of the assignment expression, which checks what operator= returns as
    // well as what it stores.
    JXDBOraFullName result = (assigned = copied);
    EXPECT_EQ(assigned.ownerName(), "SCOTT");
    EXPECT_EQ(result.objectName(), "EMP");
}

}  // namespace
