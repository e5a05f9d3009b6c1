/*
 * Pairs a column name with a value and a flag telling whether one was given, so that a null set on
 * purpose differs from no value at all. Setting a null still raises the flag; clearing drops value
 * and flag but keeps the name.
 */
#include "JXDBInserterEntry.h"

JXDBInserterEntry::JXDBInserterEntry(const JXCString& name) : name_(name), hasValue_(false) {}

JXDBInserterEntry::JXDBInserterEntry(const JXCString& name, const JXDBValue& value)
    : name_(name), value_(value), hasValue_(true)
{
}

JXCollectable* JXDBInserterEntry::newSpecies() const { return new JXDBInserterEntry(); }
JXCollectable* JXDBInserterEntry::copy() const { return new JXDBInserterEntry(*this); }
JXDBInserterEntry::~JXDBInserterEntry() = default;

void JXDBInserterEntry::setValue(const JXDBValue& value)
{
    value_ = value;
    hasValue_ = true;
}

void JXDBInserterEntry::clearValue()
{
    value_ = JXDBValue();
    hasValue_ = false;
}
