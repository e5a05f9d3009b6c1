/*
 * ociapr.h - the release-7 calls of the stand-in client library.
 *
 * Every call works on a caller-owned 64-byte data area (ocidfn.h) and returns 0 on success.
 * On failure it returns the error number, which it also leaves in the area's rc (and the
 * embedded server's own code, where there is one, in ose); oerhms gives the message text.
 * A call on a data area that was never opened (zero-filled, closed, or garbage) fails with
 * 1001 (cursor calls) or 1012 (logon calls) and touches nothing else.
 *
 * The server: a logon reaches an embedded server, a directory of SQLite files with one schema
 * file per user. The directory of servers comes from the environment variable
 * OCI7_SERVER_ROOT (default: $HOME/.oci7, or ./.oci7 without HOME); a logon text
 * "user@alias" reaches the server in the subdirectory "alias", a bare "user" the one in the
 * subdirectory "default". Servers and users are made with the test interface (oci7_test.h).
 *
 * SQL: statements are Oracle SQL, translated to SQLite; placeholders are ":n" (":0", ":1", ...)
 * and ":name".
 * Strings are bound and fetched as bytes; numbers follow the external types. As on the server
 * itself, an empty string is NULL, CHAR values come blank-padded, and stored values must fit their
 * declared type (1401 too large, 1722 no number, 1861 no date); division is exact. The server's
 * forms:
 *   outer joins "a = b (+)" and "a (+) = b" in the WHERE clause's top AND chain; MINUS; DELETE
 *   without FROM; TRUNCATE TABLE; SYSDATE and USER; TO_DATE, TO_CHAR, TO_NUMBER, HEXTORAW,
 *   RAWTOHEX, NVL, MOD, DECODE beside SQLite's own functions (INSTR, SUBSTR, LTRIM, RTRIM, LENGTH,
 *   UPPER, LOWER, ...); the catalog views DUAL, ALL_OBJECTS, ALL_TAB_COLUMNS, ALL_VIEWS,
 *   ALL_SYNONYMS, ALL_SOURCE and V$PARAMETER (their columns and values: src/catalog_views.h);
 *   OWNER.TABLE names for other users; CREATE TABLE / VIEW / [UNIQUE] INDEX, DROP TABLE / VIEW /
 *   INDEX, ALTER TABLE ADD (col type, ...) and ALTER TABLE DROP (col, ...) / DROP COLUMN col
 *   (with the indexes holding the column), with the server's type names (VARCHAR2(n) up to 2000,
 *   CHAR(n) and RAW(n) up to 255, NUMBER[(p[,s])], INTEGER, FLOAT[(b)], DATE, LONG, LONG RAW,
 *   ...); CREATE [OR REPLACE] [PUBLIC] SYNONYM name FOR [owner.]object and DROP [PUBLIC] SYNONYM
 *   name (a statement naming a synonym - the user's own, then a public one - reads and writes
 *   the table it stands for, through synonyms of synonyms; 1775 for a loop; a view cannot be
 *   made over a synonym); GRANT priv [(col, ...)], ... | ALL [PRIVILEGES] ON [owner.]object TO
 *   user | PUBLIC, ... [WITH GRANT OPTION] and REVOKE ... FROM ... of object privileges, checked
 *   and recorded (oci7_test.h: grants), not enforced; COMMIT, ROLLBACK [TO], SAVEPOINT, LOCK
 *   TABLE [... NOWAIT].
 *
 * Rows: every row of a table the server made has a ROWID (ocidfn.h) that names the table and the
 * row; no other row ever gets it, also after the row is gone. A fetch from a query of one table
 * (no join, UNION, DISTINCT, GROUP BY or aggregate) leaves the ROWID of the last row delivered in
 * the cursor's rid; other queries leave zeros. The pseudo-column ROWID gives it in select lists
 * (type 11, 18 characters of text; defined with external type 11, the 16 bytes of rid) and in
 * "ROWID = :n" conditions, where the value is bound as external type 11 (16 bytes) or as its
 * text: a ROWID of another table, or bytes that are no ROWID, fail the statement with 1410; the
 * ROWID of a row that is gone matches no row (rpc 0).
 *
 * Locks: a statement that needs a lock another session holds waits for it, for seconds (the test
 * interface sets how long), and then fails with 54; with NOWAIT it fails with 54 at once.
 * SELECT ... FOR UPDATE [OF col, ...] [NOWAIT] takes, at oexec, the write lock of the files
 * holding its tables (the whole schema: the embedded engine locks files, not rows) until the
 * session's transaction ends; the query then ends too, and fetching on gives 1002. Plain
 * queries take no lock. DDL ends the session's open queries where the engine cannot change a
 * table while they read (their next fetch gives 1002).
 *
 * PL/SQL: anonymous blocks "BEGIN statement; ... END;" run at oexec (ft 34, rpc 1). A statement
 * is plain SQL (INSERT, UPDATE, DELETE, ...; the block's variables bound to its placeholders) or
 * a call "[:ret :=] [owner.]name[(actual, ... | formal => actual, ...)]" of a procedure or a
 * function. Actuals are placeholders bound with obndra (OUT and IN OUT ones must be: their
 * variables receive the results, with their lengths and indicators) or SQL expressions; IN
 * parameters left out take their defaults. A cursor variable is bound as external type 102 to a
 * zero-filled 64-byte area, which the call opens for the query the body opens it for: describe,
 * define and fetch it as any cursor, then close it; a second execution opens it again.
 * CREATE [OR REPLACE] PROCEDURE | FUNCTION [owner.]name [(param [IN | OUT | IN OUT] type
 * [DEFAULT expression], ...)] [RETURN type] {IS | AS} body is stored with its text (ALL_SOURCE,
 * from PROCEDURE or FUNCTION on), its parameters (odessp) and its status (ALL_OBJECTS).
 * Parameter types: VARCHAR2, CHAR, NUMBER[(p[,s])], INTEGER, FLOAT, REAL, DOUBLE PRECISION, DATE,
 * LONG, LONG RAW, RAW, ROWID, MLSLABEL, SYS_REFCURSOR (a cursor variable). A body "BEGIN
 * statement; ... END [name];" runs when each statement is one of
 *   NULL
 *   OPEN cursor-parameter FOR select      (its columns are the fields odessp gives the cursor)
 *   parameter := expression               (any SQL expression of the server)
 *   SELECT items INTO parameter, ... FROM ...   (1403 for no row, 1422 for more than one)
 *   INSERT, UPDATE, DELETE, COMMIT or ROLLBACK
 *   RETURN expression                     (a function's result; RETURN alone ends a procedure)
 *   RAISE_APPLICATION_ERROR(-20nnn, message)    (fails the call with 20nnn and that message)
 * and compiles when made; a parameter is named by its plain name in the statements (where a
 * column has the same name, the name is the parameter's). Any other body (declarations, IF,
 * loops, exception handlers, nested blocks, statements that do not compile) is stored INVALID:
 * odessp answers 20003 and a call fails with 6550 ("PLS-00905: object SCOTT.P is invalid" in
 * its message); an unknown name fails with 6550 (PLS-00201), wrong arguments with 6550
 * (PLS-00306). A result longer than its OUT variable fails the call with 6502, nothing cut.
 * DROP PROCEDURE | FUNCTION [owner.]name: 4043 when there is none of that kind. Native
 * procedures of the test interface (oci7_test.h) do what the subset cannot express.
 *
 * Threads: calls on different logons may run at once; one logon with its cursors is used by one
 * thread at a time. opinit is process-wide.
 */
