#ifndef NLS_NLSASSERT_H
#define NLS_NLSASSERT_H

/*
 * The soft assertion: one line "assert: line <n>, file <name><BEL>\n" on standard error for a
 * condition that should not happen. Nothing is aborted; the caller goes on with its failure
 * handling. The file name is written without its directories.
 */
#ifdef __cplusplus
extern "C" {
#endif

void NLS_SoftAssert(int line, const char* file);

#ifdef __cplusplus
}
#endif

#define NLS_SOFT_ASSERT() NLS_SoftAssert(__LINE__, __FILE__)

#endif
