#include "worksheet_file/design_beside.h"

#include "platform/file_error.h"
#include "platform/read_whole_file.h"
#include "platform/system_calls.h"
#include "worksheet_file/design_file_texts.h"

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace rmanova {
namespace {

namespace texts = design_file_texts;

constexpr std::string_view kDesignFileEnding = ".rmanova-design.json";

// Where the name starts in `path`: after its last slash.
std::size_t nameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string nameOf(std::string_view path) { return std::string(path.substr(nameStart(path))); }

// The bytes of the file at `path`, or none when nothing is there.
std::optional<FileBytes> bytesThere(const std::string &path) {
    try {
        return readWholeFile(path, kMaxDesignFileBytes);
    } catch (const FileError &e) {
        if (e.osError() == ENOENT) {
            return std::nullopt;
        }
        throw;
    }
}

// Whether a design file beside the worksheet file at `worksheetPath` that records the worksheet
// file `recorded` is that worksheet file's: it records it, or none, or one whose design file
// would have another name (it was copied under this name), or one no longer in the folder.
bool belongsTo(const std::string &recorded, const std::string &worksheetPath) {
    if (recorded.empty() || recorded == nameOf(worksheetPath)) {
        return true;
    }
    const std::string other = worksheetPath.substr(0, nameStart(worksheetPath)) + recorded;
    if (designFilePath(other) != designFilePath(worksheetPath)) {
        return true;
    }
    struct stat info {};
    return systemCalls().lstat(other.c_str(), &info) != 0 && errno == ENOENT;
}

[[noreturn]] void occupied(const std::string &path, const Message &reason) {
    throw DesignFileError(DesignFileError::Kind::Occupied,
                          fillIn(texts::kCannotSave, {path, reason}));
}

} // namespace

std::string designFilePath(std::string_view worksheetPath) {
    const std::size_t start = nameStart(worksheetPath);
    std::string_view stem = worksheetPath.substr(start);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        stem = stem.substr(0, dot);
    }
    std::string path(worksheetPath.substr(0, start));
    path += stem;
    path += kDesignFileEnding;
    return path;
}

FoundDesign findDesignBeside(const std::string &worksheetPath) {
    FoundDesign found;
    found.path = designFilePath(worksheetPath);
    const std::optional<FileBytes> bytes = bytesThere(found.path);
    if (!bytes) {
        return found;
    }
    try {
        DesignFile file = parseDesignFile(bytes->view(), found.path);
        if (belongsTo(file.worksheetFile, worksheetPath)) {
            found.file = std::move(file);
        } else {
            found.otherWorksheetFile = std::move(file.worksheetFile);
        }
    } catch (const DesignFileError &) {
        // another worksheet file's design file, even a damaged one, is that file's to report
        DesignFileClaim claim = claimOf(bytes->view());
        if (!claim.designFile || belongsTo(claim.worksheetFile, worksheetPath)) {
            throw;
        }
        found.otherWorksheetFile = std::move(claim.worksheetFile);
    }
    return found;
}

std::optional<design::Design> loadDesignBeside(const std::string &worksheetPath,
                                               const WorksheetOutline &outline,
                                               std::string *otherWorksheetFile) {
    FoundDesign found = findDesignBeside(worksheetPath);
    if (otherWorksheetFile != nullptr) {
        *otherWorksheetFile = found.otherWorksheetFile;
    }
    if (!found.file) {
        return std::nullopt;
    }
    requireDesignFits(*found.file, outline, found.path);
    return std::move(found.file->design);
}

DesignSave prepareDesignSave(const std::string &worksheetPath, const design::Design *design,
                             const WorksheetOutline &outline) {
    DesignSave save;
    save.path = designFilePath(worksheetPath);
    if (design != nullptr) {
        save.bytes = formatDesignFile(*design, outline, nameOf(worksheetPath), save.path);
    }
    std::optional<FileBytes> there;
    try {
        there = bytesThere(save.path);
    } catch (const FileError &) {
        if (design != nullptr) {
            throw; // what cannot be read is not replaced unseen
        }
        return save; // nor is it removed: it is not known to be a design file
    }
    if (!there) {
        save.action = design != nullptr ? DesignSave::Action::Write : DesignSave::Action::Nothing;
        return save;
    }
    DesignFileClaim claim = claimOf(there->view());
    if (!claim.designFile) {
        if (design != nullptr) {
            occupied(save.path, texts::kNoDesignFileThere);
        }
        return save;
    }
    if (!belongsTo(claim.worksheetFile, worksheetPath)) {
        if (design != nullptr) {
            occupied(save.path, fillIn(texts::kOtherWorksheetsFile, {claim.worksheetFile}));
        }
        return save;
    }
    save.action = design != nullptr ? DesignSave::Action::Write : DesignSave::Action::Remove;
    return save;
}

void finishDesignSave(const DesignSave &save, const std::string &worksheetPath) {
    switch (save.action) {
    case DesignSave::Action::Write: {
        // a new design file is as private as its worksheet file
        struct stat info {};
        const unsigned mode = ::stat(worksheetPath.c_str(), &info) == 0 ? info.st_mode & 0666 : 0;
        writeDesignFile(save.path, save.bytes, mode);
        break;
    }
    case DesignSave::Action::Remove:
        if (systemCalls().unlink(save.path.c_str()) != 0 && errno != ENOENT) {
            throwFileError(save.path, file_words::kCannotDelete, errno);
        }
        break;
    case DesignSave::Action::Nothing:
        break;
    }
}

void saveDesignBeside(const std::string &worksheetPath, const design::Design *design,
                      const WorksheetOutline &outline) {
    finishDesignSave(prepareDesignSave(worksheetPath, design, outline), worksheetPath);
}

} // namespace rmanova
