/*
 * ctpublic.h - Client-Library of the stand-in Open Client.
 *
 * The stand-in runs an embedded server on SQLite files. A server is a directory holding one
 * SQLite file per database (master.db, sybsystemprocs.db and user databases) below the server
 * root: the directory named by the environment variable CTLIB_SERVER_ROOT, else "$SYBASE/servers",
 * else "./ctlib-servers" (ctlib_test.h can set it and create servers, logins and databases).
 * ct_connect names the server (empty: $DSQUERY, else "SYBASE").
 *
 * Messages: a failing call, and every message of the server, is reported to the message
 * callbacks on the calling thread while the stand-in holds none of its locks. Client messages of
 * a call on a connection or command go to that connection's CS_CLIENTMSG_CB, of a context-level
 * call to the context's; server messages go to the connection's CS_SERVERMSG_CB. A connection
 * takes over the context's callbacks when it is allocated. With no callback installed a message
 * is dropped.
 *
 * Language commands: the text is a batch of statements separated by ';' or by a line holding only
 * "go". ct_send checks the whole batch first: a syntax error (server message 102) ends the batch
 * before any statement runs. The server then runs statements in order; an error ends its
 * statement (a server message, CS_CMD_FAIL) and the batch goes on. Per statement, ct_results
 * returns:
 *   rows:            CS_ROW_RESULT, rows through ct_fetch until CS_END_DATA, then CS_CMD_DONE
 *   no rows:         CS_CMD_SUCCEED, then CS_CMD_DONE
 *   failure:         CS_CMD_FAIL, then CS_CMD_DONE
 * and after the last statement CS_END_RESULTS (the command is idle again). Server messages are
 * delivered during the ct_results (or ct_fetch) call that reaches them. Statements without rows
 * run ahead as soon as the batch is sent; a statement after a row result runs once that result
 * has been read or cancelled. CS_ROW_COUNT is the count of the last CS_CMD_SUCCEED, CS_CMD_DONE
 * or CS_CMD_FAIL returned since ct_command (rows affected, rows returned, or -1).
 *
 * Stored procedures: CREATE PROCEDURE [owner.]name[;n] [(]@p type [= default] [OUTPUT|OUT], ...[)]
 * [WITH RECOMPILE] AS body takes the rest of its batch as the body (';' does not end it) and is
 * kept in the catalog (sysobjects 'P', syscolumns for the parameters, syscomments for the text).
 * A body runs this subset of Transact-SQL, each statement ending at ';' or where the next begins:
 *   SELECT ...                        a result set (the parameters and variables as values)
 *   INSERT, UPDATE, DELETE, other SQL no result; an error ends the statement and the body goes on
 *   SELECT @v = expr [, ...] [FROM ...]  assigns from each row (the last stays); SET @v = expr
 *   DECLARE @v type [, ...]           variables, NULL at first
 *   RETURN [expr]                     the status (0 without one) and the end of the body
 *   RAISERROR number ['text' | @v] [, args]  an error message, severity 16 (%1!, %2!: the args)
 *   PRINT 'text' | @v [, args]        an informational message, number 0, severity 10
 * Anything else (IF, WHILE, BEGIN ... END, EXEC, USE) is refused when the procedure is made (102).
 * Messages of a body name the procedure (CS_SERVERMSG.proc) and the line in its text. EXEC in a
 * batch and CS_RPC_CMD (ct_command) call procedures; the test interface adds procedures written in
 * C++ for what the subset cannot express (ctlib_test.h).
 *
 * Misuse is answered with CS_FAIL and a client message of severity CS_SV_API_FAIL, never a
 * crash: ct_results while rows are unfetched or on an idle command, ct_fetch/ct_describe/
 * ct_res_info(CS_NUMDATA)/ct_bind outside a row result, ct_command while results are pending,
 * ct_send with nothing initiated or while another command of the connection has results
 * pending. Calls on NULL, dropped or foreign handles return CS_FAIL (counted, ctlib_test.h).
 * On a dead connection every call that would talk to the server fails with a client message of
 * severity CS_SV_COMM_FAIL; property calls, ct_cancel, ct_close and the drops still work.
 */
#ifndef CTPUBLIC_H
#define CTPUBLIC_H

