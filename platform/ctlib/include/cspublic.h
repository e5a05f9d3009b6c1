/*
 * cspublic.h - CS-Library of the stand-in Open Client: the basic types, structures and constants
 * shared with Client-Library (ctpublic.h), and the CS-Library calls.
 *
 * The stand-in talks to an embedded server made of SQLite files (see ctpublic.h). Every call
 * returns CS_SUCCEED (1) or CS_FAIL (0) unless its comment says otherwise. A failure is also
 * reported as a message: CS-Library calls hand a CS_CLIENTMSG to the context's CS_MESSAGE_CB
 * callback, on the calling thread, while the stand-in holds none of its locks.
 */
#ifndef CSPUBLIC_H
#define CSPUBLIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Scalar types. */
typedef int32_t CS_INT;
typedef uint32_t CS_UINT;
typedef int16_t CS_SMALLINT;
typedef uint16_t CS_USHORT;
typedef uint8_t CS_TINYINT;
typedef uint8_t CS_BYTE;
typedef uint8_t CS_BIT;
typedef uint8_t CS_BINARY;
typedef uint8_t CS_IMAGE;
typedef uint8_t CS_TEXT;
typedef char CS_CHAR;
typedef float CS_REAL;
typedef double CS_FLOAT;
typedef int32_t CS_BOOL;
typedef int32_t CS_RETCODE;
typedef int32_t CS_MSGNUM;
typedef void CS_VOID;

/* Opaque handles. A handle stays a valid argument after it was dropped: calls on it fail with
 * CS_FAIL and are counted as misuse (ctlib_test.h), they never touch freed memory. */
typedef struct _cs_context CS_CONTEXT;
typedef struct _cs_connection CS_CONNECTION;
typedef struct _cs_command CS_COMMAND;
typedef struct _cs_locale CS_LOCALE;

/* Return codes. */
#define CS_SUCCEED ((CS_RETCODE)1)
#define CS_FAIL ((CS_RETCODE)0)
#define CS_CANCELED ((CS_RETCODE)-202)
#define CS_ROW_FAIL ((CS_RETCODE)-203)
#define CS_END_DATA ((CS_RETCODE)-204)
#define CS_END_RESULTS ((CS_RETCODE)-205)
#define CS_END_ITEM ((CS_RETCODE)-206)

/* Booleans. */
#define CS_TRUE ((CS_BOOL)1)
#define CS_FALSE ((CS_BOOL)0)

/* Versions. */
#define CS_VERSION_100 ((CS_INT)112)

/* Actions of the property calls (cs_config, ct_config, ct_con_props, ct_cmd_props, ct_callback). */
#define CS_GET ((CS_INT)33)
#define CS_SET ((CS_INT)34)
#define CS_CLEAR ((CS_INT)35)

/* Length and value markers. */
#define CS_UNUSED ((CS_INT)-99999)
#define CS_NULLTERM ((CS_INT)-9)
#define CS_SRC_VALUE ((CS_INT)-2562)

/* Sizes of the fixed character arrays in the structures below. */
#define CS_MAX_NAME 132
#define CS_MAX_MSG 1024
#define CS_SQLSTATE_SIZE 8
#define CS_MAX_NUMLEN 33
#define CS_MAX_PREC 77
#define CS_MIN_PREC 1
#define CS_DEF_PREC 18
#define CS_DEF_SCALE 0

/* Properties. CS_USERDATA is kept on contexts (cs_config), connections (ct_con_props) and
 * commands (ct_cmd_props): CS_SET copies buflen bytes, CS_GET copies at most buflen of them back
 * and sets *outlen to the stored length (0, buffer untouched, when nothing is stored), CS_CLEAR
 * removes them. */
#define CS_USERNAME ((CS_INT)9100)
#define CS_PASSWORD ((CS_INT)9101)
#define CS_TDS_VERSION ((CS_INT)9105)
#define CS_USERDATA ((CS_INT)9108)
#define CS_MAX_CONNECT ((CS_INT)9118)
#define CS_MESSAGE_CB ((CS_INT)9119)
#define CS_CON_STATUS ((CS_INT)9143)

/* Datatypes. */
#define CS_ILLEGAL_TYPE ((CS_INT)-1)
#define CS_CHAR_TYPE ((CS_INT)0)
#define CS_BINARY_TYPE ((CS_INT)1)
#define CS_LONGCHAR_TYPE ((CS_INT)2)
#define CS_LONGBINARY_TYPE ((CS_INT)3)
#define CS_TEXT_TYPE ((CS_INT)4)
#define CS_IMAGE_TYPE ((CS_INT)5)
#define CS_TINYINT_TYPE ((CS_INT)6)
#define CS_SMALLINT_TYPE ((CS_INT)7)
#define CS_INT_TYPE ((CS_INT)8)
#define CS_REAL_TYPE ((CS_INT)9)
#define CS_FLOAT_TYPE ((CS_INT)10)
#define CS_BIT_TYPE ((CS_INT)11)
#define CS_DATETIME_TYPE ((CS_INT)12)
#define CS_DATETIME4_TYPE ((CS_INT)13)
#define CS_MONEY_TYPE ((CS_INT)14)
#define CS_MONEY4_TYPE ((CS_INT)15)
#define CS_NUMERIC_TYPE ((CS_INT)16)
#define CS_DECIMAL_TYPE ((CS_INT)17)
#define CS_VARCHAR_TYPE ((CS_INT)18)
#define CS_VARBINARY_TYPE ((CS_INT)19)

