// installAdmin and installServer: the administration server and a server instance laid out
// end to end.
#include "ServerInstall.h"

#include "ADM_bkTree.h"
#include "InstanceConfig.h"
#include "InstanceFiles.h"
#include "JavaConfig.h"
#include "PasswordHash.h"
#include "ProductNames.h"
#include "ReplacementFile.h"
#include "ServerPrograms.h"
#include "ShellQuote.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using installer::formatText;
using installer::textOf;

namespace {

using installer::OpenBackupTree;
using installer::WriteFailureText;

// The path of a template the server brings along: the root "/srv" and the name "rotate" give
// "/srv/bin/https/install/misc/rotate".
std::string misc(const char* root, const char* name)
{
    return formatText("%s/bin/https/install/misc/%s", root, name);
}

// The start, stop and restart scripts of the folder `name` under the root, made by the server's
// makeScript from its templates. Its words give the root as the server's programs are given it.
const char* makeScripts(const server_config_s& record, const std::string& name)
{
    // The target and template paths below are built from this form of the root, so a root
    // beginning with '-' reaches makeScript with "./" before it in those words too.
    std::string root = installer::rootForPrograms(record.serverRoot);
    std::string target = root + "/" + name;
    const std::string templates = root + "/bin/https/install/misc/";
    struct Script {
        const char* name;
        std::vector<std::string> words;
    };
    // Each list of words holds the NAME=value settings first, then the template and last the
    // script to make. The ${...} parts of LD_LIBRARY_PATH are passed on literally, since no shell
    // stands between this code and perl to expand them.
    const Script scripts[] = {
        {"start",
         {"ROOT=" + root, std::string("BIN=") + installer::kWatchdogProgram, "SUBDIR=" + target, "NAME=https",
          "LD_LIBRARY_PATH=${SERVER_ROOT}/bin/${PRODUCT_NAME}/lib:${LD_LIBRARY_PATH}", templates + "start",
          target + "/start"}},
        {"stop", {"SUBDIR=" + target, templates + "stop", target + "/stop"}},
        {"restart", {"SUBDIR=" + target, templates + "restart", target + "/restart"}},
    };
    // The first failure ends the loop and leaves the scripts already made in place. A perl that
    // could not be started gives -1 and so counts as a failure as well.
    for (const Script& script : scripts) {
        if (installer::runServerPerl(root, "bin/https/install/misc/makeScript", script.words) != 0) {
            return formatError("Problem creating %s/%s/%s", textOf(record.serverRoot), name.c_str(), script.name);
        }
    }
    return nullptr;
}

// The rotate script of the folder, from the server's, executable.
const char* copyRotate(const char* root, const std::string& folder)
{
    return installer::copyConfigFile(misc(root, "rotate"), folder + "/rotate", 0644, 0755);
}

// An empty backups.conf in the folder's conf_bk, opened as a writable tree.
const char* openNewBackupTree(const char* root, const std::string& folder, WriteFailureText form, OpenBackupTree* tree)
{
    std::string list = folder + "/conf_bk/backups.conf";
    // The list is emptied before the tree is opened, so entries left by an earlier installation
    // are not read back in. The result is an error number, with 0 for success.
    if (int failure = installer::writeWholeFile(list, "", 0644)) {
        return installer::cannotWriteTo(list, failure, form);
    }
    // The caller's tree object takes over the new tree. A null result leaves it empty, which the
    // next line turns into the message.
    tree->reset(instADM_bk_initTree(root, list.c_str(), 0));
    return *tree ? nullptr : "Cannot create backup tree.";
}

// mime.types of the instance directory `instance` (under the root), in config and conf_bk,
// registered.
const char* copyMimeTypes(const char* root, const std::string& instance, ADM_bkTree* tree)
{
    std::string source = misc(root, "mime.types");
    // Both copies come from the same source, so the backup equals the live file from the start.
    for (const char* folder : {"config", "conf_bk"}) {
        if (const char* message = installer::copyConfigFile(
                source, formatText("%s/%s/%s/mime.types", root, instance.c_str(), folder), 0644)) {
            return message;
        }
    }
    // The tree gets paths relative to the root, such as "https-www/conf_bk/mime.types", while the
    // copies above needed full paths. The conf_bk copy is the listed file and the config copy goes
    // with it.
    std::string listed = instance + "/conf_bk/mime.types";
    std::string extra = instance + "/config/mime.types";
    if (instADM_bk_addFile(tree, nullptr, listed.c_str(), extra.c_str(), nullptr) != 0) {
        return "Could not create backup for mime.types";
    }
    return nullptr;
}

// Null holds none of the characters, so unset record fields pass this test.
bool holdsAny(const char* text, const char* characters)
{
    return text != nullptr && std::strpbrk(text, characters) != nullptr;
}

// dbswitch.conf in "<root>/userdb", readable by the server user alone: it holds the bind password.
const char* writeDbswitch(const server_config_s& record, const char* root)
{
    // The URL and the bind DN are written as they stand: a line end would start a line of its own.
    if (holdsAny(record.dirURL, "\r\n") || holdsAny(record.dirBindDN, "\r\n")) {
        return "Problem creating dbswitch.conf";
    }
    // dbswitchText escapes the base DN and writes the password as base64. Neither form can contain
    // a line end, which is why only the URL and the bind DN are tested above.
    std::string text = dbswitchText(record.dirURL, record.dirBaseDN, record.dirBindDN, record.dirBindPassword);
    if (installer::writeFileWithMode(formatText("%s/userdb/dbswitch.conf", root), text, 0600, record.serverUser) != 0) {
        return "Problem creating dbswitch.conf";
    }
    return nullptr;
}

// admpw: the administrator and the {SHA} hash of the password, without a line end. A name that
// would break admpw or the ACL that names it, or no password, makes no file.
const char* writeAdmpw(const server_config_s& record, const std::string& admin)
{
    const char* user = record.adminUser;
    // A ':' would end the name early in admpw, a double quote would close the quoted name in the
    // ACL, and a line end would start another entry.
    if (!installer::isSet(user) || holdsAny(user, ":\"\r\n") || !installer::isSet(record.adminPassword)) {
        return "Problem creating admpw file";
    }
    // The hash is heap text that must go back through free(); the holder does that on each way
    // out, the failed write included.
    std::unique_ptr<char, decltype(&std::free)> hash(https_sha1_pw_enc(record.adminPassword), &std::free);
    if (!hash) {
        return "Problem creating admpw file";
    }
    std::string text = std::string(user) + ":" + hash.get();
    if (installer::writeFileWithMode(admin + "/config/admpw", text, 0600, record.serverUser) != 0) {
        return "Problem creating admpw file";
    }
    return nullptr;
}

// startconsole, only when nothing is at its path; it is skipped when it cannot be made.
const char* writeStartConsole(const server_config_s& record, const char* root)
{
    std::string path = formatText("%s/startconsole", root);
    struct stat info;
    // lstat looks at the path itself, so even a symbolic link that leads nowhere counts as present
    // and is left alone.
    if (lstat(path.c_str(), &info) == 0) {
        return nullptr;
    }
    // The script starts the administration server and then the browser, with '&' so that it does
    // not wait for the browser to close. The start path and the URL are each quoted as one shell
    // word.
    std::string text = "#!/bin/sh\n" + installer::quoteForShell(formatText("%s/https-admserv/start", root)) +
                       "\necho \"Launching browser....\"\nvantrope " +
                       installer::quoteForShell(formatText("http://%s:%s/", textOf(record.machineName),
                                                           textOf(record.portText))) +
                       " &\n";
    installer::ReplacementFile file(path, 0755);
    // Only a failure to open the new file is passed over. Once it is open, a failing mode, write
    // or commit is reported.
    if (!file.isOpen()) {
        return nullptr;
    }
    // The tests run in order and stop at the first failure, so commit does not put an incomplete
    // script at the path.
    if (!file.setMode(0755) || !file.write(text) || !file.commit()) {
        return installer::cannotWriteTo(path, errno, WriteFailureText::FullStop);
    }
    return nullptr;
}

}  // namespace

