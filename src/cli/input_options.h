// The command line's options for the file a command reads: a worksheet file, or a CSV, TSV,
// .xlsx or .ods file in wide or long layout (data_file/data_file.h).
//
//   --input-format worksheet|csv|tsv|xlsx|ods   default: by the file's extension
//   --layout wide|long                          default: wide
//   --subject COL                               the subject column (wide default: recognised)
//   --no-subject                                wide: there is none (column 1 is a condition)
//   --condition COL  --value COL                long: the columns (default: 1, 2, 3); several
//                                               --condition: each a within-subject factor
//   --between COL                               wide, long: a group column (repeatable)
//   --condition-order appearance|sorted         long: the conditions' order (each column's)
//   --trials refuse|mean                        long: several values for one combination
//   --sheet NAME                                .xlsx, .ods
//   --delimiter C  --encoding utf-8|shift-jis   CSV, TSV
//   --design FILE                               summary, convert: the design file to use
//   --no-design                                 summary, convert: none, not even one beside
//                                               a worksheet file (cli/design_file_use.h)
// COL is a column's name in the first row, or its position from 1. Options that name one
// column for two roles by the same text (--subject id --between id, --condition g --between g,
// a column twice) are usage errors; the file's reader refuses the ones told apart only by the
// file (a name and a position of one column).
#pragma once

#include "data_file/data_file.h"

#include <stdexcept>
#include <string>

class QCommandLineParser;

namespace rmanova {

/// Where a command takes a design file from: the one kept beside a worksheet file
/// (worksheet_file/design_beside.h; a data file has none beside it), the one --design names,
/// or none (--no-design).
enum class DesignFileChoice { Beside, Named, None };

struct InputOptions {
    DataFileFormat format = DataFileFormat::Worksheet;
    DataFileOptions data; ///< for every format but the worksheet file
    DesignFileChoice designFile = DesignFileChoice::Beside;
    std::string designFilePath; ///< for Named
};

/// An input option with a wrong value, or given for a file it does not apply to: a usage
/// error.
class InputOptionError : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

/// Adds the options above to `parser`.
void addInputOptions(QCommandLineParser &parser);

/// How the command reads the file at `path`, with the worksheet's decimal symbol
/// `decimalSeparator`, as the parsed options say. Throws InputOptionError.
InputOptions inputOptionsFor(const QCommandLineParser &parser, const std::string &path,
                             char decimalSeparator);

/// Throws InputOptionError when --design or --no-design is given, for a command that takes no
/// design (report).
void refuseDesignFileOptions(const QCommandLineParser &parser);

/// The lines of --help for the options above.
extern const Word kInputOptionsHelp;

} // namespace rmanova
