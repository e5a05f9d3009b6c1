/*
 * Supplies the steps that component installers run around their own configuration work: deciding
 * whether to act, finding the instance directory, writing start files and saving the backup tree.
 * configureInstances, writeStartFile and saveBackupTree return null for success or a message that
 * the caller passes on. Text made by formatError lives in one shared buffer, so it must be used
 * before the next message is formatted.
 */
#include "ComponentConfigSupport.h"

#include "ADM_bkTree.h"
#include "JavaConfig.h"
#include "httpconf.h"

#include <cstring>
#include <unistd.h>

namespace installer {

std::string instanceDirectoryName(const server_config_s* record)
{
    return std::string("https-") + textOf(record->serverId);
}

std::string instanceDirectoryPath(const server_config_s* record)
{
    return std::string(textOf(record->serverRoot)) + "/" + instanceDirectoryName(record);
}

bool configuredInThisRun(const server_config_s* record, int component)
{
    // Both fields are reduced to true or false first, so an installed value of 2 still matches a
    // newInstance value of 1.
    bool installed = record->installed[component] != 0;
    bool newInstance = record->newInstance != 0;
    return installed == newInstance;
}

const char* configureInstances(server_config_s* record, int component, const char* (*configureOne)(server_config_s*))
{
    bool selected = record->selected[component] != 0;
    if (const char* message = selected ? addConfig(record, component) : configureOne(record)) {
        return message;
    }
    if (selected) {
        if (const char* message = registerPackage(record, component)) {
            return message;
        }
    }
    createIndexList(record);
    return nullptr;
}

const char* writeStartFile(const server_config_s* record, const char* component, const std::string& text)
{
    std::string path = std::string(textOf(record->serverRoot)) + "/https-admserv/start-" + component;
    if (int error = writeWholeFile(path, text, 0644)) {
        return formatError("Could not write %s (%s).", path.c_str(), std::strerror(error));
    }
    return nullptr;
}

// A null result alone is no failure: without root *message stays null too, so callers must test
// *message.
std::unique_ptr<passwd> serverUserAsOwner(const server_config_s* record, const char** message)
{
    *message = nullptr;
    if (geteuid() != 0) {
        return nullptr;
    }
    setpwent();
    const passwd* entry = record->serverUser != nullptr ? getpwnam(record->serverUser) : nullptr;
    if (entry == nullptr) {
        *message = httpconf_checkuser(record->serverUser);
        if (*message == nullptr) {
            *message = formatError("The server can't find user %s, please create it.", textOf(record->serverUser));
        }
        return nullptr;
    }
    // getpwnam's entry sits in storage that later lookups may overwrite, so the two ids are
    // copied; the other fields stay zero or null.
    auto owner = std::make_unique<passwd>();
    owner->pw_uid = entry->pw_uid;
    owner->pw_gid = entry->pw_gid;
    return owner;
}

void BackupTreeDeleter::operator()(ADM_bkTree* tree) const
{
    delete tree;
}

const char* saveBackupTree(OpenBackupTree tree, WriteFailureText form)
{
    // Copied first, because release() gives the tree away and it must not be read after
    // instADM_bk_done.
    std::string list = tree->listPath;
    if (int error = instADM_bk_done(tree.release())) {
        return cannotWriteTo(list, error, form);
    }
    return nullptr;
}

}  // namespace installer
