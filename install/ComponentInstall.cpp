// sanity_check, installDummy, createIndexList and the runs of the server's perl.
#include "server_config.h"

#include "ProgramRunner.h"
#include "ServerPrograms.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cstring>

namespace {

// The characters a shell would interpret, in the order they are tested.
const char shellCharacters[] = "/ &;`'\"|*!?~<>^()[]{}$\\";

// A line end (or another control character) in a value written into the line-based
// configuration files would break them.
bool isControlCharacter(char c)
{
    // char may be signed: 0xE9 would then be negative and pass for a control character. As an
    // unsigned byte it is 233 and is accepted.
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool refusedInId(char c)
{
    // strchr also matches the terminating zero, so callers stop at the end of the text before
    // testing.
    return std::strchr(shellCharacters, c) != nullptr || isControlCharacter(c);
}

bool holdsControlCharacter(const char* text)
{
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (isControlCharacter(*c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace installer {

std::string rootForPrograms(const char* root)
{
    std::string text = root != nullptr ? root : "";
    // A root such as "-srv" becomes "./-srv", so a program given it as an argument doesn't take it
    // for an option.
    return (!text.empty() && text[0] == '-') ? "./" + text : text;
}

int runServerPerl(const std::string& root, const std::string& script, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {root + "/bin/https/perl/perl", root + "/" + script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram(words);
}

}  // namespace installer

// The checks stop at the first problem and return null when none is found. The id goes first
// because it becomes part of the instance path: "a/b" is refused for its '/' before any path is
// built.
const char* sanity_check(server_config_s* record, int instanceForm, int idOnly)
{
    const char* id = record->serverId != nullptr ? record->serverId : "";
    for (const char* c = id; *c != '\0'; ++c) {
        if (refusedInId(*c)) {
            return formatError("You used a shell-specific character in your server id (the character was %c).", *c);
        }
    }
    // Any nonzero value, including the -1 from installDummy, ends the checks here.
    if (idOnly) {
        return nullptr;
    }
    // Null values pass this loop; a null or relative document root is caught by the last check.
    const std::pair<const char*, const char*> written[] = {
        {record->machineName, "machine name"}, {record->serverRoot, "server root"}, {record->docRoot, "document root"}};
    for (const auto& value : written) {
        if (holdsControlCharacter(value.first)) {
            return formatError("You used a control character in your %s.", value.second);
        }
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
    // The index is tested before it reaches the installed and selected arrays.
    if (index < 0 || index >= COMPONENT_COUNT) {
        return "Cannot register package";
    }
    // An installed component returns success at once, with no id check and no index run.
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
    // Runs for an unselected component as well, but not after a failed registration.
    createIndexList(record);
    return nullptr;
}

void createIndexList(server_config_s* record)
{
    std::string root = installer::rootForPrograms(record->serverRoot);
    // The results of both runs are dropped, so a failing script doesn't stop the caller.
    installer::runServerPerl(root, "bin/https/bin/createIndex", {"-a", root});
    installer::runServerPerl(root, "bin/https/bin/createIndex", {"-s", root});
}
