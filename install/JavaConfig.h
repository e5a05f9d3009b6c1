// The installers of the Java runtime (jre), Java and servlet support (java), web publishing and
// search (webpub) and the ORB plug-in interface (tolm), and the configuration files they write
// into a server instance: jvm12.conf, servlets.properties, rules.properties and webpub.conf.
//
// The installers and the create routines return null on success and a message text on failure
// (formatError's buffer or a constant, valid until the next message). A step that fails returns
// at once: what was made before it stays, and a backup tree the routine opened is dropped without
// being saved.
//
// Every generated instance file is written into "<root>/https-<id>/config", copied with mode 0644
// into "<root>/https-<id>/conf_bk" and the copy registered in the instance's backup tree with the
// live file as its extra path. Files are written to a new file beside the target and renamed
// over it, so a failure never leaves half a file, and a link planted at a target is replaced,
// never followed.
#pragma once

#include "server_config.h"

struct ADM_bkTree;

// The Java runtime component. Nothing for a new instance. Otherwise the JRE or JDK directory must
// be set ("JRE directory not specified."), and "<root>/https-admserv/start-jre" is written with
// the VTBS_JDK (when a JDK is set), VTBS_JRE, VTBS_CLASSPATH and LD_LIBRARY_PATH exports (values
// quoted for the shell only where needed); "Could not write %s (%s)." when it cannot be. Then jre
// is registered when selected and createIndex runs.
const char* installJC(server_config_s* record);

// Java and servlet support. installJC first when jre is neither installed nor selected (and this
// is no new instance). A first installation configures Java only when java is not installed yet,
// a new instance only when it is. Then the server id is checked, and with java selected every
// instance is configured (addConfig) and java registered; else only the record's instance
// (createJavaConfig). createIndex runs last.
const char* installJava(server_config_s* record);

// Web publishing and search, decided as for installJava with webpub; the server id and the server
// user are checked, then every instance (webpub selected, and registered) or the record's own is
// configured with createWebPubConfig, and createIndex runs.
const char* installWebPub(server_config_s* record);

// The ORB plug-in interface, only when tolm is selected: the server id and user are checked, the
// ORB directory must be set ("ORB directory not specified."), "<root>/https-admserv/start-tolm"
// puts its lib directory on LD_LIBRARY_PATH ("Could not write %s (%s)."), and when run as root
// "<root>/tolm" and "<root>/tolm/NameService" get mode 0755 and the instance's directory
// "<root>/tolm/NameService/<id>" is made with mode 0755 and given to the server user ("User name
// not found" for an unknown one). Then tolm is registered and createIndex runs.
const char* installTOLM(server_config_s* record);

// Applies the configuration of component `type` to every instance directory "https-<id>" of the
// server root (read with NSPR's directory calls, hidden entries skipped; https-admserv and
// anything not a directory skipped), in the order the directory lists them: type 3
// (COMPONENT_JAVA) createJavaConfig, type 5 (COMPONENT_WEBPUB) createWebPubConfig, any other
// "Package does not have anything that needs to be added.". For each, the record takes the
// instance's server id (checked as sanity_check does) and the document root of its obj.conf
// ("Couldn't read %s." when it cannot be read; the record's own document root when obj.conf names
// none). The first failure ends the loop. "Cannot open server root!" when the root cannot be
// read. On every path out the record gets back the server id and document root it came with.
const char* addConfig(server_config_s* record, int type);

// The Java configuration of the record's instance: opens its backup tree ("Cannot create backup
// tree."), makes "<instance>/ClassCache" and "<instance>/SessionData" with mode 0700 ("mkdir %s
// failed (%s)", also for a link there), given to the server user when run as root (an unknown
// one gets httpconf_checkuser's text), writes jvm12.conf, servlets.properties and
// rules.properties, and saves the backup tree ("Cannot write to %s (%s)" naming backups.conf).
const char* createJavaConfig(server_config_s* record);

// The web-publishing configuration of the record's instance: opens its backup tree, writes
// webpub.conf, makes the content manager's archive, tmp and logs directories and
// "<root>/plugins/search/admin" (mode 0755), writes "<root>/plugins/search/admin/language.conf"
// when missing, makes the instance's search/collections and search/admin directories, writes
// search/admin/dblist.ini when missing ("Cannot write to %s (%s)."), gives the web-publishing
// directories to the server user and saves the backup tree. An existing language.conf or
// dblist.ini is left byte for byte.
const char* createWebPubConfig(server_config_s* record);

// One generated file each, written, copied to conf_bk and registered in `tree`: "Cannot write to
// %s (%s)" ("...(%s)." for webpub.conf), a copy message of httpconf_copy's, or "Could not add
// jvm.conf to backups" (servlets.properties, rules.properties, webpub.conf). create_webpub_conf
// first writes the cluster filter webpub.conf.clfilter beside the live file. `root` is the
// server root; create_rules takes it from the record.
const char* create_jvm(const char* root, server_config_s* record, ADM_bkTree* tree);
const char* create_servlets(const char* root, server_config_s* record, ADM_bkTree* tree);
const char* create_rules(server_config_s* record, ADM_bkTree* tree);
const char* create_webpub_conf(const char* root, server_config_s* record, ADM_bkTree* tree);

// The Java runtime directory: "<JDK>/jre" when the JDK directory is set and not empty, else the
// JRE directory ("" when neither is set). In a static buffer valid until the next call.
const char* get_vtbsjre(server_config_s* record);

// The server's Java archives, each "<root>/bin/https/jar/<archive>", joined by ':'. In a static
// buffer valid until the next call.
const char* get_vtbsclasspath(server_config_s* record);