#ifndef OCI7_OCIAPR_H
#define OCI7_OCIAPR_H

#include "ocidfn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Initialises the library for the process (mode 1: threaded use). Always 0; counted. */
sword opinit(sword mode);

/*
 * Logs on: uid is "user", "user@alias", "user/password" or "user/password@alias" (uidl -1:
 * NUL-terminated); pswd (pswdl -1: NUL-terminated) is the password unless the uid carries one;
 * conn, when not null and not empty, is the alias. hda is the caller's 256-byte host data area.
 * Autocommit starts off. Returns 0; 1017 wrong user or password (also a password holding a NUL
 * byte within the length given), 1005 no password,
 * 12154 unknown alias; for a file of the server that cannot be used, 1116 (cannot be opened),
 * 1578 (damaged), 1115 or 1114 (reading or writing it fails), whose message names the file.
 */
sword olog(Lda_Def *lda, ub1 *hda, const text *uid, sword uidl, const text *pswd, sword pswdl,
           const text *conn, sword connl, ub4 mode);

/* Logs off: commits pending work, closes the session's cursors. 0; 1012 not logged on. */
sword ologof(Lda_Def *lda);

/* Opens a cursor data area on a logon (other arguments unused). 0; 1012 lda not logged on. */
sword oopen(Cda_Def *cursor, Lda_Def *lda, const text *dbn, sword dbnl, sword arsize,
            const text *uid, sword uidl);

