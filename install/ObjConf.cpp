// create_obj: an instance's obj.conf. The record's overrides are plain texts: a parameter text
// follows its fixed beginning, an extra text is written as it stands.
#include "InstanceConfig.h"

#include "InstanceFiles.h"
#include "ProductNames.h"
#include "TextFormat.h"

#include <cstring>
#include <string>

using installer::formatText;
using installer::isSet;
using installer::textOf;
using installer::WriteFailureText;

namespace {

// `lead` and the parameters when they are set, else the default line.
std::string paramsOr(const char* params, const char* lead, const std::string& fallback)
{
    // The lead must end in a space, because the parameters are joined straight to it. The line end
    // is added for an override only, so each fallback has to bring its own.
    return isSet(params) ? std::string(lead) + params + "\n" : fallback;
}

// No line end is added here. An extra text without one would run into whatever create_obj appends
// next.
void addExtra(std::string* text, const char* extra)
{
    if (isSet(extra)) {
        *text += extra;
    }
}

// A component installed by an earlier run counts as well as one selected now, so rewriting
// obj.conf while adding something else keeps the servlet lines.
bool withJava(const server_config_s& record)
{
    return record.selected[COMPONENT_JAVA] || record.installed[COMPONENT_JAVA];
}

// The names "servlet" and "ServletByExt" must match the name= values of the NameTrans lines that
// create_obj writes when Java is present, since those lines refer to these objects by name.
const char servletObjects[] = "<Object name=\"servlet\">\n"
                              "ObjectType fn=force-type type=text/html\n"
                              "Service fn=\"VTServletService\"\n"
                              "</Object>\n"
                              "\n"
                              "<Object name=\"jsp\">\n"
                              "Service fn=\"VTServletService\"\n"
                              "</Object>\n"
                              "\n"
                              "<Object name=\"ServletByExt\">\n"
                              "ObjectType fn=force-type type=tavrin-internal/servlet\n"
                              "Service type=\"tavrin-internal/servlet\" fn=\"VTServletService\"\n"
                              "</Object>\n"
                              "\n";

}  // namespace

namespace installer {

// Picks the one line that opens the access log. The overrides are tried in a fixed order, so when
// both are set the init-clf parameters win and the flex-init ones are not used.
std::string objInitLine(const server_config_s& record, const std::string& root, const std::string& instanceDir)
{
    const obj_overrides_s& with = record.objOverrides;
    if (isSet(with.initClfParams)) {
        return std::string("\nInit fn=init-clf ") + with.initClfParams + "\n";
    }
    if (isSet(with.flexInitParams)) {
        return std::string("Init fn=\"flex-init\" ") + with.flexInitParams + "\n";
    }
    // The server's log variables are themselves written between percent signs, so each sign is
    // doubled for formatText: %%SYSDATE%% comes out as %SYSDATE%. The content-length variable is
    // passed as an argument instead, where its signs stay single. The \\\" sequences leave a
    // backslash and a quote in the file, which keeps the request's quotes inside the quoted format
    // value.
    return formatText("\nInit fn=flex-init access=\"%s/%s/logs/access\" format.access=\"%%Ses->client.ip%% - "
                      "%%Req->vars.auth-user%% [%%SYSDATE%%] \\\"%%Req->reqpb.clf-request%%\\\" "
                      "%%Req->srvhdrs.clf-status%% %s\"\n",
                      root.c_str(), instanceDir.c_str(), "%Req->srvhdrs.content-length%");
}

}  // namespace installer

