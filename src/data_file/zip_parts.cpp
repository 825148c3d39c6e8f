#include "data_file/zip_parts.h"

#include "data_file/data_file_words.h"
#include "text/integer_field.h"
#include "text/text_file.h"
#include "worksheet_file/worksheet_file.h"

#include <QChar>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace rmanova {
namespace {

bool isContinuation(unsigned char c) { return c >= 0x80 && c < 0xC0; }

// QXmlStreamReader's own words for a child element where a text is read. readElementText
// raises them as damage to the XML; readElementUtf8 can raise them only as a custom error, which
// ZipParts::read reports as that damage all the same.
QString expectedCharacterData() {
    return QCoreApplication::translate("QXmlStream", "Expected character data.");
}

// Where long runs of text are cut (zip_parts.h): follows the markup of an XML part byte by byte
// and says where a piece of markup goes.
class TextCutter {
public:
    explicit TextCutter(std::size_t pieceBytes) : piece_(std::max<std::size_t>(pieceBytes, 1)) {}

    /// Scans `bytes` from `from` to `end`: the offset before which mark() goes, or `end`.
    std::size_t scan(const char *bytes, std::size_t from, std::size_t end) {
        std::size_t i = from;
        while (i < end && state_ != State::Off) {
            if (state_ == State::Content && run_ + kWindow < piece_) {
                // Far from a cut: only the next '<' matters.
                const std::size_t span = std::min(end - i, piece_ - kWindow - run_);
                const void *lt = std::memchr(bytes + i, '<', span);
                const std::size_t skip =
                    lt == nullptr ? span : static_cast<const char *>(lt) - (bytes + i);
                run_ += skip;
                i += skip;
                inReference_ = false;
                if (lt == nullptr) {
                    previous_ = static_cast<unsigned char>(bytes[i - 1]);
                    continue;
                }
            } else if (state_ == State::Tag) {
                i = skipTag(bytes, i, end); // most of a sheet's bytes: kept quick
                continue;
            }
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (cutsBefore(c)) {
                run_ = 0;
                return i;
            }
            step(c);
            previous_ = c;
            ++i;
        }
        return state_ == State::Off ? end : i;
    }

    /// The markup that cuts the run at the offset scan() returned.
    std::string_view mark() const {
        switch (state_) {
        case State::Comment:
            return "--><!--";
        case State::Cdata:
            return "]]><![CDATA[";
        default:
            return "<!---->";
        }
    }

private:
    enum class State {
        Start,
        Content,
        Open,
        Bang,
        BangDash,
        Comment,
        CdataOpen,
        Cdata,
        Pi,
        Tag,
        Off
    };

    // The bytes before a cut in which references are followed: a reference (&#x10FFFF;) is
    // shorter, and a longer one is an error anyway.
    static constexpr std::size_t kWindow = 16;

    // To the end of a tag, over its quoted values; never cut.
    std::size_t skipTag(const char *bytes, std::size_t i, std::size_t end) {
        while (i < end) {
            if (quote_ != 0) {
                const void *close = std::memchr(bytes + i, quote_, end - i);
                if (close == nullptr) {
                    return end;
                }
                i = static_cast<std::size_t>(static_cast<const char *>(close) - bytes) + 1;
                quote_ = 0;
                continue;
            }
            const auto c = static_cast<unsigned char>(bytes[i++]);
            if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                state_ = State::Content;
                run_ = 0;
                inReference_ = false;
                previous_ = c;
                break;
            }
        }
        return i;
    }

    bool cutsBefore(unsigned char c) const {
        if (run_ < piece_ || isContinuation(c) || (previous_ == '\r' && c == '\n')) {
            return false;
        }
        switch (state_) {
        case State::Content:
            return !inReference_ && c != '<' && c != '>';
        case State::Comment:
            return previous_ != '-' && c != '-';
        case State::Cdata:
            return previous_ != ']' && c != ']';
        default:
            return false;
        }
    }

