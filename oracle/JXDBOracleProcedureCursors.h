// The cursor variables of one stored-procedure execution.
#ifndef JXDB_ORACLE_PROCEDURE_CURSORS_H
#define JXDB_ORACLE_PROCEDURE_CURSORS_H

#include <vector>

#include "JXDBSchema.h"
#include "ocidfn.h"

// One zero-filled cursor data area per cursor-variable parameter, bound into a call block, with
// the row description of each. The execution opens the areas as queries; the procedure, the
// result of the execution and its tables share the object (by shared_ptr), so that the areas stay
// where they were bound and readable until the last of them is gone, which closes them. A later
// execution while a result still holds them gets areas of its own.
class JXDBOracleProcedureCursors {
public:
    explicit JXDBOracleProcedureCursors(const std::vector<JXDBSchema>& schemas);
    // Cancels and closes every area once an execution has been tried with them.
    ~JXDBOracleProcedureCursors();
    JXDBOracleProcedureCursors(const JXDBOracleProcedureCursors&) = delete;
    JXDBOracleProcedureCursors& operator=(const JXDBOracleProcedureCursors&) = delete;

    unsigned count() const noexcept { return static_cast<unsigned>(areas_.size()); }
    // Area i and the columns of its rows; i below count().
    cda_def* area(unsigned i) noexcept { return &areas_[i]; }
    const JXDBSchema& schema(unsigned i) const noexcept { return schemas_[i]; }

    // Called before the block runs with these areas bound: from then on they may be open.
    void markExecuted() noexcept { executed_ = true; }

private:
    std::vector<cda_def> areas_;
    std::vector<JXDBSchema> schemas_;
    bool executed_ = false;
};

#endif
