// The release-7 calls: each finds the state behind its data area, takes an injected error if
// one waits, does its work, and records the outcome in the area and the journal.
#include <ociapr.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "call_guard.h"
#include "cursor.h"
#include "data_areas.h"
#include "errors.h"
#include "journal.h"
#include "procedures.h"
#include "server_storage.h"
#include "session.h"
#include "tokenizer.h"
#include "users.h"

using namespace oci7;

namespace {

// A null pointer gives an empty string and a negative length means NUL-terminated text. Otherwise
// exactly `length` bytes are taken, so the caller's text needs no terminator.
std::string textArgument(const text* s, sb4 length) {
    if (!s) return std::string();
    const char* p = reinterpret_cast<const char*>(s);
    return length < 0 ? std::string(p) : std::string(p, static_cast<size_t>(length));
}

// A detail is journalled up to this many bytes: it may quote a name of any length.
const size_t kMaxDetail = 1000;

// The journal is the test interface's record of the calls: a line it has no memory for is lost,
// and the call's outcome stands.
template <typename Write>
void journalIfPossible(Write&& write) {
    // runGuarded wants one result type from body and answer, so both return a 0 that nobody reads.
    // This keeps a throwing journal write from reaching the guard around the call and replacing
    // its result.
    runGuarded(
        [&] {
            write();
            return 0;
        },
        [](int) noexcept { return 0; });
}

// Ends a call: stores a message for oerhms where the failure carries or needs one, adds the
// journal line, then sets the area's return code, which is also the result. `area` receives the
// code, while messages are kept under the session's logon area, so a cursor's error text is found
// through the Lda. Without a session the area itself is the key. The session must still be alive
// here.
sword finish(cda_def* area, const Session* session, const char* call, std::string text, const Failure& f,
             unsigned long rpc = 0) {
    // An error about a file names the file in the message that oerhms gives for it.
    const Lda_Def* lda = session ? session->logonArea() : area;
    if (f && isFileError(f.code)) {
        // The failure's own file name wins; the session's last failed file is asked only when the
        // failure names none.
        std::string file = f.file.empty() && session ? session->failedFile() : f.file;
        rememberMessage(lda, f.code, messageText(f.code, file));
    } else if (f && !f.message.empty()) {
        rememberMessage(lda, f.code, f.message);
    }
    // A detail may quote the statement.
    if (f && !f.detail.empty())
        text += (text.empty() ? "[" : " [") + boundedText(journalStatement(f.detail), kMaxDetail) + "]";
    journalIfPossible([&] {
        journalAdd(session ? session->id() : 0, session ? session->user() : std::string(), call, std::move(text),
                   f.code, rpc);
    });
    return setResult(area, f.code);
}

// The common start of a cursor call: the cursor, or the failure that ends the call.
Failure startCursorCall(const char* call, Cda_Def* cda, Cursor*& cursor) {
    // The lookup comes before the injected error is taken, so that a call ended by injection is
    // still journalled under its session. An injected error outranks a closed cursor or a dead
    // session. `cursor` can be set although a failure is returned, so callers test the failure,
    // not the pointer, before they work.
    cursor = findCursor(cda);
    if (int injected = beginCall(call)) return {injected, "injected"};
    if (!cursor) return {OCI7_INVALID_CURSOR, "cursor not open"};
    if (sessionMarkedDead(cursor->session()->id())) return {OCI7_NOT_CONNECTED, "session marked dead"};
    return {};
}

// The counterpart of startCursorCall for calls that take a logon area, with the same order of
// checks; `session` may likewise be set beside a failure.
Failure startLogonCall(const char* call, Lda_Def* lda, Session*& session) {
    session = findSession(lda);
    if (int injected = beginCall(call)) return {injected, "injected"};
    if (!session) return {OCI7_NOT_LOGGED_ON, "not logged on"};
    if (sessionMarkedDead(session->id())) return {OCI7_NOT_CONNECTED, "session marked dead"};
    return {};
}

// Lets finish be called with a cursor that was not found: a null cursor gives a null session,
// which is journalled as session 0 with an empty user.
const Session* sessionOf(const Cursor* c) { return c ? c->session() : nullptr; }

// An alias names a directory under the server root, so it is one plain name.
bool validAlias(const std::string& alias) {
    // The two dot names pass the character test below but would lead to the root itself or its
    // parent, so they are refused first. An empty alias passes, as the loop has nothing to reject.
    if (alias == "." || alias == "..") return false;
    for (char ch : alias) {
        // The cast matters because isalnum is undefined for negative char values. "eu-1.test"
        // passes; "a/b" fails at the slash.
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.') return false;
    }
    return true;
}

// Copies a message into the caller's buffer as oerhms gives it; its length.
sword copyMessage(const char* message, text* buf, sword bufsiz) {
    if (!message || !buf || bufsiz <= 0) return 0;
    // One byte is held back for the terminator: with a bufsiz of 10 and a message of 25
    // characters, 9 are copied, buf[9] becomes 0 and the result is 9.
    size_t n = std::min(std::strlen(message), static_cast<size_t>(bufsiz) - 1);
    std::memcpy(buf, message, n);
    buf[n] = 0;
    return static_cast<sword>(n);
}

// Frees a session and its cursors without committing; ologof commits beforehand, while olog does
// not when it replaces a session. The caller's `session` pointer is dead afterwards.
void endSession(Lda_Def* lda, Session* session) {
    for (Cursor* c : session->cursors()) {
        // The handle is read from the cursor, so it has to be forgotten before the delete.
        // Afterwards no registered handle leads to freed memory.
        forgetHandle(c->handle);
        delete c;
    }
    session->cursors().clear();
    unregisterArea(lda);
    // Drops the message kept for this area, so that a later logon on it does not inherit an error
    // text of the ended session.
    rememberMessage(lda, 0, "");
    delete session;
}

}  // namespace