#include "cspublic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Callback kinds (ct_callback). */
#define CS_SERVERMSG_CB ((CS_INT)2)
#define CS_CLIENTMSG_CB ((CS_INT)3)

/* ct_exit and ct_close options. */
#define CS_FORCE_EXIT ((CS_INT)300)
#define CS_FORCE_CLOSE ((CS_INT)301)

/* TDS versions (CS_TDS_VERSION). */
#define CS_TDS_40 ((CS_INT)7360)
#define CS_TDS_42 ((CS_INT)7361)
#define CS_TDS_46 ((CS_INT)7362)
#define CS_TDS_495 ((CS_INT)7363)
#define CS_TDS_50 ((CS_INT)7364)

/* Connection status bits (CS_CON_STATUS): 0 when not connected. */
#define CS_CONSTAT_CONNECTED ((CS_INT)1)
#define CS_CONSTAT_DEAD ((CS_INT)2)

/* Command types (ct_command), and the option of CS_SEND_DATA_CMD. */
#define CS_LANG_CMD ((CS_INT)148)
#define CS_RPC_CMD ((CS_INT)149)
#define CS_SEND_DATA_CMD ((CS_INT)151)
#define CS_COLUMN_DATA ((CS_INT)193)
#define CS_RECOMPILE ((CS_INT)188)
#define CS_NO_RECOMPILE ((CS_INT)189)

/* The status of an RPC parameter (ct_param, CS_DATAFMT.status): an input value, or an output
 * parameter whose value comes back (CS_RETURN). */
#define CS_INPUTVALUE ((CS_INT)256)
#define CS_RETURN ((CS_INT)1024)

/* The I/O descriptor of a text or image value (ct_data_info): where it lies (name "table.column"
 * and the text pointer), its time stamp, and for a send the length of the new value. */
#define CS_IODATA ((CS_INT)1600)
#define CS_OBJ_NAME 400
#define CS_TS_SIZE 8
#define CS_TP_SIZE 16
typedef struct _cs_iodesc {
  CS_INT iotype;        /* CS_IODATA */
  CS_INT datatype;      /* CS_TEXT_TYPE or CS_IMAGE_TYPE */
  CS_LOCALE *locale;    /* NULL */
  CS_INT usertype;      /* the column's systypes.usertype */
  CS_INT total_txtlen;  /* CS_GET: the value's length; for a send: the new value's */
  CS_INT offset;        /* 0 */
  CS_BOOL log_on_update;
  CS_CHAR name[CS_OBJ_NAME];
  CS_INT namelen;
  CS_BYTE timestamp[CS_TS_SIZE];
  CS_INT timestamplen;  /* 0 with no text pointer */
  CS_BYTE textptr[CS_TP_SIZE];
  CS_INT textptrlen;    /* 0 for a NULL value (no pointer until the column is written) */
} CS_IODESC;

/* ct_cancel types. */
#define CS_CANCEL_CURRENT ((CS_INT)6000)
#define CS_CANCEL_ALL ((CS_INT)6001)

/* ct_res_info types. */
#define CS_ROW_COUNT ((CS_INT)800)
#define CS_NUMDATA ((CS_INT)803)

/* Result types (ct_results). */
#define CS_ROW_RESULT ((CS_INT)4040)
#define CS_CURSOR_RESULT ((CS_INT)4041)
#define CS_PARAM_RESULT ((CS_INT)4042)
#define CS_STATUS_RESULT ((CS_INT)4043)
#define CS_MSG_RESULT ((CS_INT)4044)
#define CS_COMPUTE_RESULT ((CS_INT)4045)
#define CS_CMD_DONE ((CS_INT)4046)
#define CS_CMD_SUCCEED ((CS_INT)4047)
#define CS_CMD_FAIL ((CS_INT)4048)
#define CS_DESCRIBE_RESULT ((CS_INT)4051)

/* Cursor requests (ct_cursor) and their options. */
#define CS_CURSOR_DECLARE ((CS_INT)700)
#define CS_CURSOR_OPEN ((CS_INT)701)
#define CS_CURSOR_ROWS ((CS_INT)703)
#define CS_CURSOR_UPDATE ((CS_INT)704)
#define CS_CURSOR_DELETE ((CS_INT)705)
#define CS_CURSOR_CLOSE ((CS_INT)706)
#define CS_DEALLOC ((CS_INT)711)
#define CS_FOR_UPDATE ((CS_INT)1)
#define CS_READ_ONLY ((CS_INT)2)

