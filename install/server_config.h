// The server-configuration record of one server root and one server instance, the package list
// "setup/installed.pkg", and the routines that check the server id, register a component, run
// the server's createIndex script and open the instance's backup tree. The checks and
// installers return null on success and a message text on failure (formatError's buffer or a
// constant).
#pragma once

#include <list>
#include <memory>
#include <string>

struct ADM_bkTree;

// The package components, in the order of setup/installed.pkg.
enum {
    COMPONENT_SVRCORE = 0,
    COMPONENT_JRE = 1,
    COMPONENT_JDK = 2,
    COMPONENT_JAVA = 3,
    COMPONENT_SSJSDB = 4,
    COMPONENT_WEBPUB = 5,
    COMPONENT_SNMP = 6,
    COMPONENT_TOLM = 7,
    COMPONENT_COUNT = 8,
};

// The component names by index: svrcore, jre, jdk, java, ssjsdb, webpub, snmp, tolm.
extern const char* const component_names[COMPONENT_COUNT];

// Optional texts for obj.conf: a "...Params" text replaces the parameters of a default line, a
// "...Text" replaces a whole default line, an "extra..." text is added where it belongs. Every
// one is written as plain text, never used as a format. Null: not set.
struct obj_overrides_s {
    const char* initClfParams;
    const char* flexInitParams;
    const char* loadTypesParams;
    const char* extraInit;
    const char* iconsParams;
    const char* consoleIconsParams;
    const char* extraNameTrans;
    const char* documentRootText;
    const char* findPathinfoParams;
    const char* findIndexParams;
    const char* extraPathCheck;
    const char* typeByExtensionParams;
    const char* forceTypeParams;
    const char* extraObjectType;
    const char* extraService;
    const char* imagemapParams;
    const char* indexCommonParams;
    const char* sendFileParams;
    const char* commonLogParams;
    const char* flexLogParams;
    const char* addLogText;
    const char* extraAfterAddLog;
    const char* cgiForceTypeParams;
    const char* sendCgiParams;
    const char* extraCgi;
    const char* extraAtEnd;
};

// Everything the installers and file generators need to know. Value-initialise it
// (`server_config_s record{};`) before set_defaults. Text fields are null when not set; the
// texts set_defaults makes are kept in `heldTexts`, which copies of the record share, so they
// live as long as the record or any copy of it. Callers that set a field themselves keep its
// text alive (or hold it with server_config_hold).
struct server_config_s {
    const char* productDir;       // "https": instance directories "https-<id>", bin/https
    const char* productTitle;     // title in servers.lst
    const char* serverRoot;
    const char* machineName;      // fully qualified host name
    const char* serverId;         // instance name: the machine name up to its first '.'
    const char* bindAddress;      // null: any address
    const char* portText;         // as written into the files and tested
    int port;
    int adminPort;
    const char* serverUser;
    const char* adminUser;
    const char* adminPassword;    // a secret: never logged or shown
    int installed[COMPONENT_COUNT];
    int selected[COMPONENT_COUNT];
    int newInstance;              // a further instance in an existing installation
    const char* jreDir;
    const char* jdkDir;           // its jre subdirectory wins over jreDir
    const char* orbDir;
    const char* dns;              // "off", "on" or "nolog"
    const char* mailHost;
    const char* security;
    const char* certFile;
    const char* keyFile;
    const char* ciphers;          // null: the built-in list
    const char* ssl3Ciphers;      // null: the built-in list
    const char* aclFile;          // null: the generated ACL file
    const char* docRoot;
    const char* errorLog;         // null: logs/errors of the instance
    const char* extraConfig;      // written as it stands after the ACLFile line
    const char* dirBaseDN;
    const char* dirURL;
    const char* dirBindDN;
    const char* dirBindPassword;  // a secret: never logged or shown
    const char* loadObjects;
    const char* rootObject;
    obj_overrides_s objOverrides;
    std::shared_ptr<std::list<std::string>> heldTexts;
};

// Keeps a copy of `text` as long as the record or a copy of it lives and returns it (null for
// null).
const char* server_config_hold(server_config_s* record, const char* text);

// Fills the record with the defaults for the server root and machine name: product "https",
// title, server id, port 80, administration port 8888, the installed flags from
// "<root>/setup/installed.pkg" (all 0 without it), the selected flags cleared, and the rest.
void set_defaults(const char* serverRoot, const char* machineName, server_config_s* record);

// Reads "<root>/setup/installed.pkg" into `installed`: up to eight "<number>:" fields, as far as
// they are well formed; missing flags are 0. Only a regular file is read (a link, a device or a
// pipe there reads as no flags). Returns the number of flags read.
int read_installed_packages(const char* serverRoot, int installed[COMPONENT_COUNT]);

// Marks component `index` installed and rewrites "<root>/setup/installed.pkg" whole with all
// eight flags (never leaving it half written), keeping the flags other installers wrote since
// the record was filled (they are copied into the record too): the setup folder is locked from
// reading the list to replacing it. Null, or "Cannot register package" (the flag in memory stays
// set), also when the list is not a regular file.
const char* registerPackage(server_config_s* record, int index);

// The server id must hold no shell character (nor a control character). With a non-zero
// `idOnly` that is all; else the server user and the port are checked, the instance directory
// ("<root>/https-<id>" with a non-zero `instanceForm`, else "<root>/<id>") must not exist and
// the document root must be absolute.
const char* sanity_check(server_config_s* record, int instanceForm, int idOnly);

// Installs a component that needs no files of its own: nothing when it is installed already;
// else the server id is checked, the component is registered when selected, and createIndex
// runs.
const char* installDummy(server_config_s* record, int index);

// Runs the server's perl ("<root>/bin/https/perl/perl") on "<root>/bin/https/bin/createIndex"
// with "-a" and the root, then with "-s" and the root, each as separate words with no shell in
// between; each run is waited for and its outcome not looked at.
void createIndexList(server_config_s* record);

// The backup tree of the instance: "<root>/https-<id>/conf_bk/backups.conf" opened writable
// (instADM_bk_initTree). Null when it is missing or cannot be read (errno set; `message`, when
// not null, gets a text saying why).
ADM_bkTree* getBackupTree(server_config_s* record, const char** message = nullptr);
