// The XML parts of a zip container (an .xlsx or .ods file), each read through QXmlStreamReader
// as it is inflated, with every inflated byte counted against one budget. Qt back end only.
#pragma once

#include "data_file/cell_grid.h"

#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QuaZip;

namespace rmanova {

class ZipParts {
public:
    /// Opens the zip file at `path`. Throws FileError when it cannot be opened or is not a
    /// regular file of at most kMaxWorksheetFileBytes, DataFileError when it is not a zip.
    ZipParts(const std::string &path, std::uint64_t maxInflatedBytes);
    ~ZipParts();
    ZipParts(const ZipParts &) = delete;
    ZipParts &operator=(const ZipParts &) = delete;

    bool contains(const QString &name);

    /// Hands a reader of the part `name` to `read`, which reads as far as it needs. Throws
    /// DataFileError naming the file and the part when it is missing, damaged or not
    /// well-formed XML (a document type declaration included), and when the budget of
    /// inflated bytes runs out.
    void read(const QString &name, const std::function<void(QXmlStreamReader &)> &read);

    /// Throws DataFileError naming the file and `reason`.
    [[noreturn]] void fail(std::string_view reason) const;

private:
    std::string path_;
    std::unique_ptr<QuaZip> zip_;
    std::uint64_t maxInflated_;
    std::uint64_t inflated_ = 0;
};

/// The next token of `xml`; false at the end of the document or on an error. A document type
/// declaration is an error: a spreadsheet's XML has none, and none is ever expanded.
bool nextToken(QXmlStreamReader &xml);

/// The UTF-8 bytes of a Qt text.
std::string utf8(QStringView text);

} // namespace rmanova
