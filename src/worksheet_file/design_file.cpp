/*
 * Turns the JSON of a factorial design kept beside a worksheet into a checked DesignFile and back.
 * parseDesignFile and claimOf both drive a SAX reader that fills the design event by event, while
 * a stack of frames steered by constant member tables tracks what may come next; parseDesignFile
 * then weighs the findings in a fixed order and has design::checkDesign judge the design itself.
 * formatDesignFile runs the same check before building the text by hand, and writeDesignFile puts
 * such bytes on disk through replaceFile. mismatchOf compares a file's content with a worksheet's
 * outline, and requireDesignFits turns a difference into an exception.
 */
#include "worksheet_file/design_file.h"

#include "platform/file_error.h"
#include "platform/read_whole_file.h"
#include "platform/replace_file.h"
#include "platform/system_calls.h"
#include "statistics/design/design_texts.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/design_file_texts.h"
#include "worksheet_file/file_limits.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace rmanova {
namespace {

namespace texts = design_file_texts;
using Json = nlohmann::json;

constexpr std::string_view kFormat = "rmanova-design";
// No array of a design file for a worksheet that loads can be longer: its labels, its
// subjects' levels.
constexpr std::size_t kMaxElements = static_cast<std::size_t>(kMaxWorksheetCells);
// A label shown in a message is cut to this many characters.
constexpr std::size_t kShownLabelCharacters = 40;

// Being noreturn matters to parseDesignFile: each of its checks ends here on failure, so the lines
// after a check may rely on what it established, such as a format and a version being present.
[[noreturn]] void damaged(std::string_view path, const Message &reason) {
    throw DesignFileError(DesignFileError::Kind::Damaged,
                          fillIn(texts::kCannotRead, {path, reason}));
}

// ---------------------------------------------------------------------------------------------
// Reading: nlohmann's SAX parser into the design as it goes, so that a file of a million
// subjects' levels takes 4 bytes a level rather than a tree of JSON values. Every object and
// array of the format is a Place; each member of an object is a Slot saying the kind of value
// it takes and, for an object or array, the Place it opens.

enum class Place {
    Root,
    Worksheet,
    Labels,
    WithinList,
    Within,
    WithinLevels,
    BetweenList,
    Between,
    BetweenLevels,
    SubjectLevels,
    Skip, // a value that is wrong or unknown, read past
};

// Version is kept apart from Count because scalar() judges it by rules of its own: a wrong value
// sets badVersion instead of firstError, and a newer one ends the parse.
enum class Kind { String, Count, Boolean, Array, Object, Version };

// One entry of the tables that drive the reader. `opens` means something only for Array and
// Object; a scalar slot leaves it at Skip.
struct Slot {
    std::string_view name; // "" for an array's elements
    Kind kind;
    Place opens = Place::Skip; // for Array and Object
    bool required = true;
};

// A member's position in its table is also its bit in Frame::seen, so a table can hold at most 32
// members. The order here does not bind the file, whose members may come in any order.
constexpr std::array kRootMembers{
    Slot{"format", Kind::String},
    Slot{"version", Kind::Version},
    Slot{"worksheet", Kind::Object, Place::Worksheet},
    Slot{"within", Kind::Array, Place::WithinList},
    Slot{"between", Kind::Array, Place::BetweenList},
};
// "file" is the one slot that is not required, so close() does not miss it and worksheetFile stays
// empty.
constexpr std::array kWorksheetMembers{
    Slot{"file", Kind::String, Place::Skip, false},
    Slot{"conditions", Kind::Count},
    Slot{"subjects", Kind::Count},
    Slot{"labels", Kind::Array, Place::Labels},
};
constexpr std::array kWithinMembers{
    Slot{"name", Kind::String},
    Slot{"levels", Kind::Array, Place::WithinLevels},
};
constexpr std::array kBetweenMembers{
    Slot{"name", Kind::String},
    Slot{"levels", Kind::Array, Place::BetweenLevels},
    Slot{"observed", Kind::Boolean},
    Slot{"subject_levels", Kind::Array, Place::SubjectLevels},
};

// The members of an object Place (none for an array).
std::span<const Slot> membersOf(Place place) {
    switch (place) {
    case Place::Root:
        return {kRootMembers.data(), kRootMembers.size()};
    case Place::Worksheet:
        return {kWorksheetMembers.data(), kWorksheetMembers.size()};
    case Place::Within:
        return {kWithinMembers.data(), kWithinMembers.size()};
    case Place::Between:
        return {kBetweenMembers.data(), kBetweenMembers.size()};
    default:
        return {};
    }
}

// The slot of an array Place's elements, and how many it may hold.
struct Elements {
    Slot slot;
    std::size_t most;
};
// Also serves as the test of whether a Place is an array: nullopt means its values are named
// members, to be looked up with membersOf instead.
std::optional<Elements> elementsOf(Place place) {
    switch (place) {
    case Place::Labels:
        return Elements{{"", Kind::String}, kMaxElements};
    case Place::WithinList:
    case Place::BetweenList:
        return Elements{
            {"", Kind::Object, place == Place::WithinList ? Place::Within : Place::Between},
            static_cast<std::size_t>(design::kMaxFactors)};
    case Place::WithinLevels:
    case Place::BetweenLevels:
        return Elements{{"", Kind::String}, static_cast<std::size_t>(design::kMaxLevels)};
    case Place::SubjectLevels:
        return Elements{{"", Kind::Count}, kMaxElements};
    default:
        return std::nullopt;
    }
}

const Word &kindName(Kind kind) {
    switch (kind) {
    case Kind::String:
        return texts::kString;
    case Kind::Count:
    case Kind::Version:
        return texts::kCount;
    case Kind::Boolean:
        return texts::kBoolean;
    case Kind::Array:
        return texts::kArray;
    case Kind::Object:
        return texts::kObject;
    }
    return texts::kString;
}

// A value as the parser hands it over.
struct Scalar {
    enum class Type { Null, Boolean, Negative, Unsigned, Float, String } type;
    bool boolean = false;
    std::uint64_t count = 0;
    // Points at the parser's own string, valid only during the callback; keep() moves the content
    // out. Set only when type is String.
    std::string *text = nullptr;
};

// Array, Object and Version fall to false: a scalar where an array or object belongs is a wrong
// type, and scalar() deals with Version before it asks here. Null, negative and floating-point
// values fit no kind, so 2.0 is refused as a count.
bool fits(Kind kind, Scalar::Type type) {
    switch (kind) {
    case Kind::String:
        return type == Scalar::Type::String;
    case Kind::Count:
        return type == Scalar::Type::Unsigned;
    case Kind::Boolean:
        return type == Scalar::Type::Boolean;
    default:
        return false;
    }
}

// What the parser has found, right or wrong, in the order the members came.
class DesignReader : public nlohmann::json_sax<Json> {
public:
    DesignFile file;
    std::optional<std::string> format;
    std::optional<std::uint64_t> version;
    // Set for a version that is present but is no integer of at least 1; `version` is then 0.
    bool badVersion = false;
    bool notAnObject = false;            // the file's value is no object
    std::optional<std::size_t> syntaxAt; // where the JSON goes wrong, counted from 1
    std::optional<Message> firstError;

