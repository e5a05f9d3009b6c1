// Damaged, unreadable and oddly named files: the server says what is wrong and with which file,
// and no message carries more than a bounded part of any name.
#include "oci7_test_support.h"

#include <fstream>

using namespace oci7testing;

namespace {

// The message oerhms gives on `lda` for the error of the last call on `area` (the logon area
// itself or one of its cursors).
std::string lastMessage(Lda_Def& lda, const cda_def& area) {
    text buf[1000];
    return oerhms(&lda, static_cast<sb2>(area.rc), buf, sizeof buf) > 0 ? std::string(reinterpret_cast<char*>(buf))
                                                                       : std::string();
}

// Writes `bytes` over the file from `offset` on.
void overwrite(const std::string& path, std::streamoff offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open()) << path;
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ServerTest, DamagedOrUnreadableFilesAreNamedAtLogon) {
    const std::string schema = oci7test::schemaFile(server, "scott");
    const std::string serverFile = server + "/server.db";
    const struct {
        const char* what;
        std::string file;
        bool directory;  // replaced by a directory: it cannot be opened as a file
        int code;
        const char* message;
    } cases[] = {
        {"damaged schema file", schema, false, OCI7_BLOCK_CORRUPTED, "ORA-01578: ORACLE data block corrupted in file '"},
        {"damaged server file", serverFile, false, OCI7_BLOCK_CORRUPTED, "ORA-01578: ORACLE data block corrupted in file '"},
        {"unreadable schema file", schema, true, OCI7_OPEN_ERROR, "ORA-01116: error in opening database file '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(c.file);
        std::filesystem::remove(c.file + "-wal");
        std::filesystem::remove(c.file + "-shm");
        if (c.directory) {
            std::filesystem::create_directory(c.file);
        } else {
            std::ofstream(c.file, std::ios::binary) << std::string(8192, '\x5a');
        }
        Connection conn;
        EXPECT_EQ(conn.logon("scott", "tiger"), c.code);
        EXPECT_EQ(lastMessage(conn.lda, conn.lda), c.message + c.file + "'");
        EXPECT_EQ(oci7test::sessionCount(), 0u);
        // The next case starts from a sound server again.
        std::filesystem::remove_all(c.file);
        ASSERT_EQ(oci7test::createServer(server), 0);
        ASSERT_EQ(oci7test::createUser(server, "scott", "tiger"), 0);
    }
}

TEST_F(ServerTest, DamagedPageFoundByAReadNamesItsFile) {
    {
        auto c = connect();
        ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(10), B VARCHAR2(200))"), 0);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ", '" + std::string(150, 'x') + "')"), 0);
        ASSERT_EQ(ocom(&c->lda), 0);
    }
    const std::string schema = oci7test::schemaFile(server, "scott");
    auto root = oci7test::query(server, "scott", "SELECT rootpage FROM sqlite_master WHERE name = 'T'");
    auto pageSize = oci7test::query(server, "scott", "PRAGMA page_size");
    ASSERT_EQ(root.rc, 0);
    ASSERT_EQ(oci7test::query(server, "scott", "PRAGMA wal_checkpoint(TRUNCATE)").rc, 0);
    long page = std::stol(*root.rows[0][0]);
    long size = std::stol(*pageSize.rows[0][0]);
    overwrite(schema, (page - 1) * size, std::string(64, '\xee'));

    auto c = connect();
    sword rc = 0;
    c->rows("SELECT A, B FROM T", &rc);
    EXPECT_EQ(rc, OCI7_BLOCK_CORRUPTED);
    EXPECT_EQ(lastMessage(c->lda, c->cda), "ORA-01578: ORACLE data block corrupted in file '" + schema + "'");
    // Another error on the same logon is told with its own text again.
    EXPECT_EQ(c->run("SELECT * FROM NOT_THERE"), OCI7_NO_SUCH_TABLE);
    EXPECT_EQ(lastMessage(c->lda, c->cda), "ORA-00942: table or view does not exist");
}

TEST_F(ServerTest, MessagesCarryABoundedPartOfAnyName) {
    // A damaged file deep down: its message shows the start and the end of its name.
    const std::string deep = root + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    const std::string far = oci7test::serverPath(deep, "");
    ASSERT_EQ(oci7test::createServer(far), 0);
    ASSERT_EQ(oci7test::createUser(far, "scott", "tiger"), 0);
    std::ofstream(oci7test::schemaFile(far, "scott"), std::ios::binary | std::ios::trunc) << std::string(8192, 'z');
    oci7test::setServerRoot(deep);
    {
        Connection c;
        EXPECT_EQ(c.logon("scott", "tiger"), OCI7_BLOCK_CORRUPTED);
        std::string message = lastMessage(c.lda, c.lda);
        EXPECT_LE(message.size(), 250u) << message;
        EXPECT_EQ(message.find("ORA-01578: ORACLE data block corrupted in file '" + root.substr(0, 20)), 0u) << message;
        EXPECT_NE(message.find("...eeee"), std::string::npos) << message;
        EXPECT_EQ(message.substr(message.size() - 10), "/SCOTT.db'") << message;
    }
    oci7test::setServerRoot(root);

    // Names of a megabyte in the calls.
    const std::string huge(1 << 20, 'N');
    {
        Connection c;
        EXPECT_EQ(c.logon(huge.c_str(), "tiger"), OCI7_INVALID_LOGON);
        EXPECT_LE(lastMessage(c.lda, c.lda).size(), 200u);
    }
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:A)"), -1, 0, 2), 0);
    int value = 1;
    std::string placeholder = ":" + huge;
    EXPECT_EQ(obndra(&c->cda, T(placeholder.c_str()), -1, reinterpret_cast<ub1*>(&value), 4, SQLT_INT, -1, nullptr,
                     nullptr, nullptr, 0, nullptr, nullptr, -1, -1),
              OCI7_ILLEGAL_VARIABLE);
    for (const oci7test::JournalEntry& e : oci7test::journal())
        EXPECT_LE(e.text.size(), 2100u) << e.call;
}

}  // namespace
