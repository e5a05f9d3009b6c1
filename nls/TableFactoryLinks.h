#ifndef NLS_TABLEFACTORYLINKS_H
#define NLS_TABLEFACTORYLINKS_H

/*
 * The factories of the table-driven converters, as the built-in tables name them. Without the
 * table folder in the build they are null, and their registry entries create nothing (the
 * linker reports the symbol as missing).
 */
#if defined(NLS_HAVE_TABLES)
#include "tables/TableFactories.h"
#define NLS_TABLE_FACTORY(factory) factory
#else
#define NLS_TABLE_FACTORY(factory) nullptr
#endif

#endif