/* Capabilities (ct_capability). */
#define CS_CAP_REQUEST ((CS_INT)1)
#define CS_CAP_RESPONSE ((CS_INT)2)
#define CS_REQ_LANG ((CS_INT)1)
#define CS_REQ_RPC ((CS_INT)2)
#define CS_REQ_CURSOR ((CS_INT)6)

/* ct_init: makes Client-Library usable on the context (version CS_VERSION_100). */
CS_RETCODE ct_init(CS_CONTEXT *context, CS_INT version);

/* ct_exit: ends Client-Library on the context. CS_UNUSED fails with a client message while a
 * connection is open; CS_FORCE_EXIT closes every open connection first (their open transactions
 * roll back). The connections stay allocated until ct_con_drop or cs_ctx_drop. */
CS_RETCODE ct_exit(CS_CONTEXT *context, CS_INT option);

/* ct_config: CS_MAX_CONNECT, a CS_INT at buffer: CS_SET stores the limit of connections open at
 * once on this context (default 25; ct_connect beyond it fails with a client message), CS_GET
 * reads it. Other properties: CS_FAIL and a client message. */
CS_RETCODE ct_config(CS_CONTEXT *context, CS_INT action, CS_INT property, CS_VOID *buffer,
                     CS_INT buflen, CS_INT *outlen);

/* ct_callback: with a connection the connection's callback, else the context's. CS_SET installs
 * func (a CS_CLIENTMSG_FUNC or CS_SERVERMSG_FUNC; NULL uninstalls); CS_GET writes the installed
 * one, or NULL, to *(void **)func. */
CS_RETCODE ct_callback(CS_CONTEXT *context, CS_CONNECTION *connection, CS_INT action, CS_INT type,
                       CS_VOID *func);

/* ct_capability: CS_GET of a CS_CAP_REQUEST capability writes CS_TRUE or CS_FALSE (a CS_BOOL) at
 * value: CS_REQ_LANG, CS_REQ_RPC and CS_REQ_CURSOR are true (the test interface can change each). */
CS_RETCODE ct_capability(CS_CONNECTION *connection, CS_INT action, CS_INT type, CS_INT capability,
                         CS_VOID *value);

/* ct_con_alloc: a new, unconnected connection on an initialised context, with the context's
 * client and server callbacks. */
CS_RETCODE ct_con_alloc(CS_CONTEXT *context, CS_CONNECTION **connection);

/* ct_con_props: CS_USERNAME (set, get), CS_PASSWORD (set only; never readable or logged),
 * CS_USERDATA (set, get, clear), CS_TDS_VERSION (get: the server's, CS_TDS_50 by default),
 * CS_CON_STATUS (get: 0, CS_CONSTAT_CONNECTED, or exactly CS_CONSTAT_DEAD). Strings take buflen
 * or CS_NULLTERM; a user name or password of buflen bytes holding a NUL byte is refused (CS_FAIL
 * and a client message). CS_INT properties ignore buflen. */
CS_RETCODE ct_con_props(CS_CONNECTION *connection, CS_INT action, CS_INT property, CS_VOID *buffer,
                        CS_INT buflen, CS_INT *outlen);

/* ct_connect: logs in to the named server (length or CS_NULLTERM; a name holding a NUL byte is
 * refused) with the user name and password set. Success: server messages 5701 (the login's
 * default database) and 5703, severity 10. A wrong login or password: server message 4002
 * "Login failed." (severity 14) and CS_FAIL. A database file of the login (master, or its default
 * database) that is corrupt or unreadable: server message 926 (severity 14) naming it, and
 * CS_FAIL. An unknown server or a connection limit reached: a client message and CS_FAIL. */
CS_RETCODE ct_connect(CS_CONNECTION *connection, CS_CHAR *server_name, CS_INT snamelen);

/* ct_close: closes a connection. CS_UNUSED fails while results are pending; CS_FORCE_CLOSE
 * discards them. An open transaction rolls back. Closing a closed connection succeeds. */
CS_RETCODE ct_close(CS_CONNECTION *connection, CS_INT option);

