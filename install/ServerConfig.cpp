// The component table, set_defaults, the record's held texts and the instance's backup tree.
#include "server_config.h"

#include "ADM_bkTree.h"
#include "TextFormat.h"

#include <cstring>

// COMPONENT_COUNT fixes the size: a longer list does not compile, and a shorter one leaves null
// pointers at the end.
const char* const component_names[COMPONENT_COUNT] = {
    "svrcore", "jre", "jdk", "java", "ssjsdb", "webpub", "snmp", "tolm",
};

// Copies the text into the record's list, made on first use, and returns a pointer to the copy. A
// std::list does not move its elements when it grows, so pointers handed out earlier stay valid; a
// vector would break them. Null stays null and adds nothing.
const char* server_config_hold(server_config_s* record, const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    if (!record->heldTexts) {
        record->heldTexts = std::make_shared<std::list<std::string>>();
    }
    record->heldTexts->emplace_back(text);
    return record->heldTexts->back().c_str();
}

// String constants are assigned directly because they live as long as the program; the caller's
// texts and the derived ones go through server_config_hold, so the caller may free its own
// afterwards.
void set_defaults(const char* serverRoot, const char* machineName, server_config_s* record)
{
    record->productDir = "https";
    record->productTitle = "Vantrope Brevenor Server";
    record->serverRoot = server_config_hold(record, serverRoot);
    record->machineName = server_config_hold(record, machineName);

    std::string name = machineName != nullptr ? machineName : "";
    std::string::size_type dot = name.find('.');
    record->serverId = server_config_hold(record, name.substr(0, dot).c_str());

    record->bindAddress = nullptr;
    record->adminPort = 8888;
    // The port is held twice, as text and as a number, and both must change together: the Port
    // line of tavrin.conf is made from the text.
    record->portText = "80";
    record->port = 80;
    record->serverUser = nullptr;
    record->adminUser = nullptr;
    record->adminPassword = nullptr;
    record->newInstance = 0;
    record->jreDir = nullptr;
    record->jdkDir = nullptr;
    record->orbDir = nullptr;

    read_installed_packages(serverRoot, record->installed);
    for (int& flag : record->selected) {
        flag = 0;
    }

    record->dns = "off";
    record->mailHost = "localhost";
    record->security = "off";
    record->certFile = nullptr;
    record->keyFile = nullptr;
    record->ciphers = nullptr;
    record->ssl3Ciphers = nullptr;
    record->aclFile = nullptr;
    record->docRoot = server_config_hold(
        record, installer::formatText("%s/docs", serverRoot != nullptr ? serverRoot : "").c_str());
    record->errorLog = nullptr;
    record->extraConfig = nullptr;
    record->dirBaseDN = nullptr;
    record->dirURL = nullptr;
    record->dirBindDN = nullptr;
    record->dirBindPassword = nullptr;
    record->loadObjects = "obj.conf";
    record->rootObject = "default";
    record->objOverrides = obj_overrides_s{};
}

// With the root "/srv" and the id "www" the list is "/srv/https-www/conf_bk/backups.conf". A null
// root or id counts as empty text.
ADM_bkTree* getBackupTree(server_config_s* record, const char** message)
{
    const char* root = record->serverRoot != nullptr ? record->serverRoot : "";
    std::string list = installer::formatText("%s/https-%s/conf_bk/backups.conf", root,
                                             record->serverId != nullptr ? record->serverId : "");
    return instADM_bk_initTree(root, list.c_str(), 0, message);
}