// Builds the whole file in memory, section by section, and writes it with one call at the end. The
// order of the appends is the order of the directives in obj.conf, so moving a block here changes
// the configuration.
const char* create_obj(server_config_s* record, ADM_bkTree* tree)
{
    const char* root = textOf(record->serverRoot);
    const char* docRoot = textOf(record->docRoot);
    const obj_overrides_s& with = record->objOverrides;
    std::string instance = formatText("https-%s", textOf(record->serverId));
    // The cluster filter is written first; if that gives a message, it is returned and obj.conf is
    // not touched.
    if (const char* message = installer::writeClusterFilterOf(root, instance, "obj.conf", "filterobj", WriteFailureText::Plain)) {
        return message;
    }
    bool java = withJava(*record);

    std::string text = installer::objInitLine(*record, root, instance);
    text += paramsOr(with.loadTypesParams, "Init fn=\"load-types\" ", "Init fn=load-types mime-types=mime.types\n");
    // The load-modules line stands before the two Init lines that call functions from its library.
    // The pieces join to one path: with root /opt/srv it is
    // /opt/srv/bin/https/lib/libVTServletPlugin.so.
    if (java) {
        text += formatText("Init fn=\"load-modules\" shlib=\"%s/bin/https/", root);
        text += "lib/libVTServletPlugin";
        text += ".so\" funcs=\"VTServletEarlyInit,VTServletLateInit,VTServletNameTrans,VTServletService\" "
                "shlib_flags=\"(global|now)\"\n"
                "Init fn=\"VTServletEarlyInit\" EarlyInit=yes\n"
                "Init fn=\"VTServletLateInit\"  LateInit=yes\n";
    }
    addExtra(&text, with.extraInit);

    // Everything from here to the closing tag after the AddLog lines belongs to the default
    // object. Its directives are grouped by stage, and each extra text is added within the group
    // it extends.
    text += "\n<Object name=default>\n";
    if (java) {
        text += "NameTrans fn=\"VTServletNameTrans\" name=\"servlet\"\n";
        text += formatText("NameTrans fn=\"pfx2dir\" from=\"/servlet\" dir=\"%s/servlet\" name=\"ServletByExt\"\n",
                           docRoot);
    }
    // The fallback text is built even when an override is set, as it is an ordinary argument. The
    // name "bs-internal" ties this and the next mappings to the object written near the end.
    text += paramsOr(with.iconsParams, "NameTrans fn=\"pfx2dir\" ",
                     formatText("NameTrans fn=pfx2dir from=/vt-icons dir=\"%s/vt-icons\" name=\"bs-internal\"\n", root));
    text += paramsOr(with.consoleIconsParams, "NameTrans fn=\"pfx2dir\" ",
                     formatText("NameTrans fn=pfx2dir from=%s dir=\"%s/vt-icons\" name=\"bs-internal\"\n",
                                installer::kConsoleIconsPrefix, root));
    text += formatText("NameTrans fn=\"pfx2dir\" from=\"/help\" dir=\"%s/manual/https/ug\" name=\"bs-internal\"\n", root);
    text += formatText("NameTrans fn=\"pfx2dir\" from=\"/manual\" dir=\"%s/manual/https\" name=\"bs-internal\"\n", root);
    addExtra(&text, with.extraNameTrans);
    // This override replaces the entire directive, so unlike paramsOr it gets neither a beginning
    // nor a line end. The document root follows the prefix mappings and the extra ones, leaving
    // the general rule last.
    text += isSet(with.documentRootText) ? std::string(with.documentRootText)
                                         : formatText("NameTrans fn=document-root root=\"%s\"\n", docRoot);
    text += "PathCheck fn=unix-uri-clean\n";
    text += "PathCheck fn=\"check-acl\" acl=\"default\"\n";
    text += paramsOr(with.findPathinfoParams, "PathCheck fn=\"find-pathinfo\" ", "PathCheck fn=find-pathinfo\n");
    text += paramsOr(with.findIndexParams, "PathCheck fn=\"find-index\" ",
                     "PathCheck fn=find-index index-names=\"index.html,home.html\"\n");
    addExtra(&text, with.extraPathCheck);
    text += paramsOr(with.typeByExtensionParams, "ObjectType fn=\"type-by-extension\" ",
                     "ObjectType fn=type-by-extension\n");
    text += paramsOr(with.forceTypeParams, "ObjectType fn=\"force-type\" ", "ObjectType fn=force-type type=text/plain\n");
    addExtra(&text, with.extraObjectType);
    // JSP pages need a JDK folder in addition to the Java component. Without this line no default
    // Service line here names the JSP type, since the send-file pattern below excludes
    // tavrin-internal types.
    if (java && isSet(record->jdkDir)) {
        text += "Service type=\"tavrin-internal/jsp\" fn=\"VTServletService\"\n";
    }
    addExtra(&text, with.extraService);
    text += paramsOr(with.imagemapParams, "Service fn=\"imagemap\" ",
                     "Service method=(GET|HEAD) type=tavrin-internal/imagemap fn=imagemap\n");
    text += paramsOr(with.indexCommonParams, "Service fn=\"index-common\" ",
                     "Service method=(GET|HEAD) type=tavrin-internal/directory fn=index-common\n");
    text += paramsOr(with.sendFileParams, "Service fn=\"send-file\" ",
                     "Service method=(GET|HEAD|POST) type=*~tavrin-internal/* fn=send-file\n");
    // Exactly one of four forms is written, the first that is set. The default refers to the log
    // name "access", which the default flex-init line of objInitLine defines, so the two names
    // must stay the same.
    if (isSet(with.commonLogParams)) {
        text += std::string("AddLog fn=\"common-log\" ") + with.commonLogParams + "\n";
    } else if (isSet(with.flexLogParams)) {
        text += std::string("AddLog fn=\"flex-log\" ") + with.flexLogParams + "\n";
    } else if (isSet(with.addLogText)) {
        text += with.addLogText;
    } else {
        // With dns equal to "nolog" the line ends in name="access" iponly=1; with another value it
        // ends after the name.
        text += formatText("AddLog fn=flex-log name=\"access\"%s\n",
                           std::strcmp(textOf(record->dns), "nolog") == 0 ? " iponly=1" : "");
    }
    addExtra(&text, with.extraAfterAddLog);
    text += "</Object>\n\n";

    text += "<Object name=cgi>\n";
    text += paramsOr(with.cgiForceTypeParams, "ObjectType fn=\"force-type\" ",
                     "ObjectType fn=force-type type=tavrin-internal/cgi\n");
    text += paramsOr(with.sendCgiParams, "Service fn=\"send-cgi\" ", "Service fn=send-cgi\n");
    addExtra(&text, with.extraCgi);
    text += "</Object>\n\n";

    // These are objects of their own, so they can be added only after the default and cgi objects
    // have been closed.
    if (java) {
        text += servletObjects;
    }
    text += "<Object name=\"bs-internal\">\nPathCheck fn=\"check-acl\" acl=\"bs-internal\"\n</Object>\n\n";
    addExtra(&text, with.extraAtEnd);
    return installer::writeInstanceFile(root, instance, "obj.conf", text, tree, WriteFailureText::Plain,
                                        "Could not add obj.conf to backups");
}
