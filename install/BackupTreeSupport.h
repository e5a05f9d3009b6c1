// What the reading, writing and changing of a backup tree share: where files and copies lie.
#pragma once

#include "ADM_bkTree.h"

#include "TextFormat.h"

#include <string>

namespace installer {

// A path relative to the server root unless it begins with '/'.
inline std::string underServerRoot(const std::string& root, const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path : root + "/" + path;
}

// Copy `version` of file `index`: "<backup dir>/<name>.<version>".
inline std::string backupCopyPath(const ADM_bkTree& tree, int index, int version)
{
    return formatText("%s/%s.%d", tree.backupDir.c_str(), tree.files[static_cast<size_t>(index)].name.c_str(),
                      version);
}

inline void countChange(ADM_bkTree* tree)
{
    if (tree->changeCount > 0) {
        ++tree->changeCount;
    }
}

}  // namespace installer
