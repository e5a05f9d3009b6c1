#ifndef NLS_NLSSTATUS_H
#define NLS_NLSSTATUS_H

/*
 * Status codes of the encoding-conversion library. Every operation that reports a status
 * returns one of these plain ints: 1 and 2 are success, the negative codes failures.
 */
enum {
    /* Success, and success with something left over. */
    NLS_STATUS_OK = 1,
    NLS_STATUS_PARTIAL = 2, /* stopped before the end of the input, or with the output full */

    /* Failures of the framework. */
    NLS_STATUS_NO_MEMORY = -1002,
    NLS_STATUS_BAD_SOURCE = -1007,             /* first half of a two-stage route not creatable */
    NLS_STATUS_BAD_TARGET = -1008,             /* second half of a two-stage route not creatable */
    NLS_STATUS_NULL_ARGUMENT = -1009,          /* null or zero argument, index out of range */
    NLS_STATUS_TABLE_MISSING = -1010,          /* a table set names a table its list lacks */
    NLS_STATUS_NO_CONVERTER_OBJECT = -1014,    /* conversion asked of an object without converter */
    NLS_STATUS_ENUMERATION_FAILED = -1015,
    NLS_STATUS_NOT_DETECTED = -1016,
    NLS_STATUS_LINKER_NOT_READY = -1100,

    /* Failures of loading and conversion. */
    NLS_STATUS_LOAD_FAILED = -1300,
    NLS_STATUS_NO_CONVERTER = -1301,
    NLS_STATUS_ILLEGAL_INPUT = -1302,          /* decoder met invalid input; it still converts all */
    NLS_STATUS_OUTPUT_FULL = -1303,
    NLS_STATUS_CHARACTER_SPLIT = -1304,        /* a character cut by the end of input or output */
    NLS_STATUS_SYMBOL_MISSING = -1306
};

#endif