extern "C" {

sword opinit(sword mode) {
    // This call has no data area, so the guard gets null and the outcome is only the return value.
    return guardedCall(nullptr, [&] {
        countOpinit();
        journalIfPossible([&] { journalAdd(0, std::string(), "opinit", "mode " + std::to_string(mode), 0, 0); });
        return 0;
    });
}

// Logs on with the parts given separately or packed into uid as user/password@alias. A session
// already on this area is ended first, and the new one is attached only after the logon has
// succeeded.
sword olog(Lda_Def* lda, ub1* hda, const text* uid, sword uidl, const text* pswd, sword pswdl, const text* conn,
           sword connl, ub4 mode) {
    return guardedCall(lda, [&] {
        (void)hda;
        (void)mode;
        // Checked before anything else because the steps below write into the area directly.
        if (!lda) return OCI7_NOT_LOGGED_ON;
        std::string logon = textArgument(uid, uidl);
        std::string password = textArgument(pswd, pswdl);
        std::string alias = textArgument(conn, connl);
        // The alias is cut off before the password, so that it does not end up in it: "u/p@a"
        // first gives alias "a" and leaves "u/p", which then gives password "p" and user "u". A
        // separate argument wins over the packed part, which is removed in either case.
        size_t at = logon.find('@');
        if (at != std::string::npos) {
            if (alias.empty()) alias = logon.substr(at + 1);
            logon.erase(at);
        }
        size_t slash = logon.find('/');
        if (slash != std::string::npos) {
            if (password.empty()) password = logon.substr(slash + 1);
            logon.erase(slash);
        }
        // Built after the cuts, so the journal shows "u@a" and not the password that was packed
        // into uid.
        std::string shown = boundedText(logon + (alias.empty() ? "" : "@" + alias), kMaxDetail);
        // This happens before the injected error is taken and before the new logon is tried, so a
        // failing olog still ends the earlier session.
        if (Session* old = findSession(lda)) endSession(lda, old);
        rememberMessage(lda, 0, "");
        lda->rpc = 0;
        lda->ft = 0;
        if (int injected = beginCall("olog")) return finish(lda, nullptr, "olog", shown, {injected, "injected"});
        std::unique_ptr<Session> session;
        // A bad alias is answered here without building a directory path or calling
        // Session::logon.
        Failure f = validAlias(alias) ? Session::logon(serverDirectory(serverRoot(), alias), logon, password, session)
                                      : Failure{OCI7_UNKNOWN_SERVICE, "bad server alias"};
        password.assign(password.size(), '\0');
        if (f) return finish(lda, nullptr, "olog", shown, f);
        // Registered first: a logon that fails for memory leaves the area as it was.
        registerLogon(lda, session.get());
        // Until this line the unique_ptr frees the session if registering throws. From here on the
        // session is reached through its area and deleted by endSession.
        Session* s = session.release();
        s->setLogonArea(lda);
        return finish(lda, s, "olog", shown, {});
    });
}

sword ologof(Lda_Def* lda) {
    return guardedCall(lda, [&] {
        Session* s = nullptr;
        Failure f = startLogonCall("ologof", lda, s);
        if (f) return finish(lda, s, "ologof", "", f);
        // The id and the user name are copied now because endSession deletes the session before
        // the journal line is written.
        unsigned id = s->id();
        std::string user = s->user();
        // A successful logoff commits the session's work.
        f = s->commit();
        // The session ends even when the commit failed; the caller then gets the commit's error
        // code but is logged off.
        endSession(lda, s);
        // finish would read the deleted session, so the journal line and the return code are
        // written separately here.
        journalIfPossible([&] { journalAdd(id, user, "ologof", f ? "[" + f.detail + "]" : "", f.code, 0); });
        return setResult(lda, f.code);
    });
}

sword oopen(Cda_Def* cursor, Lda_Def* lda, const text*, sword, sword, const text*, sword) {
    return guardedCall(cursor, [&] {
        if (!cursor) return OCI7_INVALID_CURSOR;
        Session* s = nullptr;
        Failure f = startLogonCall("oopen", lda, s);
        // The failure is recorded in the cursor's area, although it is the logon area that was
        // checked.
        if (f) return finish(cursor, s, "oopen", "", f);
        s->openCursor(cursor);
        return finish(cursor, s, "oopen", "", {});
    });
}

sword oclose(Cda_Def* cursor) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("oclose", cursor, c);
        if (f) return finish(cursor, sessionOf(c), "oclose", "", f);
        // The session is fetched while the cursor exists, since finish needs it after the delete.
        Session* s = c->session();
        // The cursor leaves the session's set before it is deleted; otherwise endSession would
        // delete it a second time.
        s->cursors().erase(c);
        delete c;
        unregisterArea(cursor);
        return finish(cursor, s, "oclose", "", {});
    });
}

