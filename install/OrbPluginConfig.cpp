// installTOLM.
#include "JavaConfig.h"

#include "ComponentConfigSupport.h"
#include "ShellQuote.h"
#include "httpconf.h"

#include <memory>
#include <string>
#include <unistd.h>

using installer::textOf;

namespace {

// The naming-service folders: readable by all, written only by their owners.
const mode_t orbDirectoryMode = 0755;

}  // namespace

// Does nothing and reports success when the component was not selected. Otherwise the checks run
// before anything is written here, and the first message ends the work.
const char* installTOLM(server_config_s* record)
{
    if (!record->selected[COMPONENT_TOLM]) {
        return nullptr;
    }
    if (const char* message = sanity_check(record, 1, COMPONENT_TOLM)) {
        return message;
    }
    if (const char* message = httpconf_checkuser(record->serverUser)) {
        return message;
    }
    if (!installer::isSet(record->orbDir)) {
        return "ORB directory not specified.";
    }
    // Only the folder is quoted. The variable reference stays outside the quotes, so the shell
    // expands it when the start file runs; for /opt/orb the search path begins with /opt/orb/lib.
    std::string text = "LD_LIBRARY_PATH=" + installer::quoteForShell(record->orbDir) +
                       "/lib:${LD_LIBRARY_PATH}; export LD_LIBRARY_PATH\n";
    if (const char* message = installer::writeStartFile(record, component_names[COMPONENT_TOLM], text)) {
        return message;
    }
    // Giving a folder to another user takes root rights, so other users skip this step.
    if (geteuid() == 0) {
        const char* unknown = nullptr;
        std::unique_ptr<passwd> owner = installer::serverUserAsOwner(record, &unknown);
        if (!owner) {
            return "User name not found";
        }
        // The folders come with the component; where one is missing there is nothing to set.
        std::string tolm = std::string(textOf(record->serverRoot)) + "/tolm";
        std::string nameService = tolm + "/NameService";
        installer::settleDirectory(tolm, false, orbDirectoryMode, nullptr);
        installer::settleDirectory(nameService, false, orbDirectoryMode, nullptr);
        // Only the folder named after the server id is passed an owner; the two above it get none.
        installer::settleDirectory(nameService + "/" + textOf(record->serverId), true, orbDirectoryMode, owner.get());
    }
    // Registration follows the start file and folder steps, so an earlier return leaves the
    // component unregistered by this call.
    if (const char* message = registerPackage(record, COMPONENT_TOLM)) {
        return message;
    }
    createIndexList(record);
    return nullptr;
}