/* Closes a cursor and frees its state. 0; 1001 never opened. */
sword oclose(Cda_Def *cursor);

/*
 * Parses a statement (sqllen -1: NUL-terminated), replacing whatever the cursor held: binds and
 * defines are dropped, rpc is 0 and ft is set. defflg 0: the statement is checked now and DDL is
 * executed now (with an implicit commit before and after); defflg 1: nothing is checked before
 * oexec or odescr. lngflg is accepted and ignored. 0; the server's error number otherwise
 * (900, 904, 942, 955, 911 for a trailing ';', ...).
 */
sword oparse(Cda_Def *cursor, const text *sqlstm, sb4 sqllen, sword defflg, ub4 lngflg);

/*
 * Executes the parsed statement with the current contents of every bound variable. DML: rpc =
 * rows affected; autocommit on commits. Query: opens the result set (rpc 0). 0; 1003 nothing
 * parsed, 1008 a placeholder not bound, 1 unique, 1400 NULL into NOT NULL, 1401 value too large,
 * 54 lock not had in time (at once for NOWAIT), ...
 */
sword oexec(Cda_Def *cursor);

/*
 * Executes a query and fetches up to nrows rows into the defined buffers (element i of a define
 * at buf + i * bufl, indp[i], rlen[i]). rpc = rows fetched. 0 when nrows rows came; 1403 when
 * fewer came (rpc says how many); another error number on failure. cancel nonzero ends the
 * result set after the fetch; exact nonzero gives 1422 when more than nrows rows exist.
 */
sword oexfet(Cda_Def *cursor, ub4 nrows, sword cancel, sword exact);

/* Fetches one row of an executed query. As ofen(cursor, 1). */
sword ofetch(Cda_Def *cursor);

/*
 * Fetches up to nrows further rows into the defined buffers, from element 0. rpc grows by the
 * rows fetched. 0 when nrows came; 1403 when fewer; 1002 when the query was not executed, was
 * cancelled or had already ended; 1003 nothing parsed.
 */
sword ofen(Cda_Def *cursor, sword nrows);

/*
 * Copies bytes [offset, offset + bufl) of the LONG or LONG RAW value of select-list item pos of
 * the row last fetched into buf; *retl = bytes copied (0 at or past the end). dtype 8 or 24.
 * 0; 1007 pos out of range, 1002 no row fetched.
 */
sword oflng(Cda_Def *cursor, sword pos, ub1 *buf, sb4 bufl, sword dtype, ub4 *retl, sb4 offset);

/* Ends an active fetch; keeps the parsed statement, binds and defines. 0; 1001 never opened. */
sword ocan(Cda_Def *cursor);

/*
 * Binds placeholder ":n" (any ":digits" placeholder with the value n) by reference: the
 * variable is read at each oexec. progvl is the variable's length in bytes (LONG 8 and LONG RAW
 * 24 values of any length up to the engine's limit of 1,000,000,000 bytes; ROWID 11: 16 bytes);
 * indp, when not null, -1 means NULL. 0; 1036 no such placeholder (at oexec for a deferred
 * parse), 1003.
 */
sword obndrn(Cda_Def *cursor, sword sqlvn, ub1 *progv, sword progvl, sword ftype, sword scale,
             sb2 *indp, const text *fmt, sword fmtl, sword fmtt);

/*
 * Binds placeholder sqlvar (":NAME", compared without regard to case; sqlvl -1: NUL-terminated)
 * by reference. Input length: *alen for types 1, 8 and 24 when alen is not null, else progvl.
 * arcode, maxsiz and cursiz are accepted (scalars only). Return codes as obndrn.
 */
sword obndra(Cda_Def *cursor, const text *sqlvar, sword sqlvl, ub1 *progv, sword progvl,
             sword ftype, sword scale, sb2 *indp, ub2 *alen, ub2 *arcode, ub4 maxsiz,
             ub4 *cursiz, const text *fmt, sword fmtl, sword fmtt);

/*
 * Defines the buffer of select-list item pos (from 1) by reference, for fetches into arrays:
 * element i at buf + i * bufl, indp[i], rlen[i], rcode[i] (each may be null). External types 1,
 * 3, 4, 5, 8, 11 (ROWID items: 16 bytes), 12, 24 (ocidfn.h). Fetch rules: indicator -1 for NULL (1405 when indp is null), 0
 * otherwise; a value longer than bufl is cut, its indicator holds the full length and the fetch
 * ends with 1406 - except for LONG and LONG RAW items, which are cut silently and read on with
 * oflng; an integer that does not fit gives 1455, text that is no number 1722.
 * 0; 1007 pos out of range, 1003 nothing parsed, 902 unsupported type.
 */
