// addConfig: a component's configuration applied to every server instance under the root.
#include "JavaConfig.h"

#include "ComponentConfigSupport.h"
#include "RegularFile.h"
#include "httpconf.h"

#include <prio.h>

#include <cstring>
#include <string>

namespace {

const char instancePrefix[] = "https-";
const char adminServerDirectory[] = "https-admserv";
// No obj.conf of an instance comes near this size.
const size_t maxObjConfBytes = 16 * 1024 * 1024;

// Lends the record the server id and document root of one instance after the other, and gives it
// back what it held on every path out.
class InstanceOnRecord {
public:
    explicit InstanceOnRecord(server_config_s* record)
        : record_(record), ownId_(record->serverId), ownDocRoot_(record->docRoot)
    {
    }
    ~InstanceOnRecord()
    {
        record_->serverId = ownId_;
        record_->docRoot = ownDocRoot_;
    }
    InstanceOnRecord(const InstanceOnRecord&) = delete;
    InstanceOnRecord& operator=(const InstanceOnRecord&) = delete;

    void lendId(const std::string& id)
    {
        id_ = id;
        record_->serverId = id_.c_str();
        record_->docRoot = ownDocRoot_;
    }
    void lendDocRoot(const std::string& docRoot)
    {
        docRoot_ = docRoot;
        record_->docRoot = docRoot_.c_str();
    }

private:
    server_config_s* record_;
    const char* ownId_;
    const char* ownDocRoot_;
    std::string id_;
    std::string docRoot_;
};

struct DirectoryCloser {
    void operator()(PRDir* directory) const { PR_CloseDir(directory); }
};

bool isDirectory(const std::string& path)
{
    PRFileInfo64 info;
    return PR_GetFileInfo64(path.c_str(), &info) == PR_SUCCESS && info.type == PR_FILE_DIRECTORY;
}

// The document root named by the first line that holds "document-root" and no "address=": the
// text after "root=" and its opening quote, up to the next double quote. False when no line names
// one.
bool documentRootOf(const std::string& objConf, std::string* docRoot)
{
    std::string::size_type start = 0;
    while (start < objConf.size()) {
        std::string::size_type end = objConf.find('\n', start);
        std::string line = objConf.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? objConf.size() : end + 1;
        std::string::size_type root = line.find("root=");
        if (line.find("document-root") == std::string::npos || line.find("address=") != std::string::npos ||
            root == std::string::npos) {
            continue;
        }
        std::string::size_type value = root + std::strlen("root=");
        if (value < line.size() && line[value] == '"') {
            ++value;
        }
        std::string::size_type close = line.find('"', value);
        std::string text = line.substr(value, close == std::string::npos ? std::string::npos : close - value);
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        *docRoot = text;
        return true;
    }
    return false;
}

const char* configure(server_config_s* record, int type)
{
    switch (type) {
    case COMPONENT_JAVA:
        return createJavaConfig(record);
    case COMPONENT_WEBPUB:
        return createWebPubConfig(record);
    default:
        return "Package does not have anything that needs to be added.";
    }
}

}  // namespace

const char* addConfig(server_config_s* record, int type)
{
    std::string root = installer::textOf(record->serverRoot);
    std::unique_ptr<PRDir, DirectoryCloser> directory(PR_OpenDir(root.c_str()));
    if (!directory) {
        return "Cannot open server root!";
    }
    InstanceOnRecord instance(record);
    while (const PRDirEntry* entry = PR_ReadDir(directory.get(), static_cast<PRDirFlags>(PR_SKIP_BOTH | PR_SKIP_HIDDEN))) {
        std::string name = entry->name;
        if (name.compare(0, std::strlen(instancePrefix), instancePrefix) != 0 || name == adminServerDirectory ||
            !isDirectory(root + "/" + name)) {
            continue;
        }
        instance.lendId(name.substr(std::strlen(instancePrefix)));
        // The id is written into paths, configuration files and backups.conf.
        if (const char* message = sanity_check(record, 1, 1)) {
            return message;
        }
        std::string objConfPath = root + "/" + name + "/config/obj.conf";
        std::string objConf;
        if (installer::readRegularFile(objConfPath, &objConf, maxObjConfBytes) != 0) {
            return formatError("Couldn't read %s.", objConfPath.c_str());
        }
        std::string docRoot;
        if (documentRootOf(objConf, &docRoot)) {
            instance.lendDocRoot(docRoot);
        }
        if (const char* message = configure(record, type)) {
            return message;
        }
    }
    return nullptr;
}
