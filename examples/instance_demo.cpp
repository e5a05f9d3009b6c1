// The demo of the administration server and instance installers: lays out the administration
// server and one instance on a server root, as a first installation of the server core does.
//
//   ssjsdb-instance-demo <server root> <machine name> <server user> <administrator>
//
// The administrator's password is read from the first line of standard input, so that it shows
// in no command line. The administration server and the instance each listen on a free port
// that the demo picks.
#include "InstUtil.h"
#include "ServerInstall.h"
#include "server_config.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: ssjsdb-instance-demo <server root> <machine name> <server user> <administrator>"
                             " (the password on standard input)\n");
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    // Each line out before the server's programs write theirs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    server_config_s record{};
    set_defaults(argv[1], argv[2], &record);
    record.serverUser = argv[3];
    record.adminUser = argv[4];
    record.adminPassword = password.c_str();
    record.selected[COMPONENT_SVRCORE] = 1;

    std::string adminPort = std::to_string(InstUtil::guessPort());
    record.portText = adminPort.c_str();
    record.port = std::stoi(adminPort);
    std::printf("the administration server on port %s\n", adminPort.c_str());
    if (const char* message = installAdmin(&record)) {
        std::fprintf(stderr, "installAdmin: %s\n", message);
        return 1;
    }
    std::printf("installAdmin: done\n");

    std::string port;
    do {
        port = std::to_string(InstUtil::guessPort());
    } while (port == adminPort);
    record.portText = port.c_str();
    record.port = std::stoi(port);
    std::printf("the instance %s on port %s\n", record.serverId, port.c_str());
    if (const char* message = installServer(&record)) {
        std::fprintf(stderr, "installServer: %s\n", message);
        return 1;
    }
    std::printf("installServer: done\n");
    return 0;
}