    void step(unsigned char c) {
        switch (state_) {
        case State::Start: // a UTF-8 byte order mark, or the first '<'
            if (c == 0 || c == 0xFE || c == 0xFF) {
                state_ = State::Off; // UTF-16 or UTF-32
            } else if (c == '<') {
                state_ = State::Open;
                declaration_ = true;
            } else if (c < 0x80) {
                state_ = State::Content;
                ++run_;
            }
            break;
        case State::Content:
            if (c == '<') {
                state_ = State::Open;
                run_ = 0;
            } else {
                inReference_ = c == '&' || (inReference_ && c != ';');
                ++run_;
            }
            break;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
            } else if (c == '?') {
                state_ = State::Pi;
                count_ = 0;
                if (declaration_) {
                    pi_.clear();
                }
            } else if (c == 0) {
                state_ = State::Off; // UTF-16 without a byte order mark
            } else {
                state_ = c == '>' ? State::Content : State::Tag;
                quote_ = 0;
            }
            declaration_ = declaration_ && c == '?';
            break;
        case State::Bang:
            state_ = c == '-' ? State::BangDash : c == '[' ? State::CdataOpen : State::Off;
            count_ = 0;
            break;
        case State::BangDash:
            state_ = c == '-' ? State::Comment : State::Off;
            run_ = 0;
            count_ = 0;
            break;
        case State::CdataOpen:
            if (c != static_cast<unsigned char>("CDATA["[count_])) {
                state_ = State::Off;
            } else if (++count_ == 6) {
                state_ = State::Cdata;
                run_ = 0;
                count_ = 0;
            }
            break;
        case State::Comment:
        case State::Cdata: {
            const char close = state_ == State::Comment ? '-' : ']';
            if (c == '>' && count_ >= 2) {
                state_ = State::Content;
                run_ = 0;
                inReference_ = false;
            } else {
                count_ = c == static_cast<unsigned char>(close) ? count_ + 1 : 0;
                ++run_;
            }
            break;
        }
        case State::Pi:
            if (c == '>' && count_ == 1) {
                state_ = State::Content;
                run_ = 0;
                inReference_ = false;
                if (declaration_) {
                    declaration_ = false;
                    if (!declaresUtf8()) {
                        state_ = State::Off;
                    }
                }
            } else {
                count_ = c == '?' ? 1 : 0;
                if (declaration_ && pi_.size() < 256) {
                    pi_ += static_cast<char>(c);
                }
            }
            break;
        case State::Tag: // skipTag
        case State::Off:
            break;
        }
    }

    // Whether the XML declaration at the start (its text in pi_) leaves the part in UTF-8: it
    // names no encoding, or UTF-8.
    bool declaresUtf8() const {
        if (!pi_.starts_with("xml")) {
            return true; // a processing instruction of another kind
        }
        const std::size_t name = pi_.find("encoding");
        if (name == std::string::npos) {
            return true;
        }
        const std::size_t open = pi_.find_first_of("\"'", name);
        if (open == std::string::npos) {
            return false;
        }
        const std::size_t close = pi_.find(pi_[open], open + 1);
        std::string encoding =
            pi_.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        for (char &e : encoding) {
            e = e >= 'A' && e <= 'Z' ? static_cast<char>(e - 'A' + 'a') : e;
        }
        return encoding == "utf-8" || encoding == "utf8";
    }

    std::size_t piece_;
    State state_ = State::Start;
    std::size_t run_ = 0;        // bytes of the run of text so far
    std::size_t count_ = 0;      // the closing '-', ']' or '?' seen, or "CDATA[" matched
    unsigned char previous_ = 0; // the byte before
    unsigned char quote_ = 0;    // in a tag: the quote of the attribute value it is in
    bool inReference_ = false;   // in content: after a '&' and before its ';'
    bool declaration_ = false;   // at the first '<' of the part, maybe its XML declaration
    std::string pi_;             // the XML declaration's text so far
};

// A part of the zip as it is inflated, counting what it inflates and cutting long runs of text
// (TextCutter). Past the budget it reports an error, so the XML reader stops there.
class BudgetedPart : public QIODevice {
public:
    BudgetedPart(QuaZip &zip, std::uint64_t &inflated, std::uint64_t maxInflated,
                 std::size_t textPiece)
        : part_(&zip), inflated_(inflated), maxInflated_(maxInflated), cutter_(textPiece) {}