/* CS_DATAFMT format flags. CS_FMT_NULLTERM: a character destination gets a terminating NUL,
 * counted in the copied length. CS_FMT_PADBLANK / CS_FMT_PADNULL fill the rest of the buffer. */
#define CS_FMT_UNUSED ((CS_INT)0x0)
#define CS_FMT_NULLTERM ((CS_INT)0x1)
#define CS_FMT_PADNULL ((CS_INT)0x2)
#define CS_FMT_PADBLANK ((CS_INT)0x4)

/* CS_DATAFMT status bits (ct_describe). */
#define CS_CANBENULL ((CS_INT)32)

/* Client-message severities (CS_CLIENTMSG.severity): 0 informs, anything else is a failure. */
#define CS_SV_INFORM ((CS_INT)0)
#define CS_SV_API_FAIL ((CS_INT)1)
#define CS_SV_RETRY_FAIL ((CS_INT)2)
#define CS_SV_RESOURCE_FAIL ((CS_INT)3)
#define CS_SV_CONFIG_FAIL ((CS_INT)4)
#define CS_SV_COMM_FAIL ((CS_INT)5)
#define CS_SV_INTERNAL_FAIL ((CS_INT)6)
#define CS_SV_FATAL ((CS_INT)7)

/* Description of a value: what ct_describe fills and what ct_bind, cs_convert read. */
typedef struct _cs_datafmt {
  CS_CHAR name[CS_MAX_NAME]; /* column name, NUL-terminated; empty for an unnamed expression */
  CS_INT namelen;            /* bytes of name without the NUL */
  CS_INT datatype;           /* one of the CS_..._TYPE codes */
  CS_INT format;             /* CS_FMT_... flags */
  CS_INT maxlength;          /* bytes of one element */
  CS_INT scale;              /* numeric and decimal scale, or CS_SRC_VALUE */
  CS_INT precision;          /* numeric and decimal precision, or CS_SRC_VALUE */
  CS_INT status;             /* CS_CANBENULL and other bits */
  CS_INT count;              /* rows of an array bind (0 or 1: one row) */
  CS_INT usertype;           /* server user type; 0 here */
  CS_LOCALE *locale;         /* ignored; pass NULL */
} CS_DATAFMT;

/* CS_DATETIME: days since 1900-01-01 (negative back to 1753-01-01) and three-hundredths of a
 * second since midnight. CS_DATETIME4: days since 1900-01-01 and minutes since midnight. */
typedef struct _cs_datetime {
  CS_INT dtdays;
  CS_INT dttime;
} CS_DATETIME;

typedef struct _cs_datetime4 {
  CS_USHORT days;
  CS_USHORT minutes;
} CS_DATETIME4;

/* CS_MONEY: a signed 64-bit count of ten-thousandths, split in two halves. CS_MONEY4: a signed
 * 32-bit count of ten-thousandths. */
typedef struct _cs_money {
  CS_INT mnyhigh;
  CS_UINT mnylow;
} CS_MONEY;

typedef struct _cs_money4 {
  CS_INT mny4;
} CS_MONEY4;

/* CS_NUMERIC and CS_DECIMAL: precision, scale and 33 bytes: array[0] is the sign (0 positive,
 * 1 negative), array[1..32] the unscaled magnitude, big-endian base 256. */
typedef struct _cs_numeric {
  CS_BYTE precision;
  CS_BYTE scale;
  CS_BYTE array[CS_MAX_NUMLEN];
} CS_NUMERIC;
typedef CS_NUMERIC CS_DECIMAL;

/* A cracked date (cs_dt_crack). Months count from 0, days of the month from 1, days of the year
 * from 1, days of the week from 0 (Sunday). */
typedef struct _cs_daterec {
  CS_INT dateyear;
  CS_INT datemonth;
  CS_INT datedmonth;
  CS_INT datedyear;
  CS_INT datedweek;
  CS_INT datehour;
  CS_INT dateminute;
  CS_INT datesecond;
  CS_INT datemsecond;
  CS_INT datetzone;
} CS_DATEREC;

/* A message of Client-Library or CS-Library. Strings are NUL-terminated within their arrays;
 * the length fields give their bytes without the NUL. */