/* ct_con_drop: frees a connection that is not open, with its commands. */
CS_RETCODE ct_con_drop(CS_CONNECTION *connection);

/* ct_cmd_alloc: a new command on a connection. */
CS_RETCODE ct_cmd_alloc(CS_CONNECTION *connection, CS_COMMAND **command);

/* ct_cmd_drop: frees a command; fails with a client message while it has results pending or a
 * cursor declared (close it with CS_DEALLOC first). */
CS_RETCODE ct_cmd_drop(CS_COMMAND *command);

/* ct_cmd_props: CS_USERDATA (set, get, clear; see cspublic.h). The data survives ct_cancel and
 * ct_command. */
CS_RETCODE ct_cmd_props(CS_COMMAND *command, CS_INT action, CS_INT property, CS_VOID *buffer,
                        CS_INT buflen, CS_INT *outlen);

/* ct_command: initiates, on an idle command, a CS_LANG_CMD with the text at buffer (buflen bytes
 * or CS_NULLTERM); a CS_RPC_CMD, the call of the procedure named at buffer ("[db.][owner.]p[;n]";
 * option CS_NO_RECOMPILE, CS_RECOMPILE or CS_UNUSED), whose parameters ct_param gives; or a
 * CS_SEND_DATA_CMD (buffer NULL, buflen CS_UNUSED, option CS_COLUMN_DATA): the new value of one
 * text or image column, described by ct_data_info(CS_SET) and given with ct_send_data. Other
 * types: CS_FAIL and a client message.
 * An RPC's results (server/procedure_call.h): for each SELECT of the procedure CS_ROW_RESULT, its
 * rows and CS_CMD_DONE, nothing for its other statements (no CS_CMD_SUCCEED), then
 * CS_PARAM_RESULT (one row: the output parameters given with CS_RETURN, by their "@" names, when
 * there are any) and CS_STATUS_RESULT (one row, one CS_INT: the return status) in the order the
 * test interface sets (parameters first by default), CS_CMD_DONE and CS_END_RESULTS. A
 * procedure that is not there (2812), a parameter it does not have (8145), one it needs and was
 * not given (201), or a value that does not convert give the message, CS_CMD_FAIL, CS_CMD_DONE
 * and CS_END_RESULTS; nothing runs. Messages of the body (RAISERROR, PRINT, errors) name the
 * procedure in CS_SERVERMSG.proc. */
CS_RETCODE ct_command(CS_COMMAND *command, CS_INT type, CS_CHAR *buffer, CS_INT buflen,
                      CS_INT option);

/* ct_send: sends the initiated command; the server checks the batch and starts running it.
 * A CS_SEND_DATA_CMD is refused (CS_FAIL, a client message, nothing written, the command idle
 * again) without a descriptor, with a descriptor without text pointer, or when the bytes given
 * with ct_send_data are not total_txtlen; the server writes the whole value into the row and
 * column the text pointer names and answers CS_CMD_SUCCEED, CS_CMD_DONE (CS_ROW_COUNT 1) and
 * CS_END_RESULTS. Server messages end it with CS_CMD_FAIL and write nothing: 7123 the pointer's
 * row or column is gone (or the name does not match it), 7124 the value changed since its
 * descriptor was read (another time stamp), and the lock error 12205 when another connection
 * holds the row for longer than the lock wait. */
CS_RETCODE ct_send(CS_COMMAND *command);

/* ct_results: the next result type into *result_type; CS_SUCCEED, CS_END_RESULTS after the last
 * statement, CS_FAIL on misuse (see above). */
CS_RETCODE ct_results(CS_COMMAND *command, CS_INT *result_type);

/* ct_res_info: CS_ROW_COUNT (always CS_SUCCEED; see above) and CS_NUMDATA (columns of the current
 * row result; 0 at a CS_CMD_* result; CS_FAIL on an idle command), a CS_INT at buffer. */
CS_RETCODE ct_res_info(CS_COMMAND *command, CS_INT type, CS_VOID *buffer, CS_INT buflen,
                       CS_INT *outlen);