sword oparse(Cda_Def* cursor, const text* sqlstm, sb4 sqllen, sword defflg, ub4 lngflg) {
    return guardedCall(cursor, [&] {
        (void)lngflg;
        Cursor* c = nullptr;
        // The statement is copied before the cursor is checked, so a call on a closed cursor still
        // journals its text.
        std::string sql = textArgument(sqlstm, sqllen);
        Failure f = startCursorCall("oparse", cursor, c);
        if (!f) {
            f = c->parse(sql, defflg != 0);
            // The area is updated whether or not the parse succeeded. Writing through `cursor` is
            // possible here because a call without failure means that a cursor was found for this
            // area.
            cursor->ft = static_cast<ub2>(c->functionCode());
            cursor->rpc = 0;
        }
        return finish(cursor, sessionOf(c), "oparse", journalStatement(sql), f, c ? c->rowsProcessed() : 0);
    });
}

sword oexec(Cda_Def* cursor) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("oexec", cursor, c);
        if (!f) {
            f = c->execute();
            // Set after a failed execute too, so the area shows the cursor's own count rather than
            // that of an earlier call.
            cursor->rpc = static_cast<ub4>(c->rowsProcessed());
            cursor->ft = static_cast<ub2>(c->functionCode());
        }
        return finish(cursor, sessionOf(c), "oexec", "", f, cursor ? cursor->rpc : 0);
    });
}

