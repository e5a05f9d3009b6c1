/*
 * ocidfn.h - data areas, datatype codes and constants of the release-7 call interface.
 *
 * This is the stand-in client library's own header: it offers the names that programs written
 * for the release-7 calls use, over an embedded server on SQLite files (see ociapr.h).
 */
#ifndef OCI7_OCIDFN_H
#define OCI7_OCIDFN_H

#include <stddef.h>

/* Scalar types of the interface. */
typedef unsigned char ub1;
typedef signed char sb1;
typedef unsigned short ub2;
typedef signed short sb2;
typedef unsigned int ub4;
typedef signed int sb4;
typedef int sword;
typedef unsigned int uword;
typedef unsigned char text;
typedef void dvoid;

/*
 * The data area: 64 bytes owned by the caller, used both as logon data area (Lda) and as
 * cursor data area (Cda). The caller zero-fills it before the first call (or leaves it as
 * a never-opened area, which every call refuses with an error instead of crashing).
 *
 * Fields the caller reads:
 *   rc   return code of the last call on this area (0 success, else the error number)
 *   ft   SQL function code of the statement parsed on this cursor (OCI7_FT_*)
 *   rpc  rows processed: cumulative rows fetched since the last execute for a query,
 *        rows affected for DML
 *   rid  the ROWID of the row last fetched (zeros where no row identity exists): 16 bytes,
 *        the table's object number (4 bytes, most significant first), the row's number in the
 *        table (8 bytes, the same) and a check word over those 12 bytes (4 bytes), so that
 *        bytes that are no ROWID are told apart; external type 11 has the same layout
 *   ose  operating-system dependent error (the embedded server's own code, 0 if none)
 * Everything else belongs to the library.
 */
struct cda_def {
    ub2 rc;               /* offset  0 */
    ub2 ft;               /* offset  2 */
    ub4 rpc;              /* offset  4 */
    ub1 rid[16];          /* offset  8 */
    sword ose;            /* offset 24 */
    ub4 oci7_handle;      /* offset 28: library's private handle number, 0 = never opened */
    ub4 oci7_check;       /* offset 32: library's private check word */
    ub1 oci7_reserved[28]; /* offset 36: reserved for the library */
};
typedef struct cda_def Cda_Def;
typedef struct cda_def Lda_Def;

#ifdef __cplusplus
static_assert(sizeof(struct cda_def) == 64, "the data area is 64 bytes");
#endif

/* Size of the host data area the caller passes to olog (zero-filled by the caller). */
#define OCI7_HDA_SIZE 256

/* Internal datatypes, as the describe call reports them. */
#define VARCHAR2_TYPE 1
#define NUMBER_TYPE 2
#define LONG_TYPE 8
#define ROWID_TYPE 11
#define DATE_TYPE 12
#define RAW_TYPE 23
#define LONGRAW_TYPE 24
#define CHAR_TYPE 96
#define CURSOR_TYPE 102
#define MLSLABEL_TYPE 106

/* External datatypes of program variables in defines and binds. */
#define SQLT_CHR 1   /* text of the given length, no terminator */
#define SQLT_NUM 2   /* internal NUMBER (not offered by this library) */
#define SQLT_INT 3   /* signed binary integer of 1, 2, 4 or 8 bytes, machine order */
#define SQLT_FLT 4   /* binary float (4 bytes) or double (8 bytes) */
#define SQLT_STR 5   /* NUL-terminated text */
#define SQLT_LNG 8   /* LONG text of the given length */
#define SQLT_RID 11  /* row identity, 16 bytes (the layout of rid) */
#define SQLT_DAT 12  /* the 7-byte DATE */
#define SQLT_BIN 23  /* RAW bytes */
#define SQLT_LBI 24  /* LONG RAW bytes */
#define SQLT_CUR 102 /* cursor variable: a 64-byte cursor data area */

/*
 * The 7-byte DATE (external type 12):
 *   b0 century + 100, b1 year of century + 100, b2 month 1-12, b3 day 1-31,
 *   b4 hour + 1, b5 minute + 1, b6 second + 1.
 * Example: 15 January 1920 10:30:00 is 119,120,1,15,11,31,1.
 */
#define OCI7_DATE_SIZE 7

