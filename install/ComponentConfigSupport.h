// What the Java, web-publishing and ORB installers share: when a component is configured, the
// start files of the administration server, the instance's folders and its backup tree.
#pragma once

#include "GeneratedFiles.h"
#include "server_config.h"

#include <memory>
#include <string>

namespace installer {

// A text field of the record as it is written into a file: the empty text for null.
inline const char* textOf(const char* field)
{
    return field != nullptr ? field : "";
}

// Whether an optional text field of the record is set: not null and not empty.
inline bool isSet(const char* field)
{
    return field != nullptr && *field != '\0';
}

// The instance directory's name, "https-<server id>".
std::string instanceDirectoryName(const server_config_s* record);

// "<root>/https-<server id>".
std::string instanceDirectoryPath(const server_config_s* record);

// Whether the component's files are made in this run: in a first installation only when it is not
// installed yet, for a new instance only when it is.
bool configuredInThisRun(const server_config_s* record, int component);

// The last steps of installJava and installWebPub: with the component selected, every instance is
// configured (addConfig) and the component registered; else only the record's instance
// (`configureOne`). Then createIndex runs. Null or the first message.
const char* configureInstances(server_config_s* record, int component, const char* (*configureOne)(server_config_s*));

// Writes "<root>/https-admserv/start-<component>" with `text`. Null, or "Could not write %s (%s).".
const char* writeStartFile(const server_config_s* record, const char* component, const std::string& text);

// The server user's entry when this process runs as root and so can give files to it; null when
// not root. A root process with an unknown server user gets httpconf_checkuser's message in
// *message.
std::unique_ptr<passwd> serverUserAsOwner(const server_config_s* record, const char** message);

// The instance's backup tree, dropped unsaved when the routine fails.
struct BackupTreeDeleter {
    void operator()(ADM_bkTree* tree) const;
};
using OpenBackupTree = std::unique_ptr<ADM_bkTree, BackupTreeDeleter>;

// Saves the tree and closes it. Null, or "Cannot write to %s (%s)" (`form`) naming backups.conf.
const char* saveBackupTree(OpenBackupTree tree, WriteFailureText form);

}  // namespace installer