// Runs its steps in a fixed order and returns the message of the first that fails, without undoing
// the earlier ones. svrcore is registered only after the files are made, so a run that fails
// before that leaves it unregistered.
const char* installAdmin(server_config_s* record)
{
    if (record->installed[COMPONENT_SVRCORE]) {
        return nullptr;
    }
    if (const char* message = sanity_check(record, 0, 0)) {
        return message;
    }
    const char* root = textOf(record->serverRoot);
    std::string admin = formatText("%s/https-admserv", root);
    // These folders come before everything else because the later steps write into them:
    // dbswitch.conf and certmap.conf into userdb, the scripts into https-admserv, admpw into
    // config and backups.conf into conf_bk.
    for (const std::string& folder : {formatText("%s/alias", root), admin, admin + "/config", admin + "/conf_bk",
                                      admin + "/logs", formatText("%s/userdb", root)}) {
        if (const char* message = httpconf_mkdir_p(folder.c_str(), 0755)) {
            return message;
        }
    }
    if (const char* message = writeDbswitch(*record, root)) {
        return message;
    }
    if (const char* message = makeScripts(*record, "https-admserv")) {
        return message;
    }
    if (const char* message = copyRotate(root, admin)) {
        return message;
    }
    // Needs the logs folder made above.
    chownlogs(admin.c_str(), record->serverUser);
    if (const char* message = writeAdmpw(*record, admin)) {
        return message;
    }
    if (const char* message = set_servers_lst_entry(root, record->productDir, record->productTitle)) {
        return message;
    }

    // One tree serves the whole run: create_admin_tavrin, create_admin_obj and copyMimeTypes
    // register their files in it, and saveBackupTree writes it out near the end. A return in
    // between skips that save.
    OpenBackupTree tree;
    if (const char* message = openNewBackupTree(root, admin, WriteFailureText::FullStop, &tree)) {
        return message;
    }
    if (const char* message = create_admin_tavrin(root, record, tree.get())) {
        return message;
    }
    if (const char* message = create_admin_obj(root, record, tree.get())) {
        return message;
    }
    if (const char* message = chownacl(root, record->serverId, record->serverUser)) {
        return message;
    }
    // There is no result to test: without this page the installation still goes on.
    create_admin_denymsg(formatText("%s/httpacl/admin-denymsg.html", root).c_str());
    if (const char* message = copyMimeTypes(root, "https-admserv", tree.get())) {
        return message;
    }
    // These files are copied into config only. Unlike mime.types they get no conf_bk copy and are
    // not registered in the tree.
    for (const char* name : installer::kDirectoryGatewayFiles) {
        if (const char* message = installer::copyConfigFile(misc(root, name), admin + "/config/" + name, 0644)) {
            return message;
        }
    }
    if (const char* message =
            installer::copyConfigFile(misc(root, "certmap.conf"), formatText("%s/userdb/certmap.conf", root), 0644)) {
        return message;
    }
    // vt-cron.conf names cron.conf by its full path, so with the root "/srv" its first line is
    // "ConfFile /srv/https-admserv/config/cron.conf". cron.conf itself starts with a single empty
    // line, and the two paths must stay in step.
    const std::pair<std::string, std::string> cronFiles[] = {
        {admin + "/config/vt-cron.conf", formatText("ConfFile %s/https-admserv/config/cron.conf\nDir /tmp\nStatus on\n", root)},
        {admin + "/config/cron.conf", "\n"},
    };
    for (const auto& file : cronFiles) {
        if (int failure = installer::writeWholeFile(file.first, file.second, 0644)) {
            return installer::cannotWriteTo(file.first, failure, WriteFailureText::FullStop);
        }
    }
    if (const char* message = writeStartConsole(*record, root)) {
        return message;
    }
    // The tree is handed over here and must not be used afterwards, so each file to be registered
    // has to be added before this point.
    if (const char* message = installer::saveBackupTree(std::move(tree), WriteFailureText::FullStop)) {
        return message;
    }
    if (const char* message = registerPackage(record, COMPONENT_SVRCORE)) {
        return message;
    }
    // Comes after the registration, and its outcome does not change the result: null is returned
    // either way.
    createIndexList(record);
    return nullptr;
}

