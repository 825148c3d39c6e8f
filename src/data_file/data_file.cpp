/*
 * Picks a data file's format from its path alone, without opening it: the text after the last dot
 * of the last path component, in lower case, is matched against the known extensions, and whatever
 * matches none of them falls back to Worksheet.
 */
#include "data_file/data_file.h"

#include <algorithm>
#include <string>

namespace rmanova {

DataFileFormat dataFileFormatOf(std::string_view path) {
    // The directories go first, so that a dot in one is not taken for an extension: "v1.csv/data"
    // leaves "data", which has no dot.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return DataFileFormat::Worksheet;
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (extension == "csv") {
        return DataFileFormat::Csv;
    }
    if (extension == "tsv" || extension == "tab") {
        return DataFileFormat::Tsv;
    }
    if (extension == "xlsx") {
        return DataFileFormat::Xlsx;
    }
    if (extension == "ods") {
        return DataFileFormat::Ods;
    }
    return DataFileFormat::Worksheet;
}

} // namespace rmanova