sword oexfet(Cda_Def* cursor, ub4 nrows, sword cancel, sword exact) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("oexfet", cursor, c);
        if (!f) {
            unsigned delivered = 0;
            f = c->executeAndFetch(nrows, cancel != 0, exact != 0, delivered);
            // The test is on the rows delivered, not on the failure, so a fetch that brings rows
            // together with a return code still records the ROWID. With no row delivered, rid
            // keeps its earlier value.
            if (delivered > 0) c->rowIdentity(cursor->rid);
            cursor->rpc = static_cast<ub4>(c->rowsProcessed());
        }
        return finish(cursor, sessionOf(c), "oexfet", std::to_string(nrows), f, cursor ? cursor->rpc : 0);
    });
}

sword ofen(Cda_Def* cursor, sword nrows) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("ofen", cursor, c);
        if (!f) {
            unsigned delivered = 0;
            // A count of zero or less fetches one row, while the journal line shows the number as
            // passed: ofen with -1 asks for 1 row and is journalled as "-1".
            f = c->fetch(nrows > 0 ? static_cast<unsigned>(nrows) : 1u, delivered);
            if (delivered > 0) c->rowIdentity(cursor->rid);
            cursor->rpc = static_cast<ub4>(c->rowsProcessed());
        }
        return finish(cursor, sessionOf(c), "ofen", std::to_string(nrows), f, cursor ? cursor->rpc : 0);
    });
}

// Works as ofen does with a row count of 1, under its own name for injection and the journal.
sword ofetch(Cda_Def* cursor) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("ofetch", cursor, c);
        if (!f) {
            unsigned delivered = 0;
            f = c->fetch(1, delivered);
            if (delivered > 0) c->rowIdentity(cursor->rid);
            cursor->rpc = static_cast<ub4>(c->rowsProcessed());
        }
        return finish(cursor, sessionOf(c), "ofetch", "", f, cursor ? cursor->rpc : 0);
    });
}

sword oflng(Cda_Def* cursor, sword pos, ub1* buf, sb4 bufl, sword dtype, ub4* retl, sb4 offset) {
    return guardedCall(cursor, [&] {
        (void)dtype;
        Cursor* c = nullptr;
        Failure f = startCursorCall("oflng", cursor, c);
        // readLong reports the length through retl; when the call ends before that, the length is
        // zeroed here so that the caller does not take an old value for data.
        if (!f) f = c->readLong(pos, buf, bufl, retl, offset);
        else if (retl) *retl = 0;
        // The detail reads position, offset and length: "2 at 100 -> 50" is item 2 from offset 100
        // with 50 bytes returned. A null retl is shown as 0.
        return finish(cursor, sessionOf(c), "oflng",
                      std::to_string(pos) + " at " + std::to_string(offset) + " -> " + std::to_string(retl ? *retl : 0), f,
                      cursor ? cursor->rpc : 0);
    });
}

sword ocan(Cda_Def* cursor) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("ocan", cursor, c);
        // Only the cursor's state is cancelled; it stays open and the area's row count is left as
        // it was.
        if (!f) c->cancel();
        return finish(cursor, sessionOf(c), "ocan", "", f, cursor ? cursor->rpc : 0);
    });
}

sword obndrn(Cda_Def* cursor, sword sqlvn, ub1* progv, sword progvl, sword ftype, sword scale, sb2* indp,
             const text* fmt, sword fmtl, sword fmtt) {
    return guardedCall(cursor, [&] {
        (void)scale;
        (void)fmt;
        (void)fmtl;
        (void)fmtt;
        Cursor* c = nullptr;
        // A numbered placeholder also has a textual name, so 3 becomes ":3"; bind gets both, and
        // the journal uses the name.
        std::string name = ":" + std::to_string(sqlvn);
        Failure f = startCursorCall("obndrn", cursor, c);
        // A negative number is refused here because obndra passes -1 to the same bind to say that
        // the placeholder goes by name.
        if (!f) f = sqlvn < 0 ? Failure{OCI7_ILLEGAL_VARIABLE, "negative placeholder number"}
                              : c->bind(sqlvn, name, progv, progvl, ftype, indp, nullptr);
        return finish(cursor, sessionOf(c), "obndrn", name + " type " + std::to_string(ftype), f);
    });
}