    bool null() override { return scalar({Scalar::Type::Null}); }
    bool boolean(bool value) override {
        Scalar s{Scalar::Type::Boolean};
        s.boolean = value;
        return scalar(s);
    }
    // The parser calls this for integers written with a minus sign; the others arrive through
    // number_unsigned. No member takes a negative number, so the value itself is dropped.
    bool number_integer(number_integer_t) override { return scalar({Scalar::Type::Negative}); }
    bool number_unsigned(number_unsigned_t value) override {
        Scalar s{Scalar::Type::Unsigned};
        s.count = value;
        return scalar(s);
    }
    bool number_float(number_float_t, const string_t &) override {
        return scalar({Scalar::Type::Float});
    }
    bool string(string_t &value) override {
        Scalar s{Scalar::Type::String};
        s.text = &value;
        return scalar(s);
    }
    // JSON text has no binary values; the override is here because the interface demands it.
    bool binary(binary_t &) override { return scalar({Scalar::Type::Null}); }

    bool start_object(std::size_t) override { return open(Kind::Object); }
    bool start_array(std::size_t) override { return open(Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &name) override {
        // A key comes only inside an object, whose start pushed a frame, so the stack is not
        // empty.
        Frame &frame = frames_.back();
        if (frame.place == Place::Skip) {
            return true;
        }
        const std::span<const Slot> members = membersOf(frame.place);
        // Cleared before the search so that a refused key, repeated or unknown, leaves no member
        // selected; slotHere() then gives no slot and the value is read past.
        frame.member = -1;
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (members[m].name != name) {
                continue;
            }
            // For example "within" is entry 3 of kRootMembers, so its bit is 8; close() tests the
            // same bit to find members that never came.
            const std::uint32_t bit = std::uint32_t{1} << m;
            if ((frame.seen & bit) != 0) {
                return error(fillIn(texts::kRepeatedMember, {memberPath(frame, name)}));
            }
            frame.seen |= bit;
            frame.member = static_cast<int>(m);
            return true;
        }
        return error(fillIn(texts::kUnknownMember, {memberPath(frame, name)}));
    }

    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &) override {
        // Set only here, so it tells broken JSON apart from a parse that a callback stopped by
        // returning false.
        syntaxAt = position;
        return false;
    }

private:
    // One open object or array. The parser's nesting and the stack match one to one, values being
    // skipped included, so each close() pops exactly what its open() pushed.
    struct Frame {
        Place place;
        std::string where;      // the path of this object or array: "within[1].levels"
        std::uint32_t seen = 0; // the members seen, a bit each
        int member = -1;        // the member whose value comes next; -1: none to keep
        std::size_t index = 0;  // the next element's index
    };

