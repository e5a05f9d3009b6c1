// A fresh embedded server per test and small helpers over the calls.
#ifndef OCI7_TEST_SUPPORT_H
#define OCI7_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <ociapr.h>
#include <oci7_test.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace oci7testing {

// Only a cast: the string must stay alive for as long as the call uses it.
inline const text* T(const char* s) { return reinterpret_cast<const text*>(s); }

// A logon data area with its host data area and one cursor.
struct Connection {
    // logon() must come before open(), as the cursor is opened on this logon. run(), rows() and
    // value() share the one cursor, so each replaces the statement parsed before it, together with
    // its binds and defines.
    Lda_Def lda{};
    ub1 hda[OCI7_HDA_SIZE]{};
    Cda_Def cda{};

    sword logon(const char* uid, const char* password) {
        return olog(&lda, hda, T(uid), -1, T(password), -1, nullptr, -1, 0);
    }
    sword open() { return oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1); }
    // Parses (immediately) and executes a statement that returns no rows.
    sword run(const std::string& sql) {
        // A parse that is not deferred reports errors in the statement here, and it sets cda.ft,
        // which the next line reads.
        if (sword rc = oparse(&cda, T(sql.c_str()), -1, 0, 2)) return rc;
        // A query is parsed but not executed, which lets a test describe it or define its columns
        // first.
        if (cda.ft == OCI7_FT_SELECT) return 0;
        return oexec(&cda);
    }
    // Runs a query and fetches every row, each column as text (nullopt for NULL).
    std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql, sword* rcOut = nullptr) {
        std::vector<std::vector<std::optional<std::string>>> result;
        // The steps build on each other: parse, describe the columns until there are no more,
        // define a buffer for each, execute with the first fetch, then fetch row by row.
        sword rc = oparse(&cda, T(sql.c_str()), -1, 0, 2);
        if (rc) {
            if (rcOut) *rcOut = rc;
            return result;
        }
        std::vector<std::vector<char>> buffers;
        // Sized once and not changed afterwards, because odefin keeps the addresses of the
        // elements. 64 is also the highest number of columns read.
        std::vector<sb2> indicators(64);
        std::vector<ub2> lengths(64);
        int columns = 0;
        for (int pos = 1; pos <= 64; ++pos) {
            sb4 size = 0;
            sb2 type = 0;
            // A position past the last column makes odescr fail, and that ends the search.
            if (odescr(&cda, pos, &size, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) break;
            // Growing the outer vector moves the inner ones but leaves their storage where it is,
            // so addresses given to odefin earlier stay valid. 4001 bytes hold 4000 characters and
            // the terminating zero.
            buffers.emplace_back(4001);
            odefin(&cda, pos, reinterpret_cast<ub1*>(buffers.back().data()), 4001, SQLT_STR, -1, &indicators[pos - 1],
                   nullptr, -1, -1, &lengths[pos - 1], nullptr);
            columns = pos;
        }
        rc = oexfet(&cda, 1, 0, 0);
        while (rc == 0) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < columns; ++c) {
                // An indicator of -1 marks NULL; the buffer may then still hold the text of an
                // earlier row.
                if (indicators[c] == -1) row.emplace_back(std::nullopt);
                else row.emplace_back(std::string(buffers[c].data()));
            }
            result.push_back(row);
            rc = ofen(&cda, 1);
        }
        // Running out of rows is the normal end and is reported as 0. Without rcOut a failed query
        // looks like one with no rows.
        if (rcOut) *rcOut = rc == OCI7_NO_DATA_FOUND ? 0 : rc;
        return result;
    }
    std::optional<std::string> value(const std::string& sql) {
        auto r = rows(sql);
        // nullopt stands for no row, for a failed query and for a NULL in the first column.
        if (r.empty() || r[0].empty()) return std::nullopt;
        return r[0][0];
    }
    ~Connection() {
        // The cursor belongs to the logon, so it is closed first.
        oclose(&cda);
        ologof(&lda);
    }
};

inline std::string message(sword code) {
    text buf[1000];
    sword n = oerhms(nullptr, static_cast<sb2>(code), buf, sizeof buf);
    return n > 0 ? std::string(reinterpret_cast<char*>(buf)) : std::string();
}

// A fresh server in a temporary directory with the user SCOTT/tiger, reached without alias.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the new name into this array, so it must be writable. The result points
        // into the array, and root takes a copy before it goes.
        char pattern[] = "/tmp/oci7-test-XXXXXX";
        char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        server = oci7test::serverPath(root, "");
        ASSERT_EQ(oci7test::createServer(server), 0);
        ASSERT_EQ(oci7test::createUser(server, "scott", "tiger"), 0);
        oci7test::setServerRoot(root);
        // Injections and journal are cleared by calls that name no server, so they are not tied to
        // the new directory and could carry over from an earlier test.
        oci7test::clearInjections();
        oci7test::clearJournal();
    }
    void TearDown() override {
        oci7test::setServerRoot("");
        // With an error code remove_all does not throw when a file cannot be deleted.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A logged-on connection with an open cursor.
    std::unique_ptr<Connection> connect(const char* uid = "scott", const char* password = "tiger") {
        auto c = std::make_unique<Connection>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
        // return. After a failed logon the caller still gets an object.
        EXPECT_EQ(c->logon(uid, password), 0) << message(c->lda.rc);
        EXPECT_EQ(c->open(), 0);
        return c;
    }
    std::string root;
    std::string server;
};

}  // namespace oci7testing

#endif
