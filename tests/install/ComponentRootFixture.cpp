/*
 * Builds the server root that the component tests install into and gives them the helpers to check
 * the result. The constructor makes the sample root, fills the record with defaults and adds the
 * administration folders; addInstance then adds one instance at a time. After an installer has
 * run, backups and packageList turn the files on disk into plain values, and golden and
 * objConfNaming supply the expected texts.
 */
#include "ComponentRootFixture.h"

#include "ADM_bkTree.h"

#include <filesystem>
#include <csignal>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace installtest {

std::string message(const char* text)
{
    return text != nullptr ? text : "(null)";
}

mode_t modeOf(const std::string& path)
{
    struct stat info;
    // lstat describes a link itself and not its target. The mask 07777 keeps the set-id and sticky
    // bits along with the permissions, so an existing path with mode 0 looks the same as a missing
    // one.
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

mode_t lessUmask(mode_t mode)
{
    // The mask can be read only by setting one, so it is 0 until the next line restores it, and no
    // file may be created in between. With a umask of 022, 0666 becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

std::string serverUserName()
{
    if (runningAsRoot()) {
        return "nobody";
    }
    const passwd* self = getpwuid(geteuid());
    if (self == nullptr) {
        throw std::runtime_error("this process's user has no name");
    }
    return self->pw_name;
}

std::string golden(const std::string& name, const std::string& root)
{
    std::string source = __FILE__;
    std::string text = readFile(source.substr(0, source.rfind('/')) + "/java-golden/" + name);
    const std::string placeholder = "@ROOT@";
    // The search goes on behind the inserted root, so a root that itself contains the placeholder
    // cannot make the loop run for ever.
    for (std::string::size_type at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + root.size())) {
        text.replace(at, placeholder.size(), root);
    }
    return text;
}

std::string objConfNaming(const std::string& docRoot)
{
    return "Init fn=load-types mime-types=mime.types\n"
           "\n<Object name=default>\n"
           "NameTrans fn=document-root root=\"" + docRoot + "\"\n"
           "PathCheck fn=unix-uri-clean\n"
           "</Object>\n\n";
}

void giveTreeTo(const std::string& path, uid_t uid, gid_t gid)
{
    // The iterator below yields only what is inside the folder, so the folder itself is changed
    // first.
    if (lchown(path.c_str(), uid, gid) != 0) {
        throw std::runtime_error("lchown failed: " + path);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (lchown(entry.path().c_str(), uid, gid) != 0) {
            throw std::runtime_error("lchown failed: " + entry.path().string());
        }
    }
}

// dir_ is declared before sample_ and so is built first and destroyed last, which the sample root
// needs because it lies inside that folder.
ComponentRoot::ComponentRoot(const std::string& rootName, TempDir::Reach reach)
    : dir_(reach), sample_(dir_ / rootName)
{
    set_defaults(root().c_str(), "www.example.com", &record);
    // The string from serverUserName() ends with this statement, so the record gets the pointer
    // that server_config_hold returns and not one into the temporary.
    record.serverUser = server_config_hold(&record, serverUserName().c_str());
    for (const char* folder : {"config", "conf_bk", "logs"}) {
        makeDirectories(root() + "/https-admserv/" + folder);
    }
}

void ComponentRoot::addInstance(const std::string& id, const std::string& objConf)
{
    std::string directory = instance(id);
    for (const char* folder : {"config", "conf_bk", "logs"}) {
        makeDirectories(directory + "/" + folder);
    }
    writeFile(directory + "/conf_bk/backups.conf", "");
    writeFile(directory + "/config/obj.conf", objConf);
}

std::vector<std::string> ComponentRoot::backups(const std::string& id) const
{
    std::vector<std::string> listed;
    std::string list = instance(id) + "/conf_bk/backups.conf";
    ADM_bkTree* tree = instADM_bk_initTree(root().c_str(), list.c_str(), 1);
    // The marker keeps a list that cannot be read apart from one that is empty.
    if (tree == nullptr) {
        return {"(unreadable)"};
    }
    for (const ADM_bkFile& file : tree->files) {
        listed.push_back(file.name + " " + file.path + " " + (file.hasExtraPath ? file.extraPath : "-"));
    }
    // The entries were joined into strings of their own above, so the result does not depend on
    // the tree after this call.
    instADM_bk_done(tree);
    return listed;
}

std::string ComponentRoot::packageList() const
{
    return exists(root() + "/setup/installed.pkg") ? readFile(root() + "/setup/installed.pkg") : "";
}

}  // namespace installtest
