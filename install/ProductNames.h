// The names of the server's own programs, files and settings that the configuration routines
// write or hand on, in one place. They are this installation's own names; the README lists them.
#pragma once

namespace installer {

// The server's watchdog program, handed to makeScript as BIN= for the start script.
constexpr const char* kWatchdogProgram = "brevenor-watchdog";

// The server's directory-gateway configuration files, copied from bin/https/install/misc into
// the administration server's config folder.
constexpr const char* kDirectoryGatewayFiles[] = {
    "gateway.conf", "gateway-search.conf", "gateway-entry.conf", "gateway-templates.conf", "gateway-locale.conf",
};

// The host-name pattern of the administration server's admdns parameter: every host, as its
// admip parameter ("*") has every address.
constexpr const char* kAdminHostPattern = "*";

// The URL prefix under which an instance serves the console icons.
constexpr const char* kConsoleIconsPrefix = "/console-icons";

// The indentation of the prompt line in an instance's generated ACL file.
constexpr const char* kAclPromptIndent = "  ";

}  // namespace installer