/* ct_describe: describes column item (from 1) of the current row result: name, datatype,
 * maxlength, precision and scale, status (CS_CANBENULL). Declared server types map as: char,
 * varchar, sysname CS_CHAR_TYPE; text CS_TEXT_TYPE; binary, varbinary CS_BINARY_TYPE; image
 * CS_IMAGE_TYPE (text and image with maxlength 2147483647, as real servers describe them; their
 * values arrive cut to the session's text size, "set textsize", 32768 by default, as a real
 * server sends them); tinyint, smallint, int, bit, real,
 * float, datetime, smalldatetime, money, smallmoney, numeric, decimal their own types.
 * Expressions are described from their values (CS_INT_TYPE, CS_FLOAT_TYPE, CS_CHAR_TYPE or
 * CS_BINARY_TYPE with the longest value's length), convert() and getdate() by their type. */
CS_RETCODE ct_describe(CS_COMMAND *command, CS_INT item, CS_DATAFMT *datafmt);

/* ct_bind: binds column item of the current row result to an array of datafmt->count elements
 * (0 or 1: one) at buffer, converted to datafmt->datatype. Fixed-length types are spaced by
 * their own size, whatever maxlength says; character and binary elements by maxlength.
 * copied (optional) receives the bytes copied per row, indicator (optional) -1 for null, 0, or
 * the full length of a value that was cut to fit. A NULL buffer removes the binding. */
CS_RETCODE ct_bind(CS_COMMAND *command, CS_INT item, CS_DATAFMT *datafmt, CS_VOID *buffer,
                   CS_INT *copied, CS_SMALLINT *indicator);

/* ct_fetch: fetches up to the bind count of rows into the bound arrays (type, offset and option
 * CS_UNUSED). CS_SUCCEED with *rows_read (optional) from 1 to count, then CS_END_DATA with 0.
 * A row whose value cannot be converted to its bind type, or whose value had to be cut to fit its
 * element (its indicator then holds the full length), gives CS_ROW_FAIL and a client message; it
 * is the last row counted in *rows_read. A server error during the rows ends them: the rows before
 * it first, then CS_FAIL. */
CS_RETCODE ct_fetch(CS_COMMAND *command, CS_INT type, CS_INT offset, CS_INT option,
                    CS_INT *rows_read);

/* ct_param: adds a parameter to an initiated CS_RPC_CMD: datafmt gives name and namelen ("@x";
 * namelen 0 or CS_NULLTERM with an empty name: by position), datatype, maxlength and status
 * (CS_RETURN for an output parameter whose value is to come back, else CS_INPUTVALUE); data and
 * datalen the value (datalen for character and binary types, CS_NULLTERM for a terminated text;
 * fixed-length types take their own size); indicator -1 (or data NULL) sends NULL. The server
 * matches parameters by name and converts each to the declared type, as it does a stored value
 * (character and binary values longer than the declared length are cut). */
CS_RETCODE ct_param(CS_COMMAND *command, CS_DATAFMT *datafmt, CS_VOID *data, CS_INT datalen, CS_SMALLINT indicator);

/* ct_get_data: reads column item (from 1) of the row ct_fetch read last, in pieces: up to buflen
 * bytes at buffer (*outlen, optional, the bytes copied), going on where the last call for the
 * item stopped. Text, image, char and binary columns; items in increasing order. CS_SUCCEED
 * while bytes are left, CS_END_ITEM when the item's value is read whole (a NULL or empty value at
 * once), CS_END_DATA when that item is the row's last column. A read of 0 bytes makes the item's
 * I/O descriptor available to ct_data_info. */
CS_RETCODE ct_get_data(CS_COMMAND *command, CS_INT item, CS_VOID *buffer, CS_INT buflen, CS_INT *outlen);

/* ct_data_info: CS_GET (item: a text or image column read with ct_get_data on the current row)
 * fills *iodesc: name "table.column", total_txtlen the value's length, and the text pointer and
 * time stamp when the value is not NULL and the column is a table's (not an expression's, nor of
 * a join); the time stamp changes whenever the value does. CS_SET (item CS_UNUSED) gives an
 * initiated CS_SEND_DATA_CMD its descriptor. Anything else: CS_FAIL and a client message. */
CS_RETCODE ct_data_info(CS_COMMAND *command, CS_INT action, CS_INT item, CS_IODESC *iodesc);