sword odefin(Cda_Def *cursor, sword pos, ub1 *buf, sword bufl, sword ftype, sword scale,
             sb2 *indp, const text *fmt, sword fmtl, sword fmtt, ub2 *rlen, ub2 *rcode);

/*
 * Describes select-list item pos (from 1) of the parsed query, before or after execution: internal
 * type, storage size (VARCHAR2 n, CHAR n, RAW n, NUMBER 22, DATE 7, LONG 0), the name (upper
 * case as the server keeps it) cut to *cbufl bytes with *cbufl set to its length, display size,
 * precision and scale (NUMBER(p,s): p, s; NUMBER: 0, 0; FLOAT(b): b, -127) and whether NULL is
 * allowed. Any pointer may be null. 0; 1007 past the last item or not a query.
 */
sword odescr(Cda_Def *cursor, sword pos, sb4 *dbsize, sb2 *dbtype, sb1 *cbuf, sb4 *cbufl,
             sb4 *dsize, sb2 *prec, sb2 *scale, sb2 *nullok);

/*
 * Describes a stored procedure or function (objnam "name" or "owner.name", onlen -1:
 * NUL-terminated; rsv1 and rsv2 unused) into arrays of *arrsiz entries each: overload (0),
 * position (from 1; 0 a function's return value), level (0 a parameter; 1 the record of the
 * rows a cursor variable returns, 2 that record's fields), name (argnm: 30 bytes an entry, not
 * terminated; arnlen its length), internal type (1, 2, 8, 11, 12, 23, 24, 96, 102 cursor
 * variable, 250 record, 106), default supplied (1 or 0), mode (0 IN, 1 OUT, 2 IN OUT), data
 * size (0 for VARCHAR2, CHAR and RAW parameters, which have none; 22 NUMBER, 7 DATE, 32760 LONG
 * and LONG RAW; a field's length), precision and scale (NUMBER: 0, 0; INTEGER: 38, 0; FLOAT:
 * 126, -127; NUMBER(p,s): p, s), radix (10 for numbers, else 0) and spare (0). *arrsiz comes back
 * as the number of entries filled (at most the number it went in with); a procedure without
 * parameters has none. The fields of a cursor variable's rows are those of the query its body
 * opens it for (a native procedure declares them). The outcome is the logon area's rc: 0; 6564
 * nothing of that name; 20003 an object that cannot be described (an invalid procedure, or a
 * table, view or synonym); 1012 not logged on.
 */
sword odessp(Lda_Def *lda, const text *objnam, sword onlen, ub1 *rsv1, sword rsv1ln, ub1 *rsv2, sword rsv2ln,
             ub2 *ovrld, ub2 *pos, ub2 *level, text (*argnm)[30], ub2 *arnlen, ub2 *dtype, ub1 *defsup, ub1 *mode,
             ub4 *dtsiz, sb2 *prec, sb2 *scale, ub1 *radix, ub4 *spare, ub4 *arrsiz);

/*
 * Writes the NUL-terminated message of error rcode ("ORA-00942: table or view does not exist")
 * into buf (at most bufsiz bytes with the NUL) and returns its length; 0 when the library has no
 * text for the code or bufsiz < 1. lda may be any area, also one whose logon failed. When the
 * last error on lda, or on a cursor of its logon, was rcode about a file (1114, 1115, 1116,
 * 1578), the message names that file ("ORA-01578: ORACLE data block corrupted in file
 * '/srv/default/SCOTT.db'"); a long name is shortened in its middle.
 */
sword oerhms(Lda_Def *lda, sb2 rcode, text *buf, sword bufsiz);

/* Commits the session's work. 0; 1012 not logged on. */
sword ocom(Lda_Def *lda);
/* Rolls the session's work back. 0; 1012 not logged on. */
sword orol(Lda_Def *lda);
/* Autocommit on: each later successful statement commits. 0; 1012 not logged on. */
sword ocon(Lda_Def *lda);
/* Autocommit off (the state after olog). 0; 1012 not logged on. */
sword ocof(Lda_Def *lda);

#ifdef __cplusplus
}
#endif

#endif /* OCI7_OCIAPR_H */
