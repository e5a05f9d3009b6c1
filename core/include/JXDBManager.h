#ifndef JXDBMANAGER_H
#define JXDBMANAGER_H

// Base of an access library's library object, which lives while the library is loaded.
class JXDBManager {
public:
    JXDBManager() = default;
    virtual ~JXDBManager();
};

#endif
