// The per-connection record through which the Oracle classes reach a session.
#ifndef JXDB_ORACLE_SYSTEM_HANDLE_H
#define JXDB_ORACLE_SYSTEM_HANDLE_H

#include "JXCString.h"
#include "JXDBSystemHandle.h"
#include "ocidfn.h"

// Names, the session's OCI data areas and the fetch-buffer budget of one connection. The three
// areas belong to the owning JXDBOracleConnectionImp; the handle only points at them.
class JXDBOracleSystemHandle final : public JXDBSystemHandle {
public:
    // The budget a reader sizes its array fetch from, in bytes.
    static const unsigned long DefaultFetchSize = 102400;

    // Empty names, no areas, the default fetch size; the connection fills every field.
    JXDBOracleSystemHandle();
    ~JXDBOracleSystemHandle() override;

    JXCString serverName() const { return serverName_; }
    JXCString userName() const { return userName_; }
    JXCString dbName() const { return dbName_; }
    // The logon data area, the host data area and the connection cursor; null until set.
    cda_def* lda() const noexcept { return lda_; }
    unsigned char* hda() const noexcept { return hda_; }
    cda_def* cda() const noexcept { return cda_; }
    unsigned long fetchSize() const noexcept { return fetchSize_; }
    // Stores a new budget and returns the previous one.
    unsigned long fetchSize(unsigned long bytes) noexcept
    {
        unsigned long previous = fetchSize_;
        fetchSize_ = bytes;
        return previous;
    }

    // True while the connection cursor is open: statements may run.
    bool isOpen() const noexcept { return open_; }
    void setOpen(bool open) noexcept { open_ = open; }

    // Each statement parsed on the connection cursor advances this count, so that a reader can
    // tell that its query was replaced by another one.
    unsigned long parseGeneration() const noexcept { return parseGeneration_; }
    void statementParsed() noexcept { ++parseGeneration_; }
    // Each execution on the connection cursor advances this count (and returns it), so that a
    // reader can tell that its query was run again, by another reader, since it executed it.
    unsigned long executeGeneration() const noexcept { return executeGeneration_; }
    unsigned long statementExecuted() noexcept { return ++executeGeneration_; }

    void setNames(const JXCString& serverName, const JXCString& userName, const JXCString& dbName);
    void setAreas(cda_def* lda, unsigned char* hda, cda_def* cda) noexcept;

private:
    JXCString serverName_;
    JXCString userName_;
    JXCString dbName_;
    cda_def* lda_ = nullptr;
    unsigned char* hda_ = nullptr;
    cda_def* cda_ = nullptr;
    unsigned long fetchSize_ = DefaultFetchSize;
    unsigned long parseGeneration_ = 0;
    unsigned long executeGeneration_ = 0;
    bool open_ = false;
};

#endif
