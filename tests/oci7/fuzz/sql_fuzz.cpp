// Feeds arbitrary statement text through parse, describe, define, execute and fetch on one
// session of a scratch server: nothing may crash, hang or leak, whatever the text.
#include <ociapr.h>
#include <oci7_test.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// One server and one session are set up on the first input and reused by the later ones; if that
// setup fails, inputs are skipped. A statement that is not a query is executed and rolled back,
// while a query has up to eight columns defined, is fetched in batches of four rows and is then
// cancelled, leaving the cursor ready for the next text.
struct Scratch {
    std::string root;
    Lda_Def lda{};
    ub1 hda[OCI7_HDA_SIZE]{};
    Cda_Def cda{};
    bool ready = false;

    Scratch() {
        char pattern[] = "/tmp/oci7-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // literal.
        if (!mkdtemp(pattern)) return;
        root = pattern;
        std::string server = oci7test::serverPath(root, "");
        if (oci7test::createServer(server) || oci7test::createUser(server, "fuzz", "pw")) return;
        oci7test::setServerRoot(root);
        // A long run would otherwise let the journal grow with each input.
        oci7test::setJournalLimit(100);
        const text* uid = reinterpret_cast<const text*>("fuzz");
        const text* pw = reinterpret_cast<const text*>("pw");
        if (olog(&lda, hda, uid, -1, pw, -1, nullptr, -1, 0) || oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1)) return;
        const char* setup = "CREATE TABLE T (A NUMBER(5), B VARCHAR2(10), C DATE, D LONG, E RAW(4))";
        oparse(&cda, reinterpret_cast<const text*>(setup), -1, 0, 2);
        ready = true;
    }
    ~Scratch() {
        oclose(&cda);
        ologof(&lda);
        std::error_code ignored;
        // root is empty when no directory was made. The error_code overload keeps a failed removal
        // from throwing out of the destructor.
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    if (!scratch.ready) return 0;
    std::string sql(reinterpret_cast<const char*>(data), size);
    Cda_Def* cda = &scratch.cda;
    if (oparse(cda, reinterpret_cast<const text*>(sql.c_str()), static_cast<sb4>(sql.size()), 0, 2)) return 0;
    if (cda->ft != OCI7_FT_SELECT) {
        oexec(cda);
        orol(&scratch.lda);
        return 0;
    }
    // Room for eight columns of four rows: with a width of 16 bytes, 4 * 16 fills the 64 exactly.
    // A larger fetch count or width needs larger arrays.
    char buffers[8][64];
    sb2 indicators[8][4];
    ub2 lengths[8][4];
    for (int pos = 1; pos <= 8; ++pos) {
        sb2 type = 0;
        // Describing a position past the last column fails, which is how the loop learns the
        // column count.
        if (odescr(cda, pos, nullptr, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) break;
        odefin(cda, pos, reinterpret_cast<ub1*>(buffers[pos - 1]), 16, pos % 2 ? SQLT_STR : SQLT_CHR, -1,
               indicators[pos - 1], nullptr, -1, -1, lengths[pos - 1], nullptr);
    }
    // The second batch is fetched only if the first came back full; a short one already returns
    // the no-data code.
    if (oexfet(cda, 4, 0, 0) == 0) ofen(cda, 4);
    ub1 piece[32];
    ub4 got = 0;
    oflng(cda, 1, piece, sizeof piece, SQLT_LNG, &got, 0);
    ocan(cda);
    return 0;
}
