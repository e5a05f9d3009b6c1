// An exported scope class kept for callers of the library's interface; it does nothing.
#ifndef JXDB_SYBCTLIB_TRANS_WRAPPER_H
#define JXDB_SYBCTLIB_TRANS_WRAPPER_H

class JXDBSybCtLibTransWrapper {
public:
    JXDBSybCtLibTransWrapper();
    ~JXDBSybCtLibTransWrapper();
};

#endif
