// sanity_check, installDummy, createIndexList.
#include "server_config.h"

#include "ProgramRunner.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cstring>

namespace {

// The characters a shell would interpret, in the order they are tested.
const char shellCharacters[] = "/ &;`'\"|*!?~<>^()[]{}$\\";

// A control character in an id would break the line-based files the id is written into.
bool refusedInId(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return std::strchr(shellCharacters, c) != nullptr || byte < 0x20 || byte == 0x7F;
}

// A root that begins with '-' would be read as options by perl and by createIndex.
std::string safeRoot(const char* root)
{
    std::string text = root != nullptr ? root : "";
    return (!text.empty() && text[0] == '-') ? "./" + text : text;
}

}  // namespace

const char* sanity_check(server_config_s* record, int instanceForm, int idOnly)
{
    const char* id = record->serverId != nullptr ? record->serverId : "";
    for (const char* c = id; *c != '\0'; ++c) {
        if (refusedInId(*c)) {
            return formatError("You used a shell-specific character in your server id (the character was %c).", *c);
        }
    }
    if (idOnly) {
        return nullptr;
    }
    if (const char* message = httpconf_checkuser(record->serverUser)) {
        return message;
    }
    if (const char* message = httpconf_checkport(record->bindAddress, record->portText)) {
        return message;
    }
    std::string instance = instanceForm
        ? installer::formatText("%s/%s-%s", record->serverRoot, record->productDir, id)
        : installer::formatText("%s/%s", record->serverRoot, id);
    if (httpconf_exists(instance.c_str())) {
        return "Server root identifier already exists.";
    }
    if (record->docRoot == nullptr || record->docRoot[0] != '/') {
        return "Document root must be an absolute path.";
    }
    return nullptr;
}

const char* installDummy(server_config_s* record, int index)
{
    if (index < 0 || index >= COMPONENT_COUNT) {
        return "Cannot register package";
    }
    if (record->installed[index]) {
        return nullptr;
    }
    if (const char* message = sanity_check(record, 1, -1)) {
        return message;
    }
    if (record->selected[index]) {
        if (const char* message = registerPackage(record, index)) {
            return message;
        }
    }
    createIndexList(record);
    return nullptr;
}

void createIndexList(server_config_s* record)
{
    std::string root = safeRoot(record->serverRoot);
    std::string perl = root + "/bin/https/perl/perl";
    std::string script = root + "/bin/https/bin/createIndex";
    installer::runProgram({perl, script, "-a", root});
    installer::runProgram({perl, script, "-s", root});
}