    static std::string memberPath(const Frame &frame, std::string_view name) {
        return frame.where.empty() ? std::string(name) : frame.where + "." + std::string(name);
    }
    static std::string elementPath(const Frame &frame) {
        return frame.where + "[" + std::to_string(frame.index) + "]";
    }

    // The slot of the value that comes next, and its path when it is wanted.
    std::optional<Slot> slotHere() const {
        const Frame &frame = frames_.back();
        // Nothing inside a skipped value has a slot, so whatever it holds, however deep, is passed
        // over without being judged.
        if (frame.place == Place::Skip) {
            return std::nullopt;
        }
        if (const std::optional<Elements> elements = elementsOf(frame.place)) {
            return elements->slot;
        }
        if (frame.member < 0) {
            return std::nullopt; // a member refused at its key
        }
        return membersOf(frame.place)[static_cast<std::size_t>(frame.member)];
    }
    std::string pathHere() const {
        // Call only after slotHere() has given a slot: with member at -1 the cast below would
        // index far outside the table.
        const Frame &frame = frames_.back();
        if (elementsOf(frame.place)) {
            return elementPath(frame);
        }
        return memberPath(frame,
                          membersOf(frame.place)[static_cast<std::size_t>(frame.member)].name);
    }

    // Records the first fault. Reading goes on while it may still turn out that the file is
    // no design file or a newer one, which says more; else it stops here.
    bool error(Message message) {
        if (!firstError) {
            firstError = std::move(message);
        }
        // False tells the parser to stop. With "worksheet" ahead of "format", a bad count is only
        // recorded and reading continues; once the right format and some version have been read,
        // the next fault ends it. A bad version counts as read here, being stored as 0.
        return !(format && *format == kFormat && version);
    }

    // An element or a member's value is complete.
    void next() {
        // Empty once the root object has been closed: there is no parent left to move on.
        if (frames_.empty()) {
            return;
        }
        Frame &frame = frames_.back();
        if (elementsOf(frame.place)) {
            ++frame.index;
        } else {
            frame.member = -1;
        }
    }

    // Refuses an element beyond what the array may hold.
    bool roomForElement() {
        // index is that of the element about to come, counted from 0, so index == most is already
        // one too many. For members of an object elementsOf gives nothing and there is no limit.
        const Frame &frame = frames_.back();
        const std::optional<Elements> elements = elementsOf(frame.place);
        if (elements && frame.index >= elements->most) {
            return error(
                fillIn(texts::kTooManyElements, {frame.where, std::to_string(elements->most)}));
        }
        return true;
    }