    bool openPart() { return part_.open(QIODevice::ReadOnly) && open(QIODevice::ReadOnly); }
    bool overBudget() const { return overBudget_; }
    /// Closes the part; false when it was read to its end and its checksum does not match.
    bool closePart() {
        // Asked before closing, while the position in the part is still known. A caller may stop
        // early, and a part read halfway has no complete checksum to compare, so it counts as
        // intact.
        const bool whole = part_.atEnd();
        part_.close();
        close();
        return !whole || part_.getZipError() == UNZ_OK;
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const auto room = static_cast<std::size_t>(std::max<qint64>(maxSize, 0));
        std::size_t written = 0;
        while (written < room) {
            if (markAt_ < mark_.size()) {
                const std::size_t n = std::min(mark_.size() - markAt_, room - written);
                std::memcpy(data + written, mark_.data() + markAt_, n);
                markAt_ += n;
                written += n;
                continue;
            }
            if (at_ == size_) {
                if (written > 0) {
                    break;
                }
                const qint64 read = fill();
                if (read <= 0) {
                    return read;
                }
            }
            const std::size_t end = std::min(size_, at_ + (room - written));
            const std::size_t cut = cutter_.scan(inflatedBytes(), at_, end);
            std::memcpy(data + written, inflatedBytes() + at_, cut - at_);
            written += cut - at_;
            at_ = cut;
            if (cut < end) {
                mark_ = cutter_.mark();
                markAt_ = 0;
            }
        }
        return static_cast<qint64>(written);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const char *inflatedBytes() const { return block_.get(); }

    // The next inflated bytes into the block; what the part's read returned.
    qint64 fill() {
        const qint64 read = part_.read(block_.get(), qint64{kBlockBytes});
        at_ = 0;
        size_ = static_cast<std::size_t>(std::max<qint64>(read, 0));
        if (read > 0) {
            inflated_ += static_cast<std::uint64_t>(read);
            if (inflated_ > maxInflated_) {
                overBudget_ = true;
                size_ = 0;
                return -1;
            }
        }
        return read;
    }

    static constexpr std::size_t kBlockBytes = 1 << 16;

    QuaZipFile part_;
    std::uint64_t &inflated_;
    std::uint64_t maxInflated_;
    bool overBudget_ = false;
    TextCutter cutter_;
    std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlockBytes);
    std::size_t size_ = 0; // inflated bytes in the block, handed out up to at_
    std::size_t at_ = 0;
    std::string_view mark_; // a cut being handed out, from markAt_ on
    std::size_t markAt_ = 0;
};

} // namespace

ZipParts::ZipParts(const std::string &path, std::uint64_t maxInflatedBytes,
                   std::size_t textPieceBytes)
    : path_(path), maxInflated_(maxInflatedBytes), textPiece_(textPieceBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throwFileError(path, file_words::kCannotOpen, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throwFileError(path, file_words::kCannotOpen, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) { // a pipe or a device could block or never end
        throw FileError(
            fileErrorMessage(path, file_words::kCannotOpen, file_words::kNotARegularFile), EINVAL);
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxWorksheetFileBytes) {
        throw FileError(
            fileErrorMessage(
                path, file_words::kCannotRead,
                fillIn(file_words::kFileTooLarge,
                       {integerField(static_cast<std::int64_t>(info.st_size)),
                        integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes))})),
            EFBIG);
    }
    zip_ = std::make_unique<QuaZip>(QFile::decodeName(path.c_str()));
    if (!zip_->open(QuaZip::mdUnzip)) {
        fail(data_file_words::kNotAZip);
    }
}

// Defined here, where QuaZip is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
ZipParts::~ZipParts() = default;

bool ZipParts::contains(const QString &name) {
    // Also makes the part the zip's current file, which is the one BudgetedPart opens. read()
    // relies on this, so its call is more than a check.
    return zip_->setCurrentFile(name, QuaZip::csInsensitive);
}

std::uint64_t ZipParts::announcedSize(const QString &name) {
    QuaZipFileInfo64 info;
    if (!contains(name) || !zip_->getCurrentFileInfo(&info)) {
        return 0;
    }
    return info.uncompressedSize;
}