sword obndra(Cda_Def* cursor, const text* sqlvar, sword sqlvl, ub1* progv, sword progvl, sword ftype, sword scale,
             sb2* indp, ub2* alen, ub2* arcode, ub4 maxsiz, ub4* cursiz, const text* fmt, sword fmtl, sword fmtt) {
    return guardedCall(cursor, [&] {
        (void)scale;
        (void)arcode;
        (void)maxsiz;
        (void)cursiz;
        (void)fmt;
        (void)fmtl;
        (void)fmtt;
        Cursor* c = nullptr;
        std::string name = textArgument(sqlvar, sqlvl);
        // Names are folded to upper case before binding, so ":dept" and ":Dept" both reach bind as
        // ":DEPT". The cast keeps toupper defined for bytes above 127.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        Failure f = startCursorCall("obndra", cursor, c);
        // A lone ":" has length 1 and is refused, as is a name without the colon.
        if (!f && (name.size() < 2 || name[0] != ':')) f = {OCI7_ILLEGAL_VARIABLE, "placeholder names begin with ':'"};
        if (!f) f = c->bind(-1, name, progv, progvl, ftype, indp, alen);
        return finish(cursor, sessionOf(c), "obndra", boundedText(name, kMaxDetail) + " type " + std::to_string(ftype), f);
    });
}

sword odefin(Cda_Def* cursor, sword pos, ub1* buf, sword bufl, sword ftype, sword scale, sb2* indp, const text* fmt,
             sword fmtl, sword fmtt, ub2* rlen, ub2* rcode) {
    return guardedCall(cursor, [&] {
        (void)scale;
        (void)fmt;
        (void)fmtl;
        (void)fmtt;
        Cursor* c = nullptr;
        Failure f = startCursorCall("odefin", cursor, c);
        if (!f) f = c->define(pos, buf, bufl, ftype, indp, rlen, rcode);
        return finish(cursor, sessionOf(c), "odefin",
                      std::to_string(pos) + " type " + std::to_string(ftype) + " size " + std::to_string(bufl), f);
    });
}

sword odescr(Cda_Def* cursor, sword pos, sb4* dbsize, sb2* dbtype, sb1* cbuf, sb4* cbufl, sb4* dsize, sb2* prec,
             sb2* scale, sb2* nullok) {
    return guardedCall(cursor, [&] {
        Cursor* c = nullptr;
        Failure f = startCursorCall("odescr", cursor, c);
        const ColumnInfo* column = nullptr;
        // When this fails, none of the caller's output variables is written. On success each is
        // filled only if its pointer is not null, so a caller can ask for just the parts it wants.
        if (!f) f = c->describe(pos, column);
        if (!f) {
            const OracleType& t = column->type;
            if (dbsize) *dbsize = t.length;
            if (dbtype) *dbtype = static_cast<sb2>(t.code);
            if (cbufl) {
                // cbufl is the buffer's size on entry and the copied length on return, with no
                // terminator added: "DEPARTMENT" with a size of 4 gives "DEPA" and 4.
                size_t n = column->name.size();
                if (*cbufl >= 0 && n > static_cast<size_t>(*cbufl)) n = static_cast<size_t>(*cbufl);
                if (cbuf && n) std::memcpy(cbuf, column->name.data(), n);
                *cbufl = static_cast<sb4>(n);
            }
            if (dsize) *dsize = t.displaySize();
            if (prec) *prec = static_cast<sb2>(t.precision);
            if (scale) *scale = static_cast<sb2>(t.scale);
            if (nullok) *nullok = t.nullable ? 1 : 0;
        }
        return finish(cursor, sessionOf(c), "odescr", std::to_string(pos), f);
    });
}