    // Takes every value that is not an object or array: finds its slot, checks room and type,
    // stores it, and moves the frame on. The result goes back to the parser, false ending the
    // parse.
    bool scalar(const Scalar &value) {
        // No open frame means that the whole document is this one value.
        if (frames_.empty()) {
            notAnObject = true;
            return false;
        }
        const std::optional<Slot> slot = slotHere();
        if (!slot) {
            next();
            return true;
        }
        if (!roomForElement()) {
            return false;
        }
        bool go = true;
        if (slot->kind == Kind::Version) {
            if (value.type == Scalar::Type::Unsigned && value.count >= 1) {
                version = value.count;
            } else {
                badVersion = true;
                // A value rather than nullopt, so that error() treats the version as known and
                // stops at the next fault; being 0, it is never taken for a newer version.
                version = 0;
            }
            // a newer version says more than any fault it holds for this reader
            go = !(version && *version > static_cast<std::uint64_t>(kDesignFileVersion));
        } else if (!fits(slot->kind, value.type)) {
            go = error(fillIn(texts::kWrongType, {pathHere(), kindName(slot->kind)}));
        } else {
            go = keep(*slot, value);
        }
        // Must follow the checks and keep(), whose messages build their path from the current
        // index or member.
        next();
        return go;
    }

    // Expects a value that fits() has accepted for this slot, so `text` is set wherever it is
    // dereferenced. The frame's Place tells where the value goes.
    bool keep(const Slot &slot, const Scalar &value) {
        Frame &frame = frames_.back();
        switch (frame.place) {
        case Place::Root: // format
            format = std::move(*value.text);
            // Another format ends the parse at once, since the rest of some other program's JSON
            // is of no interest.
            return *format == kFormat;
        case Place::Worksheet:
            if (slot.name == "file") {
                file.worksheetFile = std::move(*value.text);
                return true;
            }
            return keepCount(value.count,
                             slot.name == "conditions" ? file.conditions : file.subjects);
        case Place::Labels:
            file.labels.push_back(std::move(*value.text));
            return true;
        // back() is the factor that open() appended when this object started, so it exists by the
        // time any of its members arrive.
        case Place::Within:
            file.design.within.back().name = std::move(*value.text);
            return true;
        case Place::WithinLevels:
            file.design.within.back().levels.push_back(std::move(*value.text));
            return true;
        case Place::Between:
            if (slot.name == "name") {
                file.design.between.back().name = std::move(*value.text);
            } else {
                file.design.between.back().observed = value.boolean;
            }
            return true;
        case Place::BetweenLevels:
            file.design.between.back().levels.push_back(std::move(*value.text));
            return true;
        case Place::SubjectLevels: {
            std::int32_t level = 0;
            // When the count is too large but reading may go on, keepCount returns true and the
            // level stays 0. That placeholder never reaches a caller of parseDesignFile, as
            // firstError refuses the file.
            if (!keepCount(value.count, level)) {
                return false;
            }
            file.design.between.back().levelOf.push_back(level);
            return true;
        }
        default:
            return true;
        }
    }

    // Narrows to the 32 bits the design uses: 2147483647 is kept, 2147483648 is refused. `into` is
    // left as it was on refusal.
    bool keepCount(std::uint64_t count, std::int32_t &into) {
        constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        if (count > kMost) {
            return error(fillIn(texts::kTooLargeNumber,
                                {pathHere(), std::to_string(count), std::to_string(kMost)}));
        }
        into = static_cast<std::int32_t>(count);
        return true;
    }

    // Starts an object or array: checks that one belongs here, then pushes the frame its members
    // or elements are read into. Each path that returns true has pushed a frame, since the
    // matching close() will pop one.
    bool open(Kind kind) {
        if (frames_.empty()) {
            if (kind != Kind::Object) {
                notAnObject = true;
                return false;
            }
            frames_.push_back({Place::Root, ""});
            return true;
        }
        const std::optional<Slot> slot = slotHere();
        if (!slot) {
            // A frame is pushed even for a value nobody wants; without it the close of that value
            // would pop its parent.
            frames_.push_back({Place::Skip, ""});
            return true;
        }
        if (!roomForElement()) {
            return false;
        }
        // Taken before the push, because pathHere() reads the top frame, which must still be the
        // parent.
        std::string where = pathHere();
        if (slot->kind != kind) {
            // Pushed ahead of error(), which may let reading go on through the contents of the
            // wrongly typed value.
            frames_.push_back({Place::Skip, ""});
            return error(fillIn(texts::kWrongType, {where, kindName(slot->kind)}));
        }
        // The factor is created when its object opens, so the frames of its name and levels can
        // address it with back().
        if (slot->opens == Place::Within) {
            file.design.within.emplace_back();
        } else if (slot->opens == Place::Between) {
            file.design.between.emplace_back();
        }
        frames_.push_back({slot->opens, std::move(where)});
        return true;
    }