typedef struct _cs_clientmsg {
  CS_INT severity;  /* CS_SV_... */
  CS_MSGNUM msgnumber;
  CS_CHAR msgstring[CS_MAX_MSG];
  CS_INT msgstringlen;
  CS_INT osnumber;
  CS_CHAR osstring[CS_MAX_MSG];
  CS_INT osstringlen;
  CS_INT status;
  CS_BYTE sqlstate[CS_SQLSTATE_SIZE];
  CS_INT sqlstatelen;
} CS_CLIENTMSG;

/* A message of the server. */
typedef struct _cs_servermsg {
  CS_MSGNUM msgnumber;
  CS_INT state;
  CS_INT severity;
  CS_CHAR text[CS_MAX_MSG];
  CS_INT textlen;
  CS_CHAR svrname[CS_MAX_NAME];
  CS_INT svrnlen;
  CS_CHAR proc[CS_MAX_NAME];
  CS_INT proclen;
  CS_INT line;
  CS_INT status;
  CS_BYTE sqlstate[CS_SQLSTATE_SIZE];
  CS_INT sqlstatelen;
} CS_SERVERMSG;

/* Callback types. Each returns CS_SUCCEED; a client-message callback that returns CS_FAIL marks
 * its connection dead. */
typedef CS_RETCODE (*CS_CSLIBMSG_FUNC)(CS_CONTEXT *, CS_CLIENTMSG *);
typedef CS_RETCODE (*CS_CLIENTMSG_FUNC)(CS_CONTEXT *, CS_CONNECTION *, CS_CLIENTMSG *);
typedef CS_RETCODE (*CS_SERVERMSG_FUNC)(CS_CONTEXT *, CS_CONNECTION *, CS_SERVERMSG *);

/* cs_ctx_alloc: allocates a context for version (only CS_VERSION_100) into *context.
 * CS_FAIL (and *context NULL) for another version, a NULL argument or an injected failure. */
CS_RETCODE cs_ctx_alloc(CS_INT version, CS_CONTEXT **context);

/* cs_ctx_drop: frees a context together with every connection and command still allocated on
 * it (open connections are closed first; their open transactions roll back). CS_FAIL on a NULL,
 * dropped or foreign handle. */
CS_RETCODE cs_ctx_drop(CS_CONTEXT *context);

/* cs_config: CS_USERDATA (see above) and CS_MESSAGE_CB: CS_SET installs buffer as the
 * CS-Library message callback (NULL uninstalls), CS_GET writes the installed one (or NULL) to
 * *(CS_CSLIBMSG_FUNC *)buffer, CS_CLEAR uninstalls. Other properties: CS_FAIL and a message. */
CS_RETCODE cs_config(CS_CONTEXT *context, CS_INT action, CS_INT property, CS_VOID *buffer,
                     CS_INT buflen, CS_INT *outlen);

/* cs_convert: converts the value srcdata described by srcfmt (datatype, maxlength; a
 * CS_DECIMAL/CS_NUMERIC source carries its own precision and scale) into destdata described by
 * destfmt (datatype, format, maxlength, precision and scale, where CS_SRC_VALUE takes the
 * source's). On success *resultlen (when given) receives the bytes written, for CS_FMT_NULLTERM
 * character results counting the NUL. On failure (no such conversion, a source that does not
 * parse, overflow, a destination too small) it returns CS_FAIL, leaves *resultlen untouched and
 * sends a CS-Library message to the context's CS_MESSAGE_CB.
 * Character forms written: integers and decimals in plain digits ("-12.3400", exactly `scale`
 * fraction digits), floats in the shortest form that reads back exactly, money with 4 places,
 * date-times as "YYYY/MM/DD HH:MM:SS:mmm" (read back by the server), binary as lower-case hex.
 * Character forms read for date-times: that form, "YYYY/MM/DD", "YYYY-MM-DD[ HH:MM[:SS[.mmm]]]",
 * "MM/DD/YYYY[ HH:MM:SS[:mmm]]" and "YYYYMMDD". */
CS_RETCODE cs_convert(CS_CONTEXT *context, CS_DATAFMT *srcfmt, CS_VOID *srcdata,
                      CS_DATAFMT *destfmt, CS_VOID *destdata, CS_INT *resultlen);

/* cs_dt_crack: splits a CS_DATETIME (datetype CS_DATETIME_TYPE) or CS_DATETIME4
 * (CS_DATETIME4_TYPE) into *daterec; milliseconds are the three-hundredths rounded. CS_FAIL and a
 * CS-Library message for another type, a NULL argument or a value out of range. */
CS_RETCODE cs_dt_crack(CS_CONTEXT *context, CS_INT datetype, CS_VOID *dateval, CS_DATEREC *daterec);

#ifdef __cplusplus
}
#endif

#endif