// Like installAdmin it stops at the first failing step and keeps what was made. The write-failure
// messages use the Plain form here and the FullStop form there.
const char* installServer(server_config_s* record)
{
    // The flag is read from the record, so the administration server must be installed, and the
    // record must show it, before an instance can be made.
    if (!record->installed[COMPONENT_SVRCORE]) {
        return "Server core not installed!";
    }
    // Either condition is enough to go on. With svrcore selected but no new instance, the
    // instance's files are written and the function ends before the Java, web-publishing and
    // plug-in steps.
    if (!record->selected[COMPONENT_SVRCORE] && !record->newInstance) {
        return nullptr;
    }
    if (const char* message = sanity_check(record, 1, 0)) {
        return message;
    }
    const char* root = textOf(record->serverRoot);
    std::string name = formatText("https-%s", textOf(record->serverId));
    std::string instance = formatText("%s/%s", root, name.c_str());
    // The instance folder stands first so that the other three have their parent. errno is used
    // for the message right after the failed call, before another call can change it.
    for (const std::string& folder : {instance, instance + "/config", instance + "/conf_bk", instance + "/logs"}) {
        if (httpconf_mkdir(folder.c_str(), 0755) != 0) {
            return formatError("Could not create directory %s (%s).", folder.c_str(), std::strerror(errno));
        }
    }
    if (const char* message = makeScripts(*record, name)) {
        return message;
    }
    if (const char* message = copyRotate(root, instance)) {
        return message;
    }
    chownlogs(instance.c_str(), record->serverUser);

    OpenBackupTree tree;
    if (const char* message = openNewBackupTree(root, instance, WriteFailureText::Plain, &tree)) {
        return message;
    }
    if (const char* message = create_tavrin(record, tree.get())) {
        return message;
    }
    if (const char* message = create_obj(record, tree.get())) {
        return message;
    }
    // Must follow create_tavrin, which prepares the generated ACL file whose owner is set here.
    if (const char* message = chownacl(root, record->serverId, record->serverUser)) {
        return message;
    }
    if (const char* message = copyMimeTypes(root, name, tree.get())) {
        return message;
    }
    if (const char* message = make_homepage(root, record)) {
        return message;
    }
    // Saved before the newInstance test, so both ways out leave a stored list. The component
    // installers below receive only the record and cannot add to this tree.
    if (const char* message = installer::saveBackupTree(std::move(tree), WriteFailureText::Plain)) {
        return message;
    }
    if (!record->newInstance) {
        return nullptr;
    }
    if (const char* message = installJava(record)) {
        return message;
    }
    if (const char* message = installWebPub(record)) {
        return message;
    }
    // The last installer's message, or null, is the result of the whole function.
    return installTOLM(record);
}