    bool close() {
        // Moved out before the pop because the frame's path and seen bits are still needed, while
        // next() below must act on the parent. A Skip frame has no members and so can miss none.
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        bool go = true;
        const std::span<const Slot> members = membersOf(frame.place);
        for (std::size_t m = 0; m < members.size() && go; ++m) {
            // A missing version is left out of firstError because parseDesignFile reports it with
            // the same message as a bad one. For example, a between factor without "observed" has
            // seen == 11, bits 0, 1 and 3, and bit 2 is found missing.
            if (members[m].required && (frame.seen & (std::uint32_t{1} << m)) == 0 &&
                !(frame.place == Place::Root && members[m].kind == Kind::Version)) {
                go = error(fillIn(texts::kMissingMember, {memberPath(frame, members[m].name)}));
            }
        }
        next();
        return go;
    }

    std::vector<Frame> frames_;
};

// The label as a message shows it: cut after kShownLabelCharacters characters.
std::string shownLabel(const std::string &utf8) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never
        // splits one. A label of 40 characters comes back whole; in one of 41 the first byte of
        // the last finds the count at 40 and the text ends before it.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 &&
            characters++ == kShownLabelCharacters) {
            return utf8.substr(0, i) + "…";
        }
    }
    return utf8;
}

bool isFileName(std::string_view name) {
    // The explicit length 2 makes the NUL part of the set searched for; as a plain C string the
    // literal would end after the slash. A backslash is allowed.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Writing.

// `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void appendString(std::string &out, const std::string &text) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendStrings(std::string &out, const std::vector<std::string> &texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        appendString(out, texts[i]);
    }
    out += ']';
}

void appendCount(std::string &out, std::int64_t count) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and `error` needs no test.
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), count);
    out.append(digits.data(), end);
}

// Relies on dump() in its default strict mode, which throws type_error for a string that is not
// valid UTF-8.
bool isUtf8(const std::string &text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error &) {
        return false;
    }
}

} // namespace

WorksheetOutline outlineOf(const Worksheet &sheet) {
    WorksheetOutline outline;
    // Column 0 and rows 0 and 1 hold no data of a subject in a condition: a sheet of 7 columns and
    // 12 rows has 6 conditions and 10 subjects.
    outline.conditions = sheet.ColCount() - 1;
    outline.subjects = sheet.RowCount() - 2;
    outline.labels.reserve(static_cast<std::size_t>(outline.conditions));
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        outline.labels.emplace_back(sheet.Cells(c, 1));
    }
    return outline;
}

DesignFile parseDesignFile(std::string_view bytes, std::string_view path) {
    DesignReader reader;
    // The returned bool is not needed: the reader's fields say whether and why the parse ended
    // early, which a plain false could not.
    Json::sax_parse(bytes.begin(), bytes.end(), &reader);

    const bool designFormat = reader.format && *reader.format == kFormat;
    // The checks run from what says most about the file to what says least. One that declares
    // another format is called no design file, even if its JSON is also broken further on.
    if (reader.notAnObject || (reader.format && !designFormat)) {
        damaged(path, texts::kNotADesignFile);
    }
    // Comes before the syntax and member checks, since a newer format may well have members this
    // reader does not know.
    if (reader.version && *reader.version > static_cast<std::uint64_t>(kDesignFileVersion)) {
        damaged(path, fillIn(texts::kNewerVersion, {std::to_string(*reader.version),
                                                    std::to_string(kDesignFileVersion)}));
    }
    if (reader.syntaxAt) {
        // With 100 bytes of JSON cut off in the middle, the parser fails at position 101, beyond
        // the size, and the file is reported as cut short; a fault at 57 is reported with that
        // position.
        damaged(path, *reader.syntaxAt > bytes.size() // the end counts as a byte read
                          ? Message(texts::kJsonCutShort)
                          : fillIn(texts::kNotJson, {std::to_string(*reader.syntaxAt)}));
    }
    // Here the JSON itself is sound but "format" never came with a string, which deserves this
    // message rather than firstError's missing member or wrong type.
    if (!designFormat) {
        damaged(path, texts::kNotADesignFile);
    }
    if (!reader.version || reader.badVersion) {
        damaged(path, texts::kBadVersion);
    }
    // From here on every required member is present with a value of the right type; what remains
    // is whether the values agree with one another.
    if (reader.firstError) {
        damaged(path, *reader.firstError);
    }

    DesignFile file = std::move(reader.file);
    if (!file.worksheetFile.empty() && !isFileName(file.worksheetFile)) {
        damaged(path, fillIn(texts::kNotAFileName, {file.worksheetFile}));
    }
    if (file.conditions < 1) {
        damaged(path, texts::kNoConditions);
    }
    // checkDesign is given only the counts, so the labels have to be compared with them here.
    if (file.labels.size() != static_cast<std::size_t>(file.conditions)) {
        damaged(path, fillIn(texts::kLabelCount, {std::to_string(file.labels.size()),
                                                  std::to_string(file.conditions)}));
    }
    try {
        // The design is moved in and the one handed back takes its place, so the caller gets the
        // checked design. A DesignError becomes a Damaged error that names the file.
        design::CheckedDesign checked =
            design::checkDesign(std::move(file.design), file.subjects, file.conditions);
        file.design = std::move(checked.design);
    } catch (const design::DesignError &e) {
        damaged(path, e.message());
    }
    return file;
}

