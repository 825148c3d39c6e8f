// The design file: a factorial design kept beside a worksheet file, whose own format has no
// room for one (worksheet_file.h). Small UTF-8 JSON (RFC 8259), no byte order mark written
// (one is skipped on reading), LF line ends, two-space indents; member order as below.
//
//   MEMBER                          TYPE              CONTENT
//   format                          string            "rmanova-design": what the file is
//   version                         integer           1, the format's version (kDesignFileVersion)
//   worksheet                       object            the worksheet the design was made for:
//     file                          string            the worksheet file's name (no folder) it
//                                                     was saved beside; may be left out
//     conditions                    integer >= 1      its number of conditions, k
//     subjects                      integer >= 0      its number of subjects, n
//     labels                        k strings         its conditions' labels, as held (blank
//                                                     ones too), converted from Shift-JIS
//   within                          array             the within-subject factors, in order; the
//                                                     conditions are the cells of their product,
//                                                     the last factor varying fastest:
//     [f].name                      string            the factor's name
//     [f].levels                    strings           its levels, in the conditions' order
//   between                         array             the between-subject factors ([] if none):
//     [f].name                      string            the factor's name
//     [f].levels                    strings           its levels
//     [f].observed                  true | false      measured rather than manipulated
//     [f].subject_levels            n integers        each subject's level: its index in levels,
//                                                     from 0, in the worksheet's order
//
// The design of Maxwell & Delaney's angle x noise data on 10 subjects, each in two groups:
//   {
//     "format": "rmanova-design",
//     "version": 1,
//     "worksheet": {
//       "file": "md.txt",
//       "conditions": 6,
//       "subjects": 10,
//       "labels": ["0なし", "0あり", "4なし", "4あり", "8なし", "8あり"]
//     },
//     "within": [
//       {"name": "角度", "levels": ["0", "4", "8"]},
//       {"name": "騒音", "levels": ["なし", "あり"]}
//     ],
//     "between": [
//       {"name": "群", "levels": ["A", "B"], "observed": false,
//        "subject_levels": [0, 0, 0, 0, 0, 1, 1, 1, 1, 1]}
//     ]
//   }
//
// Reading is strict, all or nothing: a file is refused, with a message naming it and the
// reason (design_file_texts.h), when it is not JSON (the byte where it goes wrong), is JSON
// but not a design file (no "format": "rmanova-design"), is of a newer version, lacks a member,
// holds one it does not know (a misspelt "observed" would otherwise be lost without a word) or
// one twice, holds a value of the wrong type (2.0 is no integer), or holds a design that does
// not fit its own counts: labels other than k, subject_levels other than n or an index beyond
// levels, and everything the analysis refuses of a design (design/design.h: the product of
// the within levels against k, a level twice, a combination of between levels without a
// subject, ...). A design file is refused unread beyond kMaxDesignFileBytes; no array may hold
// more elements than a worksheet of kMaxWorksheetCells cells could need.
//
// Writing refuses what reading would refuse, and goes through replaceFile
// (platform/replace_file.h): a temporary file renamed over the old one only when complete, a
// symbolic link followed and kept, a replaced file's permissions kept.
//
// Where the file is kept and whose it is: design_beside.h.
//
// Plain C++ without Qt, for the command line and the window alike; nothing here keeps state,
// and a call may run on any thread. Every failure carries its message in both languages
// (Translated, language/bilingual.h: message().in(language); what() is the Japanese). In short:
//   readDesignFile(path), parseDesignFile(bytes)   a design file read, refused when damaged
//   mismatchOf, requireDesignFits                  checked against a worksheet's outline
//   formatDesignFile, then writeDesignFile         written, through the safe replace
//   design_beside.h                                the one beside a worksheet file: found,
//                                                  loaded, saved and removed
#pragma once

#include "language/bilingual.h"
#include "statistics/design/design.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rmanova {

class Worksheet;

/// The version written, and the newest read.
inline constexpr std::int64_t kDesignFileVersion = 1;