void ZipParts::read(const QString &name, const std::function<void(QXmlStreamReader &)> &read) {
    const std::string part = utf8(name);
    if (!contains(name)) {
        fail(fillIn(data_file_words::kMissingPart, {part}));
    }
    BudgetedPart device(*zip_, inflated_, maxInflated_, textPiece_);
    if (!device.openPart()) {
        fail(fillIn(data_file_words::kCannotInflate, {part}));
    }
    QXmlStreamReader xml(&device);
    read(xml);
    const bool overBudget = device.overBudget();
    const bool intact = device.closePart();
    if (overBudget) {
        fail(fillIn(data_file_words::kInflatesTooLarge,
                    {integerField(static_cast<std::int64_t>(maxInflated_))}));
    }
    if (xml.hasError() && (xml.error() != QXmlStreamReader::CustomError ||
                           xml.errorString() == expectedCharacterData())) {
        fail(fillIn(data_file_words::kBrokenXml,
                    {part, integerField(static_cast<std::int64_t>(xml.lineNumber())),
                     utf8(xml.errorString())}));
    }
    if (xml.hasError()) {
        // our own refusal, or the XML reader's words (the same in both languages)
        const std::string words = utf8(xml.errorString());
        fail(fillIn(data_file_words::kAtPlace,
                    {part, words == data_file_words::kNoDtd.ja ? Message(data_file_words::kNoDtd)
                                                               : Message(words, words)}));
    }
    if (!intact) {
        fail(fillIn(data_file_words::kBadChecksum, {part}));
    }
}

void ZipParts::fail(const Message &reason) const {
    throw DataFileError(fileErrorMessage(path_, file_words::kCannotRead, reason));
}

bool nextToken(QXmlStreamReader &xml) {
    if (xml.readNext() == QXmlStreamReader::DTD) {
        xml.raiseError(QString::fromUtf8(data_file_words::kNoDtd.ja));
    }
    return !xml.atEnd() && !xml.hasError();
}

std::string utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

constexpr std::size_t kDirectReserveBytes = std::size_t{1} << 20;

bool appendUtf8(std::string &utf8, QStringView text, std::size_t maxBytes) {
    // ASCII as it is; from the first other character on, Qt's conversion.
    qsizetype ascii = 0;
    while (ascii < text.size() && text[ascii].unicode() < 0x80) {
        ++ascii;
    }
    const QByteArray rest = ascii < text.size() ? text.mid(ascii).toUtf8() : QByteArray();
    const std::size_t size =
        utf8.size() + static_cast<std::size_t>(ascii) + static_cast<std::size_t>(rest.size());
    if (size > maxBytes) {
        return false;
    }
    if (size > utf8.capacity()) {
        // Beyond a megabyte, room for the longest text at once: pages are taken only as they
        // are written, and the text is never copied to grow.
        utf8.reserve(size > kDirectReserveBytes ? maxBytes
                                                : std::min(std::bit_ceil(size), maxBytes));
    }
    const std::size_t at = utf8.size();
    utf8.resize(at + static_cast<std::size_t>(ascii));
    const char16_t *from = text.utf16();
    std::transform(from, from + ascii, utf8.data() + at,
                   [](char16_t c) { return static_cast<char>(c); });
    utf8.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    return true;
}

bool readElementUtf8(QXmlStreamReader &xml, std::string &utf8, std::size_t maxBytes) {
    while (nextToken(xml)) {
        if (xml.isCharacters()) {
            if (!appendUtf8(utf8, xml.text(), maxBytes)) {
                return false;
            }
        } else if (xml.isStartElement()) {
            xml.raiseError(expectedCharacterData()); // as readElementText refuses a child
        } else if (xml.isEndElement()) {
            break;
        }
    }
    return true;
}

namespace {

// The code point that starts at `at` of `utf8` and its length in bytes (1 for a byte that
// starts no valid sequence, which is no space).
std::pair<char32_t, std::size_t> codePointAt(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead < 0xC2 || lead > 0xF4 || at + length > utf8.size()) {
        return {0xFFFD, 1};
    }
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return {point, length};
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

std::string_view trimmedSpaces(std::string_view utf8) {
    std::size_t begin = 0;
    std::size_t end = utf8.size();
    while (begin < end) {
        if (isAsciiSpace(utf8[begin])) {
            ++begin;
            continue;
        }
        if (static_cast<unsigned char>(utf8[begin]) < 0x80) {
            break;
        }
        const auto [point, length] = codePointAt(utf8, begin);
        if (!QChar::isSpace(point)) {
            break;
        }
        begin += length;
    }
    while (end > begin) {
        if (isAsciiSpace(utf8[end - 1])) {
            --end;
            continue;
        }
        if (static_cast<unsigned char>(utf8[end - 1]) < 0x80) {
            break;
        }
        std::size_t start = end - 1;
        while (start > begin && isContinuation(static_cast<unsigned char>(utf8[start]))) {
            --start;
        }
        const auto [point, length] = codePointAt(utf8, start);
        if (start + length != end || !QChar::isSpace(point)) {
            break;
        }
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

} // namespace rmanova
