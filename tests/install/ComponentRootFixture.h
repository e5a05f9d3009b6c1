// A server root in a temporary folder for the Java, web-publishing and ORB installers: a sample
// root with a recording createIndex, the administration server's folders, instances with their
// config, conf_bk (holding an empty backups.conf) and obj.conf, and a record for the instance
// "www" of "www.example.com". Golden files are read from the java-golden folder beside this
// source, with "@ROOT@" standing for the server root.
#pragma once

#include "TestSupport.h"
#include "server_config.h"

#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace installtest {

// The text, or "(null)".
std::string message(const char* text);

// The permission bits of the path itself (0 when it is missing).
mode_t modeOf(const std::string& path);

// `mode` less the process umask: the mode of a file made new.
mode_t lessUmask(mode_t mode);

// The user the tests hand the server to: nobody when running as root, else this process's user.
std::string serverUserName();

// The golden file `name` with "@ROOT@" replaced by `root`.
std::string golden(const std::string& name, const std::string& root);

// "obj.conf" text whose document-root line names `docRoot`.
std::string objConfNaming(const std::string& docRoot);

// Gives the folder and everything below it to uid and gid (links themselves, never their targets).
void giveTreeTo(const std::string& path, uid_t uid, gid_t gid);

class ComponentRoot {
public:
    // The root is "<temporary folder>/<rootName>".
    explicit ComponentRoot(const std::string& rootName = "root", TempDir::Reach reach = TempDir::Reach::Owner);
    ComponentRoot(const ComponentRoot&) = delete;
    ComponentRoot& operator=(const ComponentRoot&) = delete;

    const std::string& root() const { return sample_.path(); }
    std::string operator/(const std::string& name) const { return root() + "/" + name; }
    // "<root>/https-<id>".
    std::string instance(const std::string& id) const { return root() + "/https-" + id; }

    // Makes https-<id> with config, conf_bk (an empty backups.conf) and logs, and config/obj.conf
    // holding `objConf`.
    void addInstance(const std::string& id, const std::string& objConf);

    // The number of createIndex runs so far.
    size_t createIndexRuns() const { return sample_.calls().size(); }

    // The files under backup in the instance's backups.conf, as "name path extra-path", in order.
    std::vector<std::string> backups(const std::string& id) const;

    // setup/installed.pkg as it stands ("" when missing).
    std::string packageList() const;

    server_config_s record{};

private:
    TempDir dir_;
    SampleServerRoot sample_;
};

}  // namespace installtest
