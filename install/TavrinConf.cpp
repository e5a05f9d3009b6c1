// create_tavrin: an instance's tavrin.conf, its generated ACL file and the language lines.
#include "InstanceConfig.h"

#include "InstanceFiles.h"
#include "ProductNames.h"
#include "RegularFile.h"
#include "TextFormat.h"

#include <cstring>
#include <sstream>
#include <string>

using installer::formatText;
using installer::isSet;
using installer::textOf;
using installer::WriteFailureText;

namespace {

// The ACL text handed to prepareGeneratedAcl. Under "default" anyone may read while writing and
// deleting need the user "all"; under "bs-internal" writing and deleting are denied to anyone.
std::string instanceAclText()
{
    return std::string("version 3.0;\n"
                       "acl \"default\";\n"
                       "authenticate (user, group) {\n") +
           installer::kAclPromptIndent +
           "prompt = \"Brevenor Server\";\n"
           "};\n"
           "allow (read, list, execute,info) user = \"anyone\";\n"
           "allow (write, delete) user = \"all\";\n"
           "\n"
           "acl \"bs-internal\";\n"
           "allow (read, list, execute,info) user = \"anyone\";\n"
           "deny (write, delete) user = \"anyone\";\n"
           "\n";
}

// The language lines: those vt-admin.conf of the administration server has, each ending with a
// line end, then the defaults of the keys it did not give, in their order.
std::string languageLines(const char* root)
{
    struct Key {
        const char* word;
        const char* fallback;
        bool given;
    };
    Key keys[] = {
        {"ClientLanguage", "ClientLanguage en\n", false},
        {"AdminLanguage", "AdminLanguage en\n", false},
        {"DefaultLanguage", "DefaultLanguage en\n", false},
        {"AcceptLanguage", "AcceptLanguage off\n", false},
    };
    // The position of AcceptLanguage in the table above; it must change when the table is
    // reordered.
    const size_t accept = 3;
    std::string lines;
    std::string contents;
    // When the file cannot be read no key is marked as given, and the result is the four defaults.
    if (installer::readRegularFile(formatText("%s/https-admserv/config/vt-admin.conf", root), &contents) == 0) {
        std::istringstream in(contents);
        std::string line;
        while (std::getline(in, line)) {
            // The first key found claims the line and the search stops, so a line is copied once
            // at most. A key that appears on two lines gives two lines.
            for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
                std::string::size_type at = line.find(keys[i].word);
                if (at == std::string::npos) {
                    continue;
                }
                // AcceptLanguage is taken from the word on, the others whole.
                lines += (i == accept ? line.substr(at) : line) + "\n";
                keys[i].given = true;
                break;
            }
        }
    }
    // A file with only "ClientLanguage fr" gives that line, then "AdminLanguage en",
    // "DefaultLanguage en" and "AcceptLanguage off".
    for (const Key& key : keys) {
        if (!key.given) {
            lines += key.fallback;
        }
    }
    return lines;
}

}  // namespace

namespace installer {

// For the root "/srv" and the directory "https-www" the default error log is
// "/srv/https-www/logs/errors". The pid file stays in that logs folder even when the record names
// another error log.
std::string tavrinServerLines(const server_config_s& record, const std::string& root, const std::string& instanceDir)
{
    std::string text = formatText("ServerName %s\n", textOf(record.machineName));
    text += formatText("Port %s\n", textOf(record.portText));
    text += formatText("LoadObjects %s\n", textOf(record.loadObjects));
    text += formatText("RootObject %s\n", textOf(record.rootObject));
    text += isSet(record.errorLog) ? formatText("ErrorLog %s\n", record.errorLog)
                                   : formatText("ErrorLog %s/%s/logs/errors\n", root.c_str(), instanceDir.c_str());
    text += formatText("PidLog %s/%s/logs/pid\n", root.c_str(), instanceDir.c_str());
    text += formatText("User %s\n", textOf(record.serverUser));
    return text;
}

// The mail host, certificate and key lines are left out when their values are empty. DNS, Security
// and both cipher lines are written in each case, the ciphers with defaults; the SSL3 default
// comes from the caller.
std::string tavrinSecurityLines(const server_config_s& record, const char* defaultSsl3Ciphers)
{
    std::string text;
    if (isSet(record.mailHost)) {
        text += formatText("MtaHost %s\n", record.mailHost);
    }
    // "nolog" is a value of the record only and is written as "on"; other values are written as
    // they stand.
    text += std::strcmp(textOf(record.dns), "nolog") == 0 ? std::string("DNS on\n")
                                                          : formatText("DNS %s\n", textOf(record.dns));
    if (isSet(record.certFile)) {
        text += formatText("Certfile %s\n", record.certFile);
    }
    if (isSet(record.keyFile)) {
        text += formatText("Keyfile %s\n", record.keyFile);
    }
    text += formatText("Security %s\n", textOf(record.security));
    text += formatText("Ciphers %s\n", isSet(record.ciphers) ? record.ciphers : "+rc4,+rc4export,+rc2,+rc2export,+des,+desede3");
    text += formatText("SSL3Ciphers %s\n", isSet(record.ssl3Ciphers) ? record.ssl3Ciphers : defaultSsl3Ciphers);
    return text;
}

}  // namespace installer

// Collects the complete text in memory and hands it to writeInstanceFile in one piece, so a
// failure in the filter step leaves tavrin.conf untouched. The order of the appended parts is the
// order of the lines in the file.
const char* create_tavrin(server_config_s* record, ADM_bkTree* tree)
{
    const char* root = textOf(record->serverRoot);
    std::string instance = formatText("https-%s", textOf(record->serverId));
    if (const char* message = installer::writeClusterFilterOf(root, instance, "tavrin.conf", "filtertavrin", WriteFailureText::Plain)) {
        return message;
    }

    // Despite its word, this line gives the instance directory, such as "/srv/https-www", and not
    // the root alone.
    std::string text = formatText("#ServerRoot %s/%s\n", root, instance.c_str());
    text += formatText("ServerID %s\n", instance.c_str());
    text += installer::tavrinServerLines(*record, root, instance);
    text += installer::tavrinSecurityLines(
        *record, "+rsa_rc4_40_md5,+rsa_rc2_40_md5,-rsa_null_md5,+rsa_des_56_sha,+rsa_rc4_56_sha");
    // Called even when the record names its own ACL file; the fourth argument tells it which case
    // holds. The returned path is used only when the record has none, and the string must live
    // until the ACLFile line is built.
    std::string acl = installer::prepareGeneratedAcl(root, instance, instanceAclText(), !isSet(record->aclFile),
                                                     "httpconf_mkdir failed %s\n", tree);
    text += formatText("ACLFile %s\n", isSet(record->aclFile) ? record->aclFile : acl.c_str());
    // Added exactly as given, with no line end of its own. The text has to end with one, or the
    // first language line would continue its last line.
    if (isSet(record->extraConfig)) {
        text += record->extraConfig;
    }
    text += languageLines(root);
    // This value and the next are fixed here and do not come from the record.
    text += formatText("RqThrottle %d\n", 512);
    text += formatText("StackSize %u\n", 131072u);
    return installer::writeInstanceFile(root, instance, "tavrin.conf", text, tree, WriteFailureText::Plain,
                                        "Could not add tavrin.conf to backups");
}