/* ct_send_data: adds buflen bytes at buffer to the value of an initiated CS_SEND_DATA_CMD
 * (after ct_data_info CS_SET); the value is one call or several, total_txtlen bytes in all (more
 * is refused with a client message). */
CS_RETCODE ct_send_data(CS_COMMAND *command, CS_VOID *buffer, CS_INT buflen);

/* ct_cancel: on a command (connection NULL) or on every command of a connection.
 * CS_CANCEL_CURRENT discards the rest of the current row result (the next ct_results gives its
 * CS_CMD_DONE); CS_CANCEL_ALL discards every pending result and the statements not yet run, and
 * leaves the command idle. Both succeed on an idle command. A cursor stays declared and open:
 * only its results go. A NULL command and connection fail. */
CS_RETCODE ct_cancel(CS_CONNECTION *connection, CS_COMMAND *command, CS_INT type);

/* ct_cursor: initiates a cursor request on the command; ct_send carries out every request
 * initiated since the last send, in order. Names and texts take a length or CS_NULLTERM; where a
 * request takes none, pass NULL and CS_UNUSED. A command holds one cursor.
 *   CS_CURSOR_DECLARE  name: the cursor (unique on the connection), text: a SELECT (it may end in
 *                      FOR UPDATE [OF ...] or FOR READ ONLY), option: CS_FOR_UPDATE,
 *                      CS_READ_ONLY or CS_UNUSED. On an idle command without a cursor.
 *   CS_CURSOR_ROWS     option: rows per fetch (1 or more); recorded.
 *   CS_CURSOR_OPEN     runs the SELECT: its rows are read at once and stay the cursor's, so the
 *                      connection's other commands can run while they are fetched.
 *                      ROWS and OPEN go with the DECLARE in one send, or come later on the idle
 *                      command of a declared cursor that is not open.
 *   CS_CURSOR_UPDATE   name: the table, text: "UPDATE table SET ..." (no WHERE): changes the
 *                      cursor's current row.
 *   CS_CURSOR_DELETE   name: the table: deletes the current row (the cursor then has none until
 *                      the next fetch).
 *                      Both on an idle command of an open cursor, or in the middle of its rows.
 *   CS_CURSOR_CLOSE    option CS_DEALLOC (close if open, and forget the cursor) or CS_UNUSED
 *                      (close an open cursor); ends the cursor's rows still being read.
 * Results after ct_send: an OPEN gives CS_CURSOR_RESULT, the rows through ct_fetch until
 * CS_END_DATA, CS_CMD_DONE (CS_ROW_COUNT the rows fetched), CS_END_RESULTS; a send without OPEN
 * gives CS_CMD_SUCCEED, CS_CMD_DONE (the rows changed by an UPDATE or DELETE), CS_END_RESULTS.
 * A request on the current row sent in the middle of the cursor's rows gives its results, and
 * after its CS_END_RESULTS ct_fetch goes on with the cursor's next row (the bindings stay).
 * A failing request gives its server message, CS_CMD_FAIL, CS_CMD_DONE and CS_END_RESULTS; the
 * requests after it in the same send do not run. Server messages (severity 16): 557 no such
 * cursor, 558 already open, 559 not open, 560 a cursor of that name exists on the connection,
 * 561 the cursor is read only (CS_READ_ONLY or FOR READ ONLY), 562 the cursor stands on no row
 * (before the first fetch, after the last, after a delete), 563 the table is not the one table
 * of the cursor's SELECT (a join, grouping, DISTINCT, UNION, aggregate or view can be read but
 * not changed). Only the current row is ever changed.
 * A cursor declared CS_FOR_UPDATE (or FOR UPDATE) holds an update lock on its current row: an
 * UPDATE or DELETE of that row by another connection waits while it is held, as long as the
 * server's lock wait, and then fails with 12205. The lock goes when the cursor moves on, reaches
 * the end, deletes the row or closes, and when its connection closes (which closes its cursors).
 * Misuse (a request in the wrong state, bad arguments) is a client message and CS_FAIL, with
 * nothing initiated. */
CS_RETCODE ct_cursor(CS_COMMAND *command, CS_INT type, CS_CHAR *name, CS_INT namelen, CS_CHAR *text, CS_INT tlen,
                     CS_INT option);

#ifdef __cplusplus
}
#endif

#endif
