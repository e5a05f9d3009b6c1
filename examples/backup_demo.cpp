// The demo of a server instance's configuration backups: one operation on the instance's backup
// tree per run, as the instance installers and the administration server perform them.
//
//   ssjsdb-backup-demo <server root> <server id> add <path> <live path>
//   ssjsdb-backup-demo <server root> <server id> backup <comment>
//   ssjsdb-backup-demo <server root> <server id> expire <maximum tags>
//   ssjsdb-backup-demo <server root> <server id> restore <name> <version>
//   ssjsdb-backup-demo <server root> <server id> restore-time <time>
//   ssjsdb-backup-demo <server root> <server id> commit
#include "ADM_bkTree.h"
#include "server_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: ssjsdb-backup-demo <server root> <server id> "
                         "add <path> <live path> | backup <comment> | expire <maximum tags> | "
                         "restore <name> <version> | restore-time <time> | commit\n");
    return 2;
}

int failed(const char* what, int error)
{
    std::fprintf(stderr, "%s failed (%s)\n", what, error > 0 ? std::strerror(error) : "see above");
    return 1;
}

void reportRestored(void*, ADM_bkTree* tree, int index, int version)
{
    std::printf("restored %s version %d\n", tree->files[static_cast<size_t>(index)].name.c_str(), version);
}

void reportFailure(void*, ADM_bkTree* tree, int index, int version)
{
    std::printf("could not restore %s version %d\n", tree->files[static_cast<size_t>(index)].name.c_str(), version);
}

int run(ADM_bkTree* tree, const std::string& command, int count, char** words)
{
    if (command == "add" && count == 2) {
        int error = instADM_bk_addFile(tree, nullptr, words[0], words[1], nullptr);
        return error != 0 ? failed("add", error) : 0;
    }
    if (command == "backup" && count == 1) {
        int error = instADM_bk_doBackups(tree, words[0]);
        return error != 0 ? failed("backup", error) : 0;
    }
    if (command == "expire" && count == 1) {
        instADM_bk_setMaxTags(tree, std::atoi(words[0]));
        instADM_bk_expire(tree);
        return 0;
    }
    if (command == "restore" && count == 2) {
        int error = instADM_bk_restoreFile(tree, instADM_bk_findFile(tree, words[0]), std::atoi(words[1]));
        return error != 0 ? failed("restore", error) : 0;
    }
    if (command == "restore-time" && count == 1) {
        int failure = instADM_bk_restoreToTime(tree, std::atol(words[0]), reportFailure, reportRestored, nullptr);
        return failure != 0 ? failed("restore-time", 0) : 0;
    }
    if (command == "commit" && count == 0) {
        return instADM_commitBackups(tree) != 0 ? failed("commit", 0) : 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        return usage();
    }
    server_config_s record{};
    set_defaults(argv[1], argv[2], &record);
    const char* message = nullptr;
    ADM_bkTree* tree = getBackupTree(&record, &message);
    if (tree == nullptr) {
        std::fprintf(stderr, "%s\n", message != nullptr ? message : "Cannot open the backup list");
        return 1;
    }
    int status = run(tree, argv[3], argc - 4, argv + 4);
    int closed = instADM_bk_done(tree);
    return status != 0 ? status : closed != 0 ? failed("writing the list", closed) : 0;
}
