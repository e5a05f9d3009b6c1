// The Oracle library's cursor: a forward walk over the rows of a query, one row per fetch, into
// variables the application binds, with positioned changes of the current row.
#ifndef JXDB_ORACLE_CURSOR_IMP_H
#define JXDB_ORACLE_CURSOR_IMP_H

#include <vector>

#include "JXDBCursorImp.h"
#include "JXOrdered.h"
#include "ocidfn.h"

class JXDBOracleData;
struct JXDBPhraseBook;

// The query runs on a cursor data area of its own (cda), opened on the connection's logon, so the
// connection's own cursor and its readers are not disturbed; UPDATE, DELETE and INSERT of
// updateRow, deleteRow and insertRow run on a second one (cda2). The current row is addressed by
// its ROWID. A Write cursor locks the rows it reads (FOR UPDATE [OF the columns given]).
//
// A cursor whose construction failed answers every operation with that status. Values are written
// into the positioned statements as literals, except LONG and LONG RAW columns and values too long
// for a literal (strings over 2000 bytes, blobs over 255), which are bound to placeholders. Column
// names written there must be SQL names.
class JXDBOracleCursorImp : public JXDBCursorImp {
public:
    // State of the column buffers.
    enum CursorBinding {
        NotDefined = 0,       // an application binding changed since the buffers were defined
        DefinedForFetch = 2,  // every buffer is defined for fetching
        Unbound = 5           // every application binding cleared
    };

    // Opens cda, parses (deferred), executes and describes `sql`; `columns` names the FOR UPDATE
    // OF list of a Write cursor. Failures stay in the cursor's status.
    JXDBOracleCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                        const JXDBSchema& columns, const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBOracleCursorImp() override;
    JXDBOracleCursorImp(const JXDBOracleCursorImp&) = delete;
    JXDBOracleCursorImp& operator=(const JXDBOracleCursorImp&) = delete;

    // Next only (other positions: NotSupported). The row goes into the bound variables; at the end
    // EndOfFetch, also for every later call (which asks the server nothing). A server error of the
    // fetch is returned and stays in the cursor's status.
    JXDBStatus fetchRow(JXDBCursor::CursorPosition position, int offset) override;
    // UPDATE table SET <bound columns> WHERE ROWID = <current row>. InvalidUsage before a fetch or
    // with nothing bound; NotFound when the row is gone (nothing changed).
    JXDBStatus updateRow(const JXCString& tableName) override;
    // DELETE table WHERE ROWID = <current row>; the same refusals.
    JXDBStatus deleteRow(const JXCString& tableName) override;
    // INSERT INTO table (<columns>) VALUES (<bound values, else the current row's>); unbound LONG
    // and LONG RAW columns are left out, and before a fetch unbound columns are NULL.
    JXDBStatus insertRow(const JXCString& tableName) override;
    void appendValue(JXDBValue::ValueType type, void* address) override;
    JXDBStatus setPosition(int position) override;
    // The first column of that name, ignoring case.
    JXDBStatus setPosition(const JXCString& name) override;
    void unbind() override;
    int isNull(unsigned position) override;

    // Moves the buffers to `mode`: defines them all for DefinedForFetch, else clears every
    // application binding.
    void bind(CursorBinding mode);
    // Delivers the fetched row to the bound variables, LONG and LONG RAW values read whole.
    void convertToApp(JXDBStatus& status);
    // Binds the variable of a LONG or LONG RAW column (or of a value too long for a literal) to
    // placeholder `placeholder` of cda2, by reference; a LONG column needs a String variable, a
    // LONG RAW column a Blob (else TypeConversion).
    void bindAppToLong(JXDBOracleData* buffer, int placeholder, JXDBStatus* status);

private:
    // The steps of construction: the statement text, cda, parse, execute, describe.
    void open(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXDBSchema& columns);
    void describe();
    // Closes the cursor data areas and destroys the buffers.
    void release() noexcept;
    // bind(mode) with define failures recorded in `status`.
    void bind(CursorBinding mode, JXDBStatus& status);
    JXDBOracleData* buffer(size_t i) const;
    bool isLongColumn(const JXDBOracleData& data) const;
    // Whether a column's value goes to a placeholder: LONG and LONG RAW, and bound strings and
    // blobs too long for a literal.
    bool needsPlaceholder(const JXDBOracleData& data) const;
    // A copy of the cursor's status changed to Ok, or the cursor's failure.
    JXDBStatus startCall() const;
    // The start of a positioned change: `result` is the call's status; false (the refusal in it)
    // when the cursor failed, when `noRow` is given and no row was fetched, when `noValues` is
    // given and nothing is bound (each the text of the refusal), or when cda2 cannot be opened.
    bool startChange(JXDBStatus& result, const char* noRow, const char* noValues);
    // " WHERE ROWID = :1"
    void appendCurrentRow(JXCString& sql) const;
    // Opens cda2 once; false (the failure in `status`) when it cannot be opened.
    bool openSecondArea(JXDBStatus& status);
    // Traces, parses `sql` on cda2 (deferred) and binds the current row's ROWID to :1 when asked.
    bool prepare(const JXCString& sql, bool bindRowId, JXDBStatus& status);
    // Executes cda2; a positioned statement that met no row reports NotFound.
    void execute(bool positioned, const char* operation, JXDBStatus& status);
    // Appends `name` (a described column) as an SQL name.
    bool appendColumnName(JXCString& sql, const JXCString& name, JXDBStatus& status) const;
    void secondAreaError(JXDBStatus& status);
    void cursorError(JXDBStatus& status);

    cda_def* lda = nullptr;
    JXCString serverName;
    const JXDBPhraseBook* phraseBook;
    int opened = 0;
    int rowFetched = 0;
    JXOrdered buffers;
    unsigned position = 0;
    int boundCount = 0;
    cda_def cda{};
    CursorBinding binding = NotDefined;
    cda_def cda2{};
    int cda2State = 0;

    // cda was opened (and must be closed), also when the parse then failed; cda2 likewise.
    bool cdaOpen_ = false;
    bool cda2Open_ = false;
    // Construction failed, or a fetch did: every operation answers with the cursor's status.
    bool broken_ = false;
    // The rows have ended: later fetches answer EndOfFetch without a call.
    bool atEnd_ = false;
    // The ROWID of the row last delivered; positioned statements bind it by address.
    ub1 rowId_[16] = {};
    // The table of the DELETE prepared on cda2 (cda2State 1).
    JXCString deleteTable_;
    std::vector<unsigned char> piece_;
};

#endif
