#ifndef NLS_NLSSTATICCONVERTERENTRY_H
#define NLS_NLSSTATICCONVERTERENTRY_H

#include "TEncodingConverter.h"

/*
 * One record of a built-in converter table: the pair, the factory's registry symbol and the
 * factory. Tables handed to NLS_RegisterStaticLibrary end with a record whose symbol is null.
 */
struct NLS_StaticConverterEntry {
    const char* fromName;
    const char* toName;
    const char* symbol;
    NLS_ConverterFactory function;
};

/*
 * What the linker hands back for a symbol: a factory of a converter or of a detector, stored
 * without its type. The registry casts it back to the factory type it asked for.
 */
typedef void (*NLS_EntryFunction)(void);

#endif