// Uses the same reader but applies none of parseDesignFile's later checks and does not throw
// DesignFileError, so a damaged design file can still be recognised. The name is whatever had been
// read when the parse ended: empty if the file leaves it out or a fault came first.
DesignFileClaim claimOf(std::string_view bytes) {
    DesignReader reader;
    Json::sax_parse(bytes.begin(), bytes.end(), &reader);
    DesignFileClaim claim;
    claim.designFile = !reader.notAnObject && reader.format && *reader.format == kFormat;
    if (claim.designFile) {
        claim.worksheetFile = std::move(reader.file.worksheetFile);
    }
    return claim;
}

DesignFile readDesignFile(const std::string &path) {
    // `bytes` has to live until the parse returns, as the parser reads through a view of it; the
    // DesignFile owns its strings.
    const FileBytes bytes = readWholeFile(path, kMaxDesignFileBytes);
    return parseDesignFile(bytes.view(), path);
}

// Counts are compared before labels, so a worksheet with another number of conditions is reported
// as such and not as a differing label.
std::optional<Message> mismatchOf(const DesignFile &file, const WorksheetOutline &outline) {
    if (file.conditions != outline.conditions) {
        return fillIn(texts::kOtherConditions,
                      {std::to_string(file.conditions), std::to_string(outline.conditions)});
    }
    if (file.subjects != outline.subjects) {
        return fillIn(texts::kOtherSubjects,
                      {std::to_string(file.subjects), std::to_string(outline.subjects)});
    }
    // Both sizes bound the loop because either struct may be filled by a caller whose labels do
    // not match its count; labels beyond the shorter list are not compared.
    for (std::size_t j = 0; j < file.labels.size() && j < outline.labels.size(); ++j) {
        // The same conversion that formatDesignFile applies when writing, so an unchanged label
        // compares equal. Whole labels are compared; shownLabel shortens them for the message
        // only, where positions count from 1.
        const std::string label = shiftJisToUtf8(outline.labels[j]);
        if (label != file.labels[j]) {
            return fillIn(texts::kOtherLabel,
                          {std::to_string(j + 1), shownLabel(file.labels[j]), shownLabel(label)});
        }
    }
    return std::nullopt;
}

void requireDesignFits(const DesignFile &file, const WorksheetOutline &outline,
                       std::string_view path) {
    if (const std::optional<Message> reason = mismatchOf(file, outline)) {
        throw DesignFileError(DesignFileError::Kind::Stale,
                              fillIn(texts::kDoesNotFit, {path, *reason}));
    }
}