sword odessp(Lda_Def* lda, const text* objnam, sword onlen, ub1* rsv1, sword rsv1ln, ub1* rsv2, sword rsv2ln, ub2* ovrld,
             ub2* pos, ub2* level, text (*argnm)[30], ub2* arnlen, ub2* dtype, ub1* defsup, ub1* mode, ub4* dtsiz,
             sb2* prec, sb2* scale, ub1* radix, ub4* spare, ub4* arrsiz) {
    return guardedCall(lda, [&] {
        (void)rsv1;
        (void)rsv1ln;
        (void)rsv2;
        (void)rsv2ln;
        Session* s = nullptr;
        std::string name = textArgument(objnam, onlen);
        Failure f = startLogonCall("odessp", lda, s);
        std::vector<DescribedArgument> arguments;
        if (!f) f = s->describeProcedure(name, arguments);
        // arrsiz is the number of array elements on entry and the number filled on return. A null
        // pointer counts as no room, so no array is touched. With 5 arguments and room for 3,
        // three are filled and 3 is returned.
        ub4 room = arrsiz ? *arrsiz : 0;
        ub4 filled = 0;
        for (const DescribedArgument& a : arguments) {
            if (f || filled >= room) break;
            // Each row of argnm holds 30 bytes and gets no terminator, so a name is cut to 30 and
            // arnlen carries its length.
            size_t n = std::min<size_t>(a.name.size(), 30);
            if (ovrld) ovrld[filled] = 0;
            if (pos) pos[filled] = static_cast<ub2>(a.position);
            if (level) level[filled] = static_cast<ub2>(a.level);
            if (argnm) std::memcpy(argnm[filled], a.name.data(), n);
            if (arnlen) arnlen[filled] = static_cast<ub2>(n);
            if (dtype) dtype[filled] = static_cast<ub2>(a.type);
            if (defsup) defsup[filled] = a.defaulted ? 1 : 0;
            if (mode) mode[filled] = static_cast<ub1>(a.mode);
            if (dtsiz) dtsiz[filled] = static_cast<ub4>(a.length);
            if (prec) prec[filled] = static_cast<sb2>(a.precision);
            if (scale) scale[filled] = static_cast<sb2>(a.scale);
            if (radix) radix[filled] = a.type == NUMBER_TYPE ? 10 : 0;
            if (spare) spare[filled] = 0;
            ++filled;
        }
        if (arrsiz) *arrsiz = filled;
        return finish(lda, s, "odessp", boundedText(name, kMaxDetail) + " -> " + std::to_string(filled), f);
    });
}

// Returns the length of the message rather than a return code, hence runGuarded instead of
// guardedCall. The area's rc is not changed, so the caller can still read it afterwards. beginCall
// is not used, so no injected error is taken here.
sword oerhms(Lda_Def* lda, sb2 rcode, text* buf, sword bufsiz) {
    return runGuarded(
        [&] {
            const Session* s = findSession(lda);
            std::string remembered = rememberedMessage(lda, rcode);
            // A message remembered for this number comes first, since it may name a file or carry
            // other detail; otherwise the fixed text of the number is used.
            sword length = copyMessage(remembered.empty() ? messageText(rcode) : remembered.c_str(), buf, bufsiz);
            journalIfPossible([&] {
                journalAdd(s ? s->id() : 0, s ? s->user() : std::string(), "oerhms", std::to_string(rcode), 0, 0);
            });
            return length;
        },
        // Without memory for a remembered message, the plain text of the number.
        [&](int) noexcept { return copyMessage(messageText(rcode), buf, bufsiz); });
}

// The shared frame of the four calls below: `work` runs only on a live session, and its failure
// becomes the call's result. It is a plain function pointer, so the lambdas passed in cannot
// capture anything.
static sword transactionCall(const char* call, Lda_Def* lda, Failure (*work)(Session&)) {
    return guardedCall(lda, [&] {
        Session* s = nullptr;
        Failure f = startLogonCall(call, lda, s);
        if (!f) f = work(*s);
        return finish(lda, s, call, "", f);
    });
}

sword ocom(Lda_Def* lda) {
    return transactionCall("ocom", lda, [](Session& s) { return s.commit(); });
}

sword orol(Lda_Def* lda) {
    return transactionCall("orol", lda, [](Session& s) { return s.rollback(); });
}

// Sets the session's flag through setAutocommit and answers with an empty Failure, which finish
// records as success. ocof does the same to switch it off.
sword ocon(Lda_Def* lda) {
    return transactionCall("ocon", lda, [](Session& s) {
        s.setAutocommit(true);
        return Failure{};
    });
}

sword ocof(Lda_Def* lda) {
    return transactionCall("ocof", lda, [](Session& s) {
        s.setAutocommit(false);
        return Failure{};
    });
}

}  // extern "C"
