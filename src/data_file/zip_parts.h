// The XML parts of a zip container (an .xlsx or .ods file), each read through QXmlStreamReader
// as it is inflated, with every inflated byte counted against one budget. Qt back end only.
//
// QXmlStreamReader holds a run of characters whole before it reports it, so a part that
// inflates to a gigabyte of one text would be held whole, in UTF-16 (two bytes a character),
// before any limit could refuse it. The parts are therefore
// handed to it with every run of text longer than a piece (64 KiB: SpreadsheetLimits) cut by
// markup that changes nothing the readers see:
//   element content   an empty comment, <!---->, put between two characters
//   CDATA section     ]]><![CDATA[ (the section ends and a new one begins)
//   comment           --><!-- (two comments)
// never inside a UTF-8 sequence, a reference (&amp;), a CR LF pair or before a '>'. The
// readers take a text's pieces together (readElementUtf8), and a cell's text is refused as
// soon as it passes its limit, so reading never holds much more than that limit of one text.
// Tags and processing instructions are handed on whole; a part in an encoding that is not
// ASCII-compatible (UTF-16, declared other than UTF-8), or with a document type declaration
// (refused anyway), is handed on unchanged.
#pragma once

#include "data_file/cell_grid.h"
#include "platform/progress.h"

#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QuaZip;

namespace rmanova {

class ZipParts {
public:
    /// Opens the zip file at `path`. Throws FileError when it cannot be opened or is not a
    /// regular file of at most kMaxWorksheetFileBytes, DataFileError when it is not a zip.
    /// Runs of text longer than `textPieceBytes` are cut into pieces (above).
    ZipParts(const std::string &path, std::uint64_t maxInflatedBytes, std::size_t textPieceBytes);
    ~ZipParts();
    ZipParts(const ZipParts &) = delete;
    ZipParts &operator=(const ZipParts &) = delete;

    bool contains(const QString &name);

    /// The size the zip's directory gives the part `name` inflated (it may lie: for progress
    /// only); 0 when there is no such part.
    std::uint64_t announcedSize(const QString &name);

    /// Hands a reader of the part `name` to `read`, which reads as far as it needs. Throws
    /// DataFileError naming the file and the part when it is missing, damaged or not
    /// well-formed XML (a document type declaration included), and when the budget of
    /// inflated bytes runs out.
    void read(const QString &name, const std::function<void(QXmlStreamReader &)> &read);

    /// Throws DataFileError naming the file and `reason`.
    [[noreturn]] void fail(const Message &reason) const;

private:
    std::string path_;
    std::unique_ptr<QuaZip> zip_;
    std::uint64_t maxInflated_;
    std::size_t textPiece_;
    std::uint64_t inflated_ = 0;
};

/// The characters an XML part's reader has read, counted for an import's progress as often as
/// a reader asks (at each row or string): every so many it tells the progress and stops the
/// reading with Cancelled when that says so. Asked between tokens, never from inside the XML
/// reader.
class XmlReadCount {
public:
    explicit XmlReadCount(SharedProgress *progress) : countdown_(progress) {}
    /// A new part's reader starts from its beginning.
    void startPart() { counted_ = 0; }
    void count(const QXmlStreamReader &xml) {
        const qint64 at = xml.characterOffset();
        countdown_.count(at - counted_);
        counted_ = at;
    }

private:
    ProgressCountdown countdown_;
    qint64 counted_ = 0;
};

/// The next token of `xml`; false at the end of the document or on an error. A document type
/// declaration is an error: a spreadsheet's XML has none, and none is ever expanded.
bool nextToken(QXmlStreamReader &xml);

/// The UTF-8 bytes of a Qt text.
std::string utf8(QStringView text);

/// Appends the UTF-8 bytes of `text` to `utf8`; false, with nothing appended, when `utf8` would
/// then hold more than `maxBytes`. Grows `utf8` in powers of two, so that a text of nearly
/// `maxBytes` never takes much more memory than that.
bool appendUtf8(std::string &utf8, QStringView text, std::size_t maxBytes);

/// The text of the element whose start tag `xml` is at, read to its end tag as
/// QXmlStreamReader::readElementText reads it (its characters and CDATA sections together;
/// comments and processing instructions passed over; a child element an error), appended to
/// `utf8`. False as soon as `utf8` would hold more than `maxBytes`: the rest is not read. On an
/// XML error it stops there, true, and `xml` has the error.
bool readElementUtf8(QXmlStreamReader &xml, std::string &utf8, std::size_t maxBytes);

/// `utf8` without the white space QString::trimmed removes at either end (ASCII blanks and
/// controls 9 to 13, and the Unicode separators such as U+00A0 and U+3000).
std::string_view trimmedSpaces(std::string_view utf8);

} // namespace rmanova
