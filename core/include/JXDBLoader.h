#ifndef JXDBLOADER_H
#define JXDBLOADER_H

#include "JXCString.h"
#include "JXDBDatabase.h"

class JXDBDatabaseImp;

// The two forms of an access library's exported entry point `newDatabaseImp` (plain, undecorated
// name): four names (server, user, password, database); or the same four, a fifth argument the
// library never reads, and a connect string.
extern "C" {
typedef JXDBDatabaseImp* JXDBNewDatabaseImpNames(const JXCString& serverName, const JXCString& userName,
                                                  const JXCString& passWord, const JXCString& dbName);
typedef JXDBDatabaseImp* JXDBNewDatabaseImpConnect(const JXCString& serverName, const JXCString& userName,
                                                    const JXCString& passWord, const JXCString& dbName,
                                                    void* unused, const JXCString& connectString);
}

// Opens an access library by file path and builds a database from its newDatabaseImp.
// A library, once opened, stays loaded for the life of the process: the objects it makes (and
// their virtual tables) may outlive every handle the loader gave out.
class JXDBLoader {
public:
    // Which form of newDatabaseImp the library exports.
    enum EntryForm { NamesEntry, NamesAndConnectStringEntry };

    // The database of the library at `libraryPath`, called with the four names (and, for
    // NamesAndConnectStringEntry, a null fifth argument and `connectString`). On failure an unbound
    // database whose status says why: NotFound naming the path when the file cannot be opened
    // (vendorMessage1 holds the loader's reason), Missing ("newDatabaseImp", path) when it has no
    // such symbol, NoMem when the entry could not allocate the database object (it returns null,
    // or lets std::bad_alloc out). A database object whose own status is not valid is returned
    // bound, as the library made it.
    static JXDBDatabase openDatabase(const JXCString& libraryPath, EntryForm form, const JXCString& serverName,
                                     const JXCString& userName, const JXCString& passWord,
                                     const JXCString& dbName, const JXCString& connectString = JXCString());
};

#endif
