/*
 * Splits a qualified name once, in the constructor, and assigns the pieces to fields by their
 * number; the getters only hand them back.
 */
#include "JXDBSybCtLibFullName.h"

#include "JXCTokenizer.h"

JXDBSybCtLibFullName::JXDBSybCtLibFullName(const JXCString& name)
{
    JXCTokenizer next(name);
    JXCString tokens[4];
    int n = 0;
    while (n < 4) {
        tokens[n] = next(".;");
        if (tokens[n].isEmpty())
            break;
        ++n;
    }
    // For "dbo.proc;2" the revision takes "2" and n drops from 3 to 2, leaving owner and object.
    if (name.first(';') != JXCString::npos && n >= 1)
        revision_ = tokens[--n];
    switch (n) {
    case 0:
        break;
    case 1:
        objectName_ = tokens[0];
        break;
    case 2:
        objectName_ = tokens[1];
        if (name.index("..") != JXCString::npos)
            dbName_ = tokens[0];
        else
            ownerName_ = tokens[0];
        break;
    default:
        dbName_ = tokens[0];
        ownerName_ = tokens[1];
        objectName_ = tokens[2];
        break;
    }
}