std::string formatDesignFile(const design::Design &design, const WorksheetOutline &outline,
                             std::string_view worksheetFile, std::string_view path) {
    // Always throws, so the code after a call runs only when the check before it passed.
    const auto unsaved = [&](const Message &reason) {
        throw DesignFileError(DesignFileError::Kind::Unsaved,
                              fillIn(texts::kCannotSave, {path, reason}));
    };
    try {
        (void)design::checkDesign(design, outline.subjects, outline.conditions);
    } catch (const design::DesignError &e) {
        unsaved(e.message());
    }
    // parseDesignFile makes the same comparison, so a file written with a differing count could
    // not be read back.
    if (outline.labels.size() != static_cast<std::size_t>(outline.conditions)) {
        unsaved(fillIn(texts::kLabelCount, {std::to_string(outline.labels.size()),
                                            std::to_string(outline.conditions)}));
    }

    // The layout is put together by hand to fix the member order and keep each level list on one
    // line; only the strings go through the JSON library, for their escaping.
    std::string out = "{\n  \"format\": ";
    appendString(out, std::string(kFormat));
    out += ",\n  \"version\": ";
    appendCount(out, kDesignFileVersion);
    out += ",\n  \"worksheet\": {\n";
    // a name that is not UTF-8 could not be compared again: the file then names none
    const std::string name(worksheetFile);
    if (isFileName(name) && isUtf8(name)) {
        out += "    \"file\": ";
        appendString(out, name);
        out += ",\n";
    }
    out += "    \"conditions\": ";
    appendCount(out, outline.conditions);
    out += ",\n    \"subjects\": ";
    appendCount(out, outline.subjects);
    out += ",\n    \"labels\": ";
    std::vector<std::string> labels;
    labels.reserve(outline.labels.size());
    // The outline holds Shift-JIS, while the file has to be UTF-8.
    for (const std::string &label : outline.labels) {
        labels.push_back(shiftJisToUtf8(label));
    }
    appendStrings(out, labels);
    out += "\n  },\n  \"within\": [";
    for (std::size_t f = 0; f < design.within.size(); ++f) {
        // The comma comes before each factor but the first, so no trailing comma is left, which
        // JSON forbids.
        out += f == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        appendString(out, design.within[f].name);
        out += ", \"levels\": ";
        appendStrings(out, design.within[f].levels);
        out += '}';
    }
    // Closes the list just written and opens the next: without factors the bracket follows
    // directly, giving [], otherwise it stands on a line of its own.
    out += design.within.empty() ? "],\n  \"between\": [" : "\n  ],\n  \"between\": [";
    for (std::size_t f = 0; f < design.between.size(); ++f) {
        const design::BetweenFactor &factor = design.between[f];
        out += f == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        appendString(out, factor.name);
        out += ", \"levels\": ";
        appendStrings(out, factor.levels);
        out += factor.observed ? ", \"observed\": true,\n     \"subject_levels\": ["
                               : ", \"observed\": false,\n     \"subject_levels\": [";
        for (std::size_t i = 0; i < factor.levelOf.size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            appendCount(out, factor.levelOf[i]);
        }
        out += "]}";
        // Each between factor adds a number for every subject, so the text is measured after each
        // one and building stops once it is too large. The refusal below then reports the size
        // reached so far, not that of the complete file.
        if (out.size() > kMaxDesignFileBytes) {
            break;
        }
    }
    out += design.between.empty() ? "]\n}\n" : "\n  ]\n}\n";
    // Stands outside the loop so that it also covers a design without between factors, whose
    // labels and levels alone make up the text.
    if (out.size() > kMaxDesignFileBytes) {
        unsaved(fillIn(texts::kTooLarge,
                       {std::to_string(out.size()), std::to_string(kMaxDesignFileBytes)}));
    }
    return out;
}

// The callback fills the temporary file completely, contents, sync, close and then permissions,
// before replaceFile goes on, so a failure in any step throws while the old file is still in
// place. Masking with 0666 drops the execute bits: 0755 becomes 0644.
void writeDesignFile(const std::string &path, std::string_view bytes, unsigned newFileMode) {
    replaceFile(path, [&](const std::string &temporaryPath) {
        TextFileWriter file(temporaryPath, TextFileWriter::Mode::CreateNew);
        file.write(bytes);
        // Forces the contents to disk before the file can take the old one's name; otherwise a
        // crash soon after could leave the new name on incomplete data.
        file.sync();
        file.close();
        // a file replaced takes the old one's bits instead (replaceFile)
        if (newFileMode != 0 && systemCalls().chmod(temporaryPath.c_str(),
                                                    static_cast<mode_t>(newFileMode & 0666)) != 0) {
            // Copied at once, because the calls that build the message may overwrite errno.
            const int error = errno;
            throw FileError(fillIn(texts::kCannotSave, {temporaryPath, osReason(error)}), error);
        }
    });
}

} // namespace rmanova
