// What a stored-procedure test reads back from a call: the application variables of returned
// values, and the rows of result tables as text.
#ifndef SSJSDB_TESTS_PROCEDURE_VALUES_H
#define SSJSDB_TESTS_PROCEDURE_VALUES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBTable.h"
#include "JXDBValue.h"
#include "scenario_session.h"

// An application variable of one kind, handed to addParamValue by address.
class Variable {
public:
    explicit Variable(JXDBValue::ValueType type) : type_(type) {}

    void* address()
    {
        switch (type_) {
        case JXDBValue::Int: return &int_;
        case JXDBValue::Long: return &long_;
        case JXDBValue::Double: return &double_;
        case JXDBValue::Decimal: return &decimal_;
        case JXDBValue::DateTime: return &dateTime_;
        case JXDBValue::String: return &string_;
        case JXDBValue::Blob: return &blob_;
        default: ADD_FAILURE() << "no variable of kind " << JXDBValue::typeName(type_); return nullptr;
        }
    }

    // What the variable holds, as text.
    std::string text() const
    {
        switch (type_) {
        case JXDBValue::Int: return asStdString(JXDBValue(int_).asString());
        case JXDBValue::Long: return asStdString(JXDBValue::makeLong(long_).asString());
        case JXDBValue::Double: return asStdString(JXDBValue(double_).asString());
        case JXDBValue::Decimal: return asStdString(JXDBValue(decimal_).asString());
        case JXDBValue::DateTime: return asStdString(JXDBValue(dateTime_).asString());
        case JXDBValue::String: return asStdString(string_);
        case JXDBValue::Blob: return asStdString(JXDBValue(blob_).asString());
        default: return std::string();
        }
    }

private:
    JXDBValue::ValueType type_;
    int int_ = 0;
    int32_t long_ = 0;
    double double_ = 0;
    JXDecimalPortable decimal_;
    JXDBDateTime dateTime_;
    JXCString string_;
    JXDBBlob blob_;
};

// The rows of a result table, each value as text ("NULL" for null), values separated by "|".
inline std::vector<std::string> rowsOf(const JXDBTable& table)
{
    std::vector<std::string> rows;
    JXDBReader reader = table.reader();
    const unsigned columns = table.schema().entries();
    while (reader()) {
        std::string row;
        for (unsigned i = 0; i < columns; ++i) {
            JXDBValue value;
            reader >> value;
            row += (i ? "|" : "") + (value.isNull() ? std::string("NULL") : asStdString(value.asString()));
        }
        rows.push_back(row);
    }
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    return rows;
}

#endif
