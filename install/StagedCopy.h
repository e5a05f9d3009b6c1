// A copy of a regular file that replaces its target only when committed: the bytes go to a new
// file beside the target (ReplacementFile), which is renamed over it by commit(). Neither the
// source nor the target is reached through a symbolic link: a link at the source is refused,
// and a link at the target is replaced, not followed.
#pragma once

#include "ReplacementFile.h"

#include <memory>
#include <string>
#include <sys/stat.h>

namespace installer {

class StagedCopy {
public:
    // The step of the copy that failed.
    enum class Step { None, OpenSource, CreateTarget, Read, Write };

    // Copies `source` into the new file now. A target that exists keeps its mode (and owner,
    // when run as root); a new one gets `newMode` less the umask and less what the source's
    // mode does not allow, so a copy is never more open than its original.
    StagedCopy(const std::string& source, const std::string& target, mode_t newMode);

    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // 0 when the copy was written, else the error number of the step that failed.
    int error() const { return error_; }
    // Which step that was (a failed commit counts as Write).
    Step failedStep() const { return failedStep_; }
    // The source's status as it was copied.
    const struct stat& sourceInfo() const { return sourceInfo_; }

    // Gives the copy exactly `mode` (the umask does not apply); false when that failed, and
    // commit() then fails too.
    bool setMode(mode_t mode) { return error_ == 0 && file_->setMode(mode); }

    // Renames the copy over the target. 0 or the error number; the target is untouched on
    // failure, and an uncommitted copy is removed when the object goes.
    int commit();

private:
    int copyInto(const std::string& source, const std::string& target, mode_t newMode);
    int failAt(Step step, int fallback);

    std::unique_ptr<ReplacementFile> file_;
    struct stat sourceInfo_ {};
    int error_ = 0;
    Step failedStep_ = Step::None;
};

}  // namespace installer
