/*
 * Turns the command line into one installation run. The options yield a script and perhaps a log
 * path; the script must hold a component section, a server root and a machine name, and these fill
 * the configuration record handed to the install step. The log opens only once the root is known,
 * because its default path lies under it, so earlier failures reach standard error alone.
 */
#include "InstallerDriver.h"

#include "InstallLog.h"
#include "NVPair.h"
#include "TextFormat.h"
#include "server_config.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const logComponent = "Brevenor";
const char* const successText = "VBS SSJS Database Support installed successfully.";

}  // namespace

int runInstaller(int argc, char** argv)
{
    std::string scriptPath;
    std::unique_ptr<NVPair> script;
    bool haveLogPath = false;
    std::string logPath;

    // Standard error holds only the installer's own texts.
    opterr = 0;
    // getopt keeps its position in this global, so it is reset to scan from the first argument.
    optind = 1;
    int option;
    // When -f or -l is repeated, the last one counts. -r is accepted but changes nothing here.
    while ((option = getopt(argc, argv, "l:f:r")) != -1) {
        if (option == 'f') {
            scriptPath = optarg;
            script = std::make_unique<NVPair>(optarg);
        } else if (option == 'l') {
            haveLogPath = true;
            logPath = optarg;
        }
    }

    if (!script) {
        std::fprintf(stderr, "ERROR: No installation script specified.\n");
        return 1;
    }
    // The section is looked up only in a script that has content; an empty script and a missing
    // section end in the same message.
    std::unique_ptr<NVPair> section = script->isEmpty() ? nullptr : script->getSection("Brevenor");
    if (!section) {
        std::fprintf(stderr, "ERROR: Installation script [%s] not found or invalid.\n", scriptPath.c_str());
        return 1;
    }
    // An empty root would put every file under the system's own root directory.
    const char* root = script->get("ServerRoot");
    if (root == nullptr || *root == '\0') {
        std::fprintf(stderr, "ERROR: Server root not specified in installation script [%s].\n", scriptPath.c_str());
        return 1;
    }

    if (!haveLogPath) {
        logPath = installer::formatText("%s/setup/%s", root, "install.log");
    }
    auto log = std::make_unique<InstallLog>(logPath.c_str());
    // The log needs no check first, because logMessage does nothing when none could be opened.
    log->logMessage("Start", logComponent, "Installing VBS SSJS Database Support...");

    // An empty name would give an empty server id: it counts as no name.
    const char* machine = script->get("FullMachineName");
    if (machine == nullptr || *machine == '\0') {
        std::fprintf(stderr, "ERROR: Machine name not specified in installation script [%s].", scriptPath.c_str());
        log->logMessage("Fatal", logComponent, "Machine name not specified in installation script [%s].",
                        scriptPath.c_str());
        return 1;
    }

    server_config_s record{};
    set_defaults(root, machine, &record);
    // The selection is set after the defaults, so the script's component list decides each flag.
    for (int i = 0; i < COMPONENT_COUNT; ++i) {
        record.selected[i] = section->inList("Components", component_names[i]) ? 1 : 0;
    }

    if (const char* message = installDummy(&record, COMPONENT_SSJSDB)) {
        // Copies the message before anything else runs, so the log line does not depend on the
        // buffer it came from.
        std::string text = message;
        std::fprintf(stderr, "ERROR: %s\n", text.c_str());
        log->logMessage("Fatal", logComponent, "%s.", text.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s\n", successText);
    log->logMessage("Info", logComponent, "%s", successText);
    return 0;
}
