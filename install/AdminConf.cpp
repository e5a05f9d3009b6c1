// The administration server's tavrin.conf with its ACL files, its obj.conf and its deny page.
#include "ServerInstall.h"

#include "InstanceFiles.h"
#include "ProductNames.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <string>

using installer::formatText;
using installer::isSet;
using installer::textOf;
using installer::WriteFailureText;

namespace {

// The instance's folder below the server root. The admin-uri2path line in create_admin_obj spells
// the same name out, so both must change together.
const char adminDir[] = "https-admserv";

// The deny page named here is the one installAdmin writes, in the root's httpacl folder.
std::string adminAclText(const char* adminUser, const char* root)
{
    // The two placeholders take the user first and the root second. The names admin-defaults and
    // user-environment are the ones the check-acl lines of create_admin_obj refer to; renaming one
    // here means renaming it there.
    return formatText("version 3.0;\n"
                      "acl \"admin-defaults\";\n"
                      "authenticate(user, group)  {\n"
                      "    method=\"basic\";\n"
                      "    database=\"default\";\n"
                      "};\n"
                      "deny with uri=\"/user-environment/bin/index\";\n"
                      "allow absolute (all) user=\"%s\";\n"
                      "\n"
                      "acl user-environment;\n"
                      "authenticate(user, group)  {\n"
                      "    method=\"basic\";\n"
                      "    database=\"default\";\n"
                      "};\n"
                      "\n"
                      "deny with file=\"%s/httpacl/admin-denymsg.html\";\n"
                      "allow (all) user=\"*\";\n"
                      "\n",
                      textOf(adminUser), root);
}

}  // namespace

// Builds the whole text in memory and writes it in one go at the end. A non-null result is the
// message of a failed step. The record is used without a null check, so the caller must pass one.
const char* create_admin_tavrin(const char* root, server_config_s* record, ADM_bkTree* tree)
{
    root = textOf(root);
    // This comes first, so a failure returns before the ACL text is prepared or tavrin.conf is
    // written.
    if (const char* message = installer::writeClusterFilterOf(root, adminDir, "tavrin.conf", "filtertavrin", WriteFailureText::FullStop)) {
        return message;
    }

    // With the root /srv this gives "#ServerRoot /srv/https-admserv" and "CorvaneRoot /srv".
    std::string text = formatText("#ServerRoot %s/%s\nCorvaneRoot %s\n", root, adminDir, root);
    text += formatText("ServerID %s\n", adminDir);
    text += installer::tavrinServerLines(*record, root, adminDir);
    text += formatText("AdminUsers %s/%s/config/admpw\n", root, adminDir);
    text += installer::tavrinSecurityLines(
        *record, "+rsa_rc4_128_md5,+rsa_3des_sha,+rsa_des_sha,+rsa_rc4_40_md5,+rsa_rc2_40_md5,-rsa_null_md5");
    // The call is made in both cases; its flag is true only when the record names no ACL file of
    // its own. The result is kept in a local string because the next step uses its characters.
    std::string acl = installer::prepareGeneratedAcl(root, adminDir, adminAclText(record->adminUser, root),
                                                     !isSet(record->aclFile), "httpconf_mkdir:  failed %s\n", tree);
    text += formatText("ACLFile %s\n", isSet(record->aclFile) ? record->aclFile : acl.c_str());
    if (isSet(record->extraConfig)) {
        // Appended as it is, without a line end, so the extra text must bring its own or
        // ClientLanguage continues its last line.
        text += record->extraConfig;
    }
    text += "ClientLanguage en\nAdminLanguage en\nDefaultLanguage en\nAcceptLanguage off\n";
    text += formatText("RqThrottle %d\n", 512);
    return installer::writeInstanceFile(root, adminDir, "tavrin.conf", text, tree, WriteFailureText::FullStop,
                                        "Could not add tavrin.conf to backups.");
}

// Works like create_admin_tavrin: filter first, then the text, then a single write. The Init part
// must stay ahead of the first Object.
const char* create_admin_obj(const char* root, server_config_s* record, ADM_bkTree* tree)
{
    root = textOf(root);
    if (const char* message = installer::writeClusterFilterOf(root, adminDir, "obj.conf", "filterobj", WriteFailureText::FullStop)) {
        return message;
    }

    std::string text = installer::objInitLine(*record, root, adminDir);
    if (isSet(record->objOverrides.extraInit)) {
        text += record->objOverrides.extraInit;
    }
    // The leading line end also closes an extra Init text that has none of its own.
    text += "\n<Object name=\"default\">\n";
    // The password file is the same path that create_admin_tavrin writes after AdminUsers, so the
    // two must stay equal.
    text += formatText("AuthTrans fn=\"admin-check-admpw\" admpwfile=\"%s/%s/config/admpw\" admdns=\"%s\" admip=\"*\" "
                       "final=false\n",
                       root, adminDir, installer::kAdminHostPattern);
    // The assigned name must equal that of the second object below, whose ACL check is meant for
    // these addresses.
    text += "NameTrans fn=\"assign-name\" name=\"user-environment\" from=\"/user-environment/*\"\n";
    text += formatText("NameTrans fn=\"admin-uri2path\" root=\"%s/https-admserv/config\"\n", root);
    // The Service lines go from narrow to wide: CGI by type, image maps by type and GET, then
    // send-file for any GET. Putting send-file first would let it take GET requests meant for the
    // other two.
    text += "PathCheck fn=\"check-acl\" acl=\"admin-defaults\"\n"
            "PathCheck fn=\"unix-uri-clean\"\n"
            "PathCheck fn=find-index index-names=\"index.html\"\n"
            "ObjectType fn=\"admin-ftype\"\n"
            "Service fn=\"send-cgi\" type=\"tavrin-internal/cgi\"\n"
            "Service fn=\"imagemap\" method=\"GET\" type=\"tavrin-internal/imagemap\"\n"
            "Service fn=\"send-file\" method=\"GET\"\n"
            "Error fn=\"admin-error\" reason=\"server error\"\n"
            "AddLog fn=\"flex-log\" name=\"access\"\n"
            "</Object>\n"
            "\n"
            "<Object name=\"user-environment\">\n"
            "PathCheck fn=\"check-acl\" acl=\"user-environment\"\n"
            "</Object>\n"
            "\n";
    return installer::writeInstanceFile(root, adminDir, "obj.conf", text, tree, WriteFailureText::FullStop,
                                        "Could not add obj.conf to backups");
}

void create_admin_denymsg(const char* path)
{
    static const char page[] = "<HTML>\n"
                               "<BODY bgcolor=#C0C0C0 link=\"#0000EE\" vlink=\"#551A8B\" alink=\"FF0000\">\n"
                               "<div align=center>\n"
                               "<HR>\n"
                               "<FONT size=+2>Permission Denied</FONT>\n"
                               "<HR>\n"
                               "</div>\n"
                               "\n"
                               "<p>You do not have permission to access this part of the admin server.</p>\n"
                               "</BODY>\n";
    // A failed write only prints a warning; nothing is returned, so the caller cannot tell. Mode
    // 0644 lets every user read the page but only its owner change it.
    if (installer::writeWholeFile(textOf(path), page, 0644) != 0) {
        printWarning("Could not write file %s\n", textOf(path));
    }
}
