/*
 * Opens a zip container and streams its parts through an XML reader while one running total limits
 * how much may be inflated. The constructor vets the path before the zip library opens it. read()
 * then selects a part, wraps it in a counting device, hands the reader to the caller's function
 * and only afterwards works out which failure, if any, to report. The total belongs to the
 * ZipParts object, so it grows across parts, and reading the same part twice counts twice.
 */
#include "data_file/zip_parts.h"

#include "text/integer_field.h"
#include "text/text_file.h"
#include "worksheet_file/worksheet_file.h"

#include <QFile>
#include <QIODevice>
#include <quazip.h>
#include <quazipfile.h>

#include <cerrno>
#include <sys/stat.h>

namespace rmanova {
namespace {

// A part of the zip as it is inflated, counting what it hands out. Past the budget it reports
// an error, so the XML reader stops there.
class BudgetedPart : public QIODevice {
public:
    BudgetedPart(QuaZip &zip, std::uint64_t &inflated, std::uint64_t maxInflated)
        : part_(&zip), inflated_(inflated), maxInflated_(maxInflated) {}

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
        const qint64 read = part_.read(data, maxSize);
        if (read > 0) {
            inflated_ += static_cast<std::uint64_t>(read);
            // Reaching the budget exactly is allowed: with a budget of 100, a total of 100 passes
            // and 101 fails. The flag lets read() tell this -1 from a failure to inflate.
            if (inflated_ > maxInflated_) {
                overBudget_ = true;
                return -1;
            }
        }
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile part_;
    std::uint64_t &inflated_;
    std::uint64_t maxInflated_;
    bool overBudget_ = false;
};

} // namespace

ZipParts::ZipParts(const std::string &path, std::uint64_t maxInflatedBytes)
    : path_(path), maxInflated_(maxInflatedBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throwFileError(path, "を開けません", errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throwFileError(path, "を開けません", EISDIR);
    }
    if (!S_ISREG(info.st_mode)) { // a pipe or a device could block or never end
        throw FileError(fileErrorMessage(path, "を開けません", "通常のファイルではありません"),
                        EINVAL);
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxWorksheetFileBytes) {
        throw FileError(
            fileErrorMessage(
                path, "を読み込めません",
                "ファイルが大きすぎます: " + integerField(static_cast<std::int64_t>(info.st_size)) +
                    " バイト (上限 " +
                    integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes)) + " バイト)"),
            EFBIG);
    }
    zip_ = std::make_unique<QuaZip>(QFile::decodeName(path.c_str()));
    if (!zip_->open(QuaZip::mdUnzip)) {
        fail("zip 形式のファイルではありません (.xlsx と .ods は zip 形式です)");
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

void ZipParts::read(const QString &name, const std::function<void(QXmlStreamReader &)> &read) {
    const std::string part = utf8(name);
    if (!contains(name)) {
        fail("中に " + part + " がありません");
    }
    BudgetedPart device(*zip_, inflated_, maxInflated_);
    if (!device.openPart()) {
        fail(part + " を展開できません (壊れているか暗号化されています)");
    }
    QXmlStreamReader xml(&device);
    read(xml);
    const bool overBudget = device.overBudget();
    const bool intact = device.closePart();
    // Tested first because a cut-off part also leaves the XML reader with an error, which would be
    // reported as broken XML.
    if (overBudget) {
        fail("展開すると大きすぎます: " + integerField(static_cast<std::int64_t>(maxInflated_)) +
             " バイトを超えます (zip 爆弾の疑い)");
    }
    // CustomError comes from raiseError(), as in nextToken(), so its text is reported below
    // without the broken-XML wording.
    if (xml.hasError() && xml.error() != QXmlStreamReader::CustomError) {
        fail(part + " の XML が壊れています (" +
             integerField(static_cast<std::int64_t>(xml.lineNumber())) +
             " 行目: " + utf8(xml.errorString()) + ")");
    }
    if (xml.hasError()) {
        fail(part + ": " + utf8(xml.errorString()));
    }
    if (!intact) {
        fail(part + " が壊れています (チェックサムが合いません)");
    }
}

void ZipParts::fail(std::string_view reason) const {
    throw DataFileError(fileErrorMessage(path_, "を読み込めません", reason));
}

bool nextToken(QXmlStreamReader &xml) {
    // Raising the error makes hasError() true, so the same call returns false and the caller's
    // loop ends.
    if (xml.readNext() == QXmlStreamReader::DTD) {
        xml.raiseError(QStringLiteral("文書型宣言 (DTD) は読みません"));
    }
    return !xml.atEnd() && !xml.hasError();
}

std::string utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace rmanova
