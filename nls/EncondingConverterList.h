#ifndef NLS_ENCONDINGCONVERTERLIST_H
#define NLS_ENCONDINGCONVERTERLIST_H

#include <memory>
#include <vector>

class TEncodingRegistry;

/*
 * EncondingConverterList (so spelled): the registered pairs that match two names or patterns
 * (a name starting with '*' matches every name). For two plain names without a direct entry
 * it holds the two-stage pair when both halves exist. The names point into the registry,
 * which the list keeps alive.
 */
class EncondingConverterList {
public:
    EncondingConverterList(const char* fromName, const char* toName);
    ~EncondingConverterList();
    EncondingConverterList(const EncondingConverterList&) = delete;
    EncondingConverterList& operator=(const EncondingConverterList&) = delete;

    /* 1, or -1002 when the arrays could not be allocated (the list is then empty), -1009
     * after an index out of range. */
    int status() const { return fStatus; }
    /* The number of listed pairs (status 1). */
    int count();
    /* Copies the names of pair i into 64-byte buffers (status 1); out of range: two empty
     * strings, status -1009. */
    void index(int i, char* fromName, char* toName);

private:
    int fStatus;
    const char* fFromName;
    const char* fToName;
    int fCount;
    std::vector<const char*> fFromNames;
    std::vector<const char*> fToNames;
    std::shared_ptr<TEncodingRegistry> fRegistry;
};

#endif