/* SQL function codes left in ft by oparse. */
#define OCI7_FT_CREATE_TABLE 1
#define OCI7_FT_INSERT 3
#define OCI7_FT_SELECT 4
#define OCI7_FT_UPDATE 5
#define OCI7_FT_DROP_VIEW 7
#define OCI7_FT_DROP_TABLE 8
#define OCI7_FT_DELETE 9
#define OCI7_FT_CREATE_VIEW 10
#define OCI7_FT_CREATE_INDEX 20
#define OCI7_FT_DROP_INDEX 21
#define OCI7_FT_CREATE_PROCEDURE 24
#define OCI7_FT_ALTER_TABLE 26
#define OCI7_FT_EXPLAIN 27
#define OCI7_FT_GRANT 28
#define OCI7_FT_REVOKE 29
#define OCI7_FT_CREATE_SYNONYM 30
#define OCI7_FT_DROP_SYNONYM 31
#define OCI7_FT_SET_TRANSACTION 33
#define OCI7_FT_PLSQL 34
#define OCI7_FT_LOCK_TABLE 35
#define OCI7_FT_ALTER_SESSION 52
#define OCI7_FT_COMMIT 54
#define OCI7_FT_ROLLBACK 55
#define OCI7_FT_SAVEPOINT 56
#define OCI7_FT_DROP_PROCEDURE 68
#define OCI7_FT_TRUNCATE 85

/* Return codes (the numbers the server uses; texts through oerhms). */
#define OCI7_OK 0
#define OCI7_UNIQUE_VIOLATED 1         /* unique constraint violated */
#define OCI7_RESOURCE_BUSY 54          /* lock not had in time, or at once with NOWAIT */
#define OCI7_INVALID_SQL 900           /* invalid SQL statement */
#define OCI7_MISSING_LEFT_PAREN 906
#define OCI7_MISSING_RIGHT_PAREN 907
#define OCI7_INVALID_DATATYPE 902
#define OCI7_INVALID_COLUMN 904        /* invalid column name */
#define OCI7_LENGTH_TOO_LONG 910       /* specified length too long for its datatype */
#define OCI7_INVALID_CHARACTER 911
#define OCI7_COLUMN_AMBIGUOUS 918
#define OCI7_NOT_PROPERLY_ENDED 933
#define OCI7_NO_SUCH_TABLE 942         /* table or view does not exist */
#define OCI7_NAME_IN_USE 955           /* name is already used by an existing object */
#define OCI7_DUPLICATE_COLUMN 957
#define OCI7_INVALID_PASSWORD 988      /* missing or invalid password */
#define OCI7_INVALID_CURSOR 1001       /* call on a never-opened or closed cursor */
#define OCI7_FETCH_OUT_OF_SEQUENCE 1002
#define OCI7_NO_STATEMENT_PARSED 1003
#define OCI7_NULL_PASSWORD 1005
#define OCI7_NOT_IN_SELECT_LIST 1007   /* describe/define past the last select-list item */
#define OCI7_NOT_ALL_BOUND 1008
#define OCI7_NOT_LOGGED_ON 1012
#define OCI7_INVALID_LOGON 1017        /* invalid username/password */
#define OCI7_INSUFFICIENT_PRIVILEGES 1031
#define OCI7_ILLEGAL_VARIABLE 1036     /* bind of an unknown placeholder */
#define OCI7_MISSING_OR_NULL 1400      /* cannot insert NULL */
#define OCI7_VALUE_TOO_LARGE 1401      /* inserted value too large for column */
#define OCI7_NO_DATA_FOUND 1403        /* end of fetch */
#define OCI7_INVALID_ROWID 1410        /* bytes that are no ROWID, or a ROWID of another table */
#define OCI7_FETCHED_NULL 1405         /* NULL fetched into a define without indicator */
#define OCI7_TRUNCATED 1406            /* fetched value truncated to the define buffer */
#define OCI7_INDEX_NOT_FOUND 1418
#define OCI7_NUMERIC_OVERFLOW 1426     /* number beyond the server's range */
#define OCI7_PRECISION_EXCEEDED 1438   /* value larger than the column's precision allows */
#define OCI7_EXACT_FETCH_TOO_MANY 1422
#define OCI7_INTEGER_OVERFLOW 1455     /* value does not fit the integer define */
#define OCI7_OUTER_JOIN_IN_OR 1719
#define OCI7_INVALID_NUMBER 1722
#define OCI7_DATE_FORMAT_MISMATCH 1861 /* literal does not match format string */
#define OCI7_CHECK_VIOLATED 2290
#define OCI7_NOT_CONNECTED 3114        /* session lost */
#define OCI7_IO_ERROR 1114             /* IO error writing a file */
#define OCI7_READ_ERROR 1115           /* IO error reading a file */
#define OCI7_OPEN_ERROR 1116           /* a file cannot be opened */
#define OCI7_BLOCK_CORRUPTED 1578      /* a file is damaged */
#define OCI7_INTERNAL_ERROR 600
#define OCI7_UNKNOWN_SERVICE 12154     /* server alias cannot be resolved */

#endif /* OCI7_OCIDFN_H */
