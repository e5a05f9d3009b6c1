// installWebPub, createWebPubConfig, create_webpub_conf.
#include "JavaConfig.h"

#include "ADM_bkTree.h"
#include "ComponentConfigSupport.h"
#include "ProductNames.h"
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

using installer::textOf;

namespace {

// Only the owner may write; others can list and enter. That is why createWebPubConfig hands the
// directories to the server user at the end. httpconf_mkdir applies the mode with chmod, so the
// process umask does not reduce it.
const mode_t webPubDirectoryMode = 0755;
const mode_t searchFileMode = 0644;

// One element per line of language.conf, without line ends, which languageConfText adds. The lines
// that begin with # are written to the file too.
const char* const languageConfLines[] = {
    "# This file has language information for search",
    "[en]",
    "name = English (ISO-8859-1)",
    "lang = english;8859",
    "charset = iso-8859-1",
    "cjk = N",
    "",
    "# Uncomment the following section for better",
    "# accented character support",
    "#[en-vt]",
    "#name = English VT (ISO-8859-1)",
    "#lang = english-vt;8859",
    "#charset = iso-8859-1",
    "#cjk = N",
    "#encode850 = N",
    "",
    "[default]",
    "name = en",
};

// Unlike the language lines this text carries its own line end, because it goes to the file
// unchanged.
const char dblistText[] = "# This file has configuration information for search collections\n";

// One section of webpub.conf: its heading, its lines, and the empty line after it. Every text is
// appended as it stands: values from the record are never read as formats.
class ConfText {
public:
    // Sections appear in the file in the order of the calls. A section with one line, such as
    // WPS-collections, becomes three lines: the heading, the line and an empty one.
    void section(const char* heading, std::initializer_list<std::string> lines)
    {
        text_ += heading;
        text_ += '\n';
        for (const std::string& line : lines) {
            text_ += line;
            text_ += '\n';
        }
        text_ += '\n';
    }
    // The reference is valid only while this object lives; webpubConfText returns a copy of the
    // text.
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Builds the whole file in memory. The root and instance name supply the paths, and the record's
// machine name, port text and document root are the other values that vary; everything else is
// fixed text.
std::string webpubConfText(const std::string& root, const server_config_s* record)
{
    const std::string& r = root;
    // The paths below start from r or s, and those of the instance from r and i. With the root
    // "/srv/web", s is "/srv/web/plugins/search", and the instance's files lie in the directory
    // named i directly below the root.
    const std::string s = r + "/plugins/search";
    const std::string i = installer::instanceDirectoryName(record);
    ConfText conf;
    // The archive and tmp directories named here are made by createWebPubConfig, so a path changed
    // here must be changed there too. The state keys of this section, like VT-search-state further
    // down, start as off.
    conf.section("[VT-content-store]", {
        "WPS-verctl-state = off",
        "WPS-verctl-archDir = " + r + "/plugins/content_mgr/archive",
        "WPS-linkmgt-state = off",
        "WPS-linkmgt-auto-update = off",
        "WPS-linkmgt-attrib-size = 1024",
        "WPS-converter-size-limit = 3",
        "WPS-content-store-state = off",
        "WPS-webpub-stopped-agents = true",
        "WPS-ui-dir = " + r + "/plugins/content_mgr/ui",
        "WPS-webpub-admin= " + r + "/plugins/content_mgr/admin",
        "WPS-verctl-image-dir = " + r + "/plugins/content_mgr",
        "WPS-field-map = " + r + "/plugins/content_mgr/admin/field.map",
        "VT-tmp-dir = " + r + "/plugins/content_mgr/tmp",
    });
    conf.section("[VT-content-store-ps]", {
        "WPS-ps-pat= /text/main.pat",
        "WPS-toc-pat = /text/TOC.pat",
        "WPS-sys-ps-pat= /text/sys-prop.pat",
        "WPS-dir-toc-pat = /text/dirtoc.pat",
        "WPS-dir-ps-pat = /text/dirps.pat",
        "WPS-no-usr-av-pat = /text/nousrav.pat",
        "WPS-usr-ps-pat = /text/usrps.pat",
        "WPS-admin-fail-pat = /text/admfail.pat",
        "WPS-ver-pat = /text/version.pat",
        "WPS-no-ver-pat = /text/nover.pat",
        "WPS-ver-diff-err-pat = /text/differr.pat",
    });
    conf.section("[WPS-collections]", {
        "WPS-webhtm-coll = web_htm",
    });
    // The libraries and styles come from the search plugin under s, while the collections and the
    // loader's log belong to the single instance. VT-collection-root must stay in step with the
    // search/collections directory that createWebPubConfig makes.
    conf.section("[VT-loader]", {
        "VT-loader-lib = " + s + "/bin/" + installer::kSearchLoaderLibrary + ".so",
        "VT-collection-root = " + r + "/" + i + "/search/collections",
        "VT-ascii-style-path = " + s + "/common/style",
        "VT-html-style-path = " + s + "/common/style/html",
        "VT-news-style-path = " + s + "/common/style/news",
        "VT-mail-style-path = " + s + "/common/style/mail",
        "VT-pdf-style-path = " + s + "/common/style/pdf",
        "VT-keyview-path = " + s + "/keyview",
        "VT-keyview-libname = kvhtml.so",
        "VT-doc-type-file = " + s + "/admin/vtdoctyp.ini",
        "VT-error-msg = " + s + "/admin/vtloader.err",
        "VT-error-file = " + r + "/" + i + "/logs/vtloader.log",
        "VT-cgi-convert-path = " + r + "/bin/https/admin/bin/" + installer::kDocumentConverter,
        "VT-max-idx-file = 1500000",
        "VT-max-text-attr = 30",
        "VT-max-numeric-attr = 5",
        "VT-max-date-attr = 5",
    });
    // Two paths must match the files createWebPubConfig writes: VT-dblist-ini for the instance's
    // dblist.ini and VT-lang-conf for the shared language.conf. The percent signs in VT-date-time
    // reach the file unchanged because the text is only appended. The referer joins machine name
    // and port text with a colon, so "web1" and "80" end the line as "web1:80".
    conf.section("[VT-search]", {
        ";initialization (location of Verity common for Verity Search Engine)",
        "VT-initparms = " + s + "/common",
        "VT-dblist-ini = " + r + "/" + i + "/search/admin/dblist.ini",
        "VT-ui-dir = " + s + "/ui",
        "VT-max-sessions = 20",
        "VT-max-records = 20",
        "VT-largest-set = 5000",
        "; maximum size of attribute's value",
        "VT-max-attribute-size = 255",
        "VT-query-pat = /text/VT-query.pat",
        "VT-ms-tocstart = /text/HTML-tocstart.pat",
        "VT-ms-tocend = /text/HTML-tocend.pat",
        "VT-date-time = %b-%d-%Y %H:%M",
        "VT-default-html-title = (Untitled)",
        "; set default search type",
        "VT-search-type = VT-boolean-query",
        "; Location of the language config file which contains the ",
        "; list of languages supported for search",
        "VT-lang-conf= " + s + "/admin/language.conf",
        "; Lock file used when modifying language.conf file",
        "VT-lang-conf-lock=" + s + "/admin/language.lock",
        "; default search engine language and character set",
        "; VT-language = english;8859",
        "; Locations of the userdefs.ini file and the error file",
        "; Used when enabling search from admin",
        "VT-userdefs-db = " + s + "/admin/userdefs.ini",
        "VT-error-db = " + s + "/admin/vtir.err",
        "; set ACL checking on the TOC output (default is YES)",
        "VT-toc-acl-check = Y",
        "; set ACL checking on the collection (default is NO)",
        "VT-collection-acl-check = N",
        "; path to pattern file to use for descriptions (relative to VT-ui-dir)",
        "VT-allow-collection-descriptions = Y",
        "VT-html-descriptions-pat = /text/HTML-descriptions.pat",
        "; strings to output for various collection states",
        "VT-collection-status-unknown-flag = Unknown",
        "VT-collection-open-flag = Open",
        "VT-collection-closed-flag = Close",
        "VT-collection-broken-flag = Broken",
        "; allow for requests for results in RDM format",
        "VT-allow-rdm-results = Y",
        "; RDM description data",
        "VT-rdm-description = Vantrope Brevenor Server Search Plugin",
        "VT-rdm-maintainer = none",
        "VT-rdm-query-language = verity",
        std::string("VT-rdm-referer = http://") + textOf(record->machineName) + ":" + textOf(record->portText),
        "VT-rdm-content-types = text/plain,text/html",
        "; set default date input format (choices are MDY (default), DMY, YMD)",
        "VT-date-input-format = MDY",
        "; will use system stat calls to generate size/create-time data",
        "VT-use-system-stat = Y",
        "; default <pre> tag width, when displaying ASCII formatted text",
        "VT-default-pre-width = 132",
        "; output HTML comments containing debug information to the output pages",
        "VT-html-debug = Y",
        "VT-search-state = off",
        "VT-reindex-cron-log = " + r + "/https-admserv/logs/reindexCron.log",
        "VT-update-cron-log = " + r + "/https-admserv/logs/updateCron.log",
    });
    conf.section("[WebPubSearch]", {
        "VT-record-pat = /text/HTML-record.pat",
        "VT-tocstart-pat = /text/HTML-tocstart.pat",
        "VT-tocrec-pat = /text/WEBPUB-tocrec.pat",
        "VT-tocend-pat = /text/HTML-tocend.pat",
        std::string("VT-doc-root = ") + textOf(record->docRoot),
        "VT-url-base = /",
        "VT-highlight-start = <b>",
        "VT-highlight-end = </b>",
    });
    // The second path is the content_mgr/logs directory that createWebPubConfig makes.
    conf.section("[WPS-admin]", {
        "WPS-admin-log-dir = " + r + "/https-admserv/logs",
        "WPS-webpub-log-dir = " + r + "/plugins/content_mgr/logs",
    });
    return conf.text();
}

std::string languageConfText()
{
    std::string text;
    for (const char* line : languageConfLines) {
        text += line;
        text += '\n';
    }
    return text;
}

// A file that is there already, whatever it is, is kept as it stands.
const char* writeWhenMissing(const std::string& path, const std::string& text)
{
    // The error number comes back as the result, so errno is not consulted. Counting EEXIST as
    // success lets a later run, or the set-up of another instance under the same root, pass
    // without overwriting an edited language.conf.
    int error = installer::createMissingFile(path, text, searchFileMode);
    if (error != 0 && error != EEXIST) {
        return formatError("Cannot write to %s (%s).", path.c_str(), std::strerror(error));
    }
    return nullptr;
}

}  // namespace

// Runs its checks before anything is written, then passes createWebPubConfig to configureInstances
// as the routine that does the work.
const char* installWebPub(server_config_s* record)
{
    // Null means success to the caller, so a component that is not being configured in this run is
    // skipped silently.
    if (!installer::configuredInThisRun(record, COMPONENT_WEBPUB)) {
        return nullptr;
    }
    // The component index doubles as the idOnly argument. COMPONENT_WEBPUB is 5, and any non-zero
    // value limits the check to the characters of the server id, so an instance directory that
    // exists already or a port in use is no obstacle. An index of 0 would turn on the full check.
    if (const char* message = sanity_check(record, 1, COMPONENT_WEBPUB)) {
        return message;
    }
    // The check above leaves the user out when limited to the id. It has to be made here, since
    // chownwebpub does nothing for an unknown user and returns no message.
    if (const char* message = httpconf_checkuser(record->serverUser)) {
        return message;
    }
    return installer::configureInstances(record, COMPONENT_WEBPUB, createWebPubConfig);
}

// Sets up one instance: webpub.conf first, then the shared directories and language file, then the
// instance's own search files, and last the ownership and the backup tree. The first failure ends
// the run with its message, and whatever was made before it stays on disk.
const char* createWebPubConfig(server_config_s* record)
{
    // The holder keeps the tree across the early returns below. It lends the pointer to
    // create_webpub_conf and gives the tree up only in the last line.
    installer::OpenBackupTree tree(getBackupTree(record));
    if (!tree) {
        return "Cannot create backup tree.";
    }
    if (const char* message = create_webpub_conf(record->serverRoot, record, tree.get())) {
        return message;
    }
    std::string root = textOf(record->serverRoot);
    // These lie under the server root and so serve every instance of it. The search/admin
    // directory has to exist before language.conf can be written into it.
    for (const char* folder : {"/plugins/content_mgr/archive", "/plugins/content_mgr/tmp", "/plugins/content_mgr/logs",
                               "/plugins/search/admin"}) {
        if (const char* message = httpconf_mkdir_p((root + folder).c_str(), webPubDirectoryMode)) {
            return message;
        }
    }
    if (const char* message = writeWhenMissing(root + "/plugins/search/admin/language.conf", languageConfText())) {
        return message;
    }
    std::string search = installer::instanceDirectoryPath(record) + "/search";
    // These belong to the instance alone. The admin directory must be there before dblist.ini is
    // written.
    for (const char* folder : {"/collections", "/admin"}) {
        if (const char* message = httpconf_mkdir_p((search + folder).c_str(), webPubDirectoryMode)) {
            return message;
        }
    }
    if (const char* message = writeWhenMissing(search + "/admin/dblist.ini", dblistText)) {
        return message;
    }
    // Comes after the last directory and file is made, so that the new ones are covered. When root
    // runs the installation they belong to root until now, and with mode 0755 the server user
    // could not write in them.
    chownwebpub(root.c_str(), record->serverUser, textOf(record->serverId));
    // Reached only when every step before it succeeded, so after a failure the new webpub.conf
    // entry is not saved by this call. The tree is moved away and must not be used afterwards.
    return installer::saveBackupTree(std::move(tree), installer::WriteFailureText::FullStop);
}

// Writes the cluster filter and then webpub.conf itself, entering the latter in the caller's tree.
// Saving the tree is left to the caller.
const char* create_webpub_conf(const char* root, server_config_s* record, ADM_bkTree* tree)
{
    std::string serverRoot = textOf(root);
    // With the root "/srv/web" and an instance directory named "https-web1" this is
    // "/srv/web/https-web1/config/webpub.conf".
    std::string live = serverRoot + "/" + installer::instanceDirectoryName(record) + "/config/webpub.conf";
    // A non-zero result is the error number. Returning here means webpub.conf is neither written
    // nor added to the tree when its filter cannot be made.
    if (int error = installer::writeClusterFilter(live, "filterwebpub")) {
        return installer::cannotWriteTo(live + ".clfilter", error, installer::WriteFailureText::Plain);
    }
    // The root, instance name and file name are passed separately, not as the live path, so a
    // change of the file name must be made in both places.
    return installer::writeInstanceFile(serverRoot, installer::instanceDirectoryName(record), "webpub.conf",
                                        webpubConfText(serverRoot, record), tree, installer::WriteFailureText::FullStop,
                                        "Could not add webpub.conf to backups");
}