/// The largest design file read or written: 2 GiB, twice the largest worksheet file. A design
/// takes a few bytes a subject for each between factor and the conditions' labels, so the
/// design of any worksheet that loads fits.
inline constexpr std::size_t kMaxDesignFileBytes = std::size_t{2} << 30;

/// What a design is made for: a worksheet's number of conditions and subjects and its labels.
struct WorksheetOutline {
    std::int32_t conditions = 0;
    std::int32_t subjects = 0;
    std::vector<std::string> labels; ///< Shift-JIS, as the worksheet holds them, one a condition
};

/// The outline of `sheet`: ColCount() - 1 conditions, RowCount() - 2 subjects, row 1's labels.
WorksheetOutline outlineOf(const Worksheet &sheet);

/// A design file's content.
struct DesignFile {
    std::string worksheetFile;       ///< the worksheet file's name it was saved beside, or ""
    std::int32_t conditions = 0;     ///< the worksheet it was made for
    std::int32_t subjects = 0;       ///<
    std::vector<std::string> labels; ///< UTF-8
    design::Design design;           ///< checked against conditions and subjects
};

/// A design file that cannot be read, that no longer fits its worksheet, or a design that
/// cannot be written to one. The message, in both languages (what() the Japanese), names the
/// file and the reason. Failures of the file system itself are FileError
/// (platform/file_error.h).
class DesignFileError : public TranslatedError<std::runtime_error> {
public:
    enum class Kind {
        Damaged,  ///< not JSON, not a design file, a newer version, wrong members or values
        Stale,    ///< made for another worksheet: other conditions, subjects or labels
        Unsaved,  ///< a design that cannot be written (it does not fit, or is too large)
        Occupied, ///< the design file's name is taken by a file that is not this worksheet's
    };
    DesignFileError(Kind kind, Message message)
        : TranslatedError(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// The design file `bytes`; `path` only names it in messages. Throws DesignFileError (Damaged).
DesignFile parseDesignFile(std::string_view bytes, std::string_view path);

/// What a file says of itself, read as far as it can be: whether it is a design file (its
/// "format" is "rmanova-design", whatever else may be wrong with it), and the worksheet file's
/// name it records. For deciding whether a file may be replaced or removed.
struct DesignFileClaim {
    bool designFile = false;
    std::string worksheetFile;
};
DesignFileClaim claimOf(std::string_view bytes);

/// The design file at `path`, read whole and parsed. Throws FileError (it cannot be opened or
/// read, is no regular file, or is larger than kMaxDesignFileBytes) or DesignFileError.
DesignFile readDesignFile(const std::string &path);

/// Why `file` was not made for a worksheet of `outline`, the first difference (other conditions,
/// subjects, or a label, compared as UTF-8), or nullopt when it was: the same number of
/// conditions and subjects and the same labels. For a caller that says so without a file's name
/// (a window whose worksheet changed shape).
std::optional<Message> mismatchOf(const DesignFile &file, const WorksheetOutline &outline);

/// Throws DesignFileError (Stale), naming `path` and mismatchOf's reason, unless `file` was
/// made for a worksheet of `outline`.
void requireDesignFits(const DesignFile &file, const WorksheetOutline &outline,
                       std::string_view path);

/// The bytes of the design file of `design` for a worksheet of `outline` saved as the file
/// named `worksheetFile` (no folder; "" leaves the member out). Throws DesignFileError
/// (Unsaved, naming `path`) when the design does not fit `outline` or the file would be larger
/// than kMaxDesignFileBytes.
std::string formatDesignFile(const design::Design &design, const WorksheetOutline &outline,
                             std::string_view worksheetFile, std::string_view path);

/// Writes `bytes` (formatDesignFile's) in place of the file at `path`, through replaceFile. A
/// new file gets the permission bits `newFileMode` (read and write bits only; 0 leaves the
/// default of the user's umask). Throws FileError naming `path`; the previous file is then
/// untouched.
void writeDesignFile(const std::string &path, std::string_view bytes, unsigned newFileMode = 0);

} // namespace rmanova
