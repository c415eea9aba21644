/*
 * Turns a sprite manifest into JSON text and back without holding a whole document of entries in
 * memory. For writing, a caller joins the opening, one piece for each entry and the closing, and
 * only the joined pieces make valid JSON. Reading passes over the same file twice: the first pass
 * checks the top-level values and the entry numbers and gives a summary, the second turns the
 * entries one by one into typed values for a callback. Both passes take the parser's events
 * through one small state machine, which builds a tree for one value at a time. A failure comes
 * back as an empty result or false, with its wording in the caller's problem string.
 */
#include "sprites/sprite_manifest.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "image/png_files.h"

namespace qzgfx::sprites {
namespace {

using Json = nlohmann::json;
// The text is written in the order the keys are given.
using OrderedJson = nlohmann::ordered_json;

constexpr std::int16_t kNormal = static_cast<std::int16_t>(Compression::Normal);
constexpr std::int16_t kRle = static_cast<std::int16_t>(Compression::Rle);
// The bounds of a 16-bit signed field. Values are checked against them before being narrowed, so
// the casts to std::int16_t further down cannot change a number.
constexpr int kInt16Lowest = -32768;
constexpr int kInt16Highest = 32767;
// Each digit stands at the index equal to its value. Writing indexes this string and reading
// searches it, so the order must stay as it is.
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr const char* kPaletteProblem = "\"palette\" must hold the game palette's 768 components in hexadecimal";

// Every component becomes two digits, the high half first: 0x2A gives "2a". The reading side
// counts on this fixed width, so leading zeros are kept.
std::string paletteHex(const Palette& palette) {
  std::string hex;
  for (const std::uint8_t component : palette) {
    hex += kHexDigits[component >> 4];
    hex += kHexDigits[component & 0xF];
  }
  return hex;
}

std::optional<Palette> paletteFromHex(std::string_view hex) {
  // With the length fixed here, both digit lookups in the loop stay inside the text.
  if (hex.size() != 2 * kPaletteBytes) return std::nullopt;
  Palette palette{};
  for (int at = 0; at < kPaletteBytes; ++at) {
    // The digits are lowered first because the table has lowercase letters only; "2A" and "2a"
    // both give 16 * 2 + 10 = 42.
    const auto high = kHexDigits.find(static_cast<char>(std::tolower(hex[2 * at])));
    const auto low = kHexDigits.find(static_cast<char>(std::tolower(hex[2 * at + 1])));
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    palette[at] = static_cast<std::uint8_t>(16 * high + low);
    // Two digits can express up to 255, but a component ends at 63: "3f" is accepted, and "40"
    // refuses the whole palette.
    if (palette[at] > 0x3F) return std::nullopt;
  }
  return palette;
}

OrderedJson frameJson(const ManifestFrame& frame, int frameIndex) {
  OrderedJson object;
  object["frame"] = frameIndex;
  // The key is written even without a picture, as null, which the reader treats the same as a
  // missing key.
  object["file"] = frame.file ? OrderedJson(*frame.file) : OrderedJson(nullptr);
  object["width"] = frame.width.value_or(0);
  object["height"] = frame.height.value_or(0);
  object["xOffset"] = frame.xOffset;
  object["yOffset"] = frame.yOffset;
  // A compression without a name is written as its bare number, so the exact value survives. The
  // reader takes such a number back only for a frame that names no picture.
  if (isKnownCompression(frame.compression)) {
    object["compression"] = compressionName(frame.compression);
  } else {
    object["compression"] = frame.compression;
  }
  if (frame.file) object["format"] = frame.format == PictureFormat::Rgba ? "rgba" : "indexed";
  // The three keys are written together as soon as one of them differs from the plain case. A
  // frame of 40 by 30 with only pictureLeft set to -2 gives -2, 40 and 30, the sizes falling back
  // to those of the frame.
  if (frame.pictureWidth || frame.pictureHeight || frame.pictureLeft != 0) {
    object["pictureLeft"] = frame.pictureLeft;
    object["pictureWidth"] = frame.pictureWidth.value_or(frame.width.value_or(0));
    object["pictureHeight"] = frame.pictureHeight.value_or(frame.height.value_or(0));
  }
  if (frame.notCarried) object["notCarried"] = *frame.notCarried;
  return object;
}

// Indents every line of a piece of JSON text.
std::string indented(const std::string& text, const std::string& indent) {
  std::string result = indent;
  // The newlines met here are only those of the layout, as the JSON writer escapes a newline
  // inside a string as \n. The indentation therefore never gets into a value.
  for (const char character : text) {
    result += character;
    if (character == '\n') result += indent;
  }
  return result;
}

// The library's own words carry the line and column; its tag in brackets says nothing more.
std::string parseProblem(const std::string& what) {
  const auto tagEnd = what.find("] ");
  return tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
}

// One value of the document built whole from the reader's events: a small
// part of it, such as one entry.
class TreeBuilder {
 public:
  // True from the opening of a container until the matching close of the outermost one. A lone
  // scalar never makes it true.
  bool building() const { return !open_.empty(); }
  void open(Json container) { open_.push_back(place(std::move(container))); }
  // Each returns true where the value it ends is the whole tree.
  bool close() {
    open_.pop_back();
    return open_.empty();
  }
  bool add(Json value) {
    place(std::move(value));
    return open_.empty();
  }
  void key(std::string key) { key_ = std::move(key); }
  // Moves the finished tree out, so it may be called once per tree, after close or add has
  // returned true. The next value placed at the root replaces what is left, which lets one builder
  // serve for entry after entry.
  Json take() { return std::move(*tree_); }

 private:
  // Only the innermost open value grows, so the pointers to those around it stay good.
  Json* place(Json value) {
    if (open_.empty()) return &tree_.emplace(std::move(value));
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // The key is used at the moment its value is placed, before a nested object can bring keys of
    // its own. One string is therefore enough for any depth.
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  std::optional<Json> tree_;
  std::vector<Json*> open_;
  std::string key_;
};

// The reader's events for a whole manifest: each value of the top-level
// object but "entries" goes to topLevel whole, and each element of
// "entries" to entry whole, so that no more than one of them is held.
class ManifestEvents {
 public:
  // Either callback can end the reading by returning false, which is handed straight back to the
  // parser. Such a stop leaves the problem member empty, since the reason is the callback's own.
  ManifestEvents(std::function<bool(const std::string&, Json&&)> topLevel, std::function<bool(Json&&)> entry)
      : topLevel_(std::move(topLevel)), entry_(std::move(entry)) {}

  bool null() { return value(nullptr); }
  bool boolean(bool value) { return this->value(value); }
  bool number_integer(Json::number_integer_t value) { return this->value(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return this->value(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return this->value(value); }
  bool string(Json::string_t& value) { return this->value(std::move(value)); }
  bool binary(Json::binary_t& value) { return this->value(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    // An object gets an empty set of keys and an array gets no set at all, so the stack has one
    // element for each open container and the two end events can pop it without asking which kind
    // it was.
    keysOfObjects_.emplace_back(std::in_place);
    return start(Json::object());
  }
  bool start_array(std::size_t) {
    keysOfObjects_.emplace_back();
    return start(Json::array());
  }
  bool end_object() {
    keysOfObjects_.pop_back();
    return end();
  }
  bool end_array() {
    keysOfObjects_.pop_back();
    return end();
  }
  bool key(Json::string_t& key) {
    // A key given twice would leave it to the reader which one counts.
    if (!keysOfObjects_.empty() && keysOfObjects_.back() && !keysOfObjects_.back()->insert(key).second) {
      problem = "\"" + key + "\" is given twice in one object; each key may be given once";
      return false;
    }
    // Keys inside a value under construction go to the builder. The key of the top-level object is
    // kept apart in key_, because it is needed again when the finished value is handed over.
    if (builder_.building()) {
      builder_.key(std::move(key));
    } else {
      key_ = std::move(key);
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    problem = parseProblem(error.what());
    return false;
  }

  // Whether the top-level object holds a list of entries.
  bool entriesListed() const { return entriesListed_; }

  // Set where the reading stopped for a fault of the text or of its shape.
  std::string problem;

 private:
  // Where the reader stands while no value is being built. The usual path is Outside, TopLevel,
  // Entries, back to TopLevel and then Done; Entries is skipped when there is no such list.
  enum class Place { Outside = 0, TopLevel = 1, Entries = 2, Done = 3 };

  bool start(Json container) {
    if (builder_.building()) {
      builder_.open(std::move(container));
      return true;
    }
    if (place_ == Place::Outside) {
      if (container.is_object()) {
        place_ = Place::TopLevel;
        return true;
      }
      return notAnObject();
    }
    // The list itself is never opened in the builder, so each of its elements starts a tree of its
    // own. The test of the place matters: key_ is still "entries" inside the list, and an array
    // found there must be built as an element.
    if (place_ == Place::TopLevel && key_ == "entries" && container.is_array()) {
      place_ = Place::Entries;
      entriesListed_ = true;
      return true;
    }
    // Reached for a container under the top-level object or for an element of the list. An
    // "entries" that holds an object also comes here and goes to topLevel whole, which is how open
    // learns that it is no list.
    builder_.open(std::move(container));
    return true;
  }

  bool end() {
    // Closing an inner container just goes on; closing the outermost one hands the tree over, and
    // the callback's answer decides whether reading continues.
    if (builder_.building()) return !builder_.close() || complete(builder_.take());
    place_ = place_ == Place::Entries ? Place::TopLevel : Place::Done;
    return true;
  }

  bool value(Json value) {
    if (builder_.building()) {
      // The result can be ignored: a scalar added while a container is open never ends the tree.
      builder_.add(std::move(value));
      return true;
    }
    if (place_ == Place::Outside) return notAnObject();
    return complete(std::move(value));
  }

  bool complete(Json value) {
    return place_ == Place::Entries ? entry_(std::move(value)) : topLevel_(key_, std::move(value));
  }

  bool notAnObject() {
    problem = "the manifest must be a JSON object";
    return false;
  }

  std::function<bool(const std::string&, Json&&)> topLevel_;
  std::function<bool(Json&&)> entry_;
  TreeBuilder builder_;
  // The keys met in each object open, innermost last; nothing for a list.
  std::vector<std::optional<std::set<std::string>>> keysOfObjects_;
  Place place_ = Place::Outside;
  std::string key_;
  bool entriesListed_ = false;
};

// The file's characters from its start, as the JSON reader takes them.
class FileCharacters {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  FileCharacters() = default;  // the end
  // Going back to the start here is what lets one open file be read a second time. The first
  // character is fetched at once, so an empty file equals the end iterator from the beginning.
  explicit FileCharacters(InputFile& file) : file_(&file), left_(file.length()) {
    file.seek(1);
    next();
  }

  reference operator*() const { return current_; }
  FileCharacters& operator++() {
    next();
    return *this;
  }
  // Copies share the position of the one file, so this is good for a single pass only: advancing a
  // copy also takes bytes away from the original.
  FileCharacters operator++(int) {
    FileCharacters before = *this;
    next();
    return before;
  }
  // Tells only whether both are at the end or both are not, which is enough for a comparison with
  // the end iterator. Two unfinished iterators compare equal wherever they stand.
  bool operator==(const FileCharacters& other) const { return (file_ == nullptr) == (other.file_ == nullptr); }

 private:
  void next() {
    if (file_ == nullptr) return;
    // left_ counts the bytes not yet fetched. With a length of 3, the constructor and two steps
    // fetch the bytes, and the third step finds 0 and turns this into the end iterator.
    if (left_-- <= 0) {
      file_ = nullptr;
      return;
    }
    current_ = static_cast<char>(file_->readByte());
  }

  InputFile* file_ = nullptr;
  std::int64_t left_ = 0;
  char current_ = 0;
};

bool readEvents(InputFile& file, ManifestEvents& events, std::string& problem) {
  // The parser returns false both for faulty text and for a callback that stopped it. In the
  // second case a problem already written by the callback is left untouched below.
  const bool read = Json::sax_parse(FileCharacters(file), FileCharacters(), &events);
  // A stop that the events asked for leaves the problem they found.
  if (!read && !events.problem.empty()) problem = events.problem;
  return read;
}

// Sets the message and yields nullopt, which converts to any optional, so functions of different
// result types can fail in a single return.
std::nullopt_t fail(std::string& problem, const std::string& where, const std::string& what) {
  problem = where + what;
  return std::nullopt;
}

// Gives the named member as a whole number within both bounds, inclusive. A missing key, a
// fraction such as 2.5, a float such as 2.0 and a number out of range all end in the same message.
// The highest bound must not be negative, as it is compared as an unsigned number too.
std::optional<std::int64_t> number(const Json& object, const char* name, std::int64_t lowest, std::int64_t highest,
                                   const std::string& where, std::string& problem) {
  const auto value = object.find(name);
  if (value != object.end() && value->is_number_integer()) {
    // Numbers past what 64 bits hold come as unsigned ones.
    const bool fits =
        !value->is_number_unsigned() || value->get<std::uint64_t>() <= static_cast<std::uint64_t>(highest);
    // The unsigned check has to come first: 18446744073709551615 read as a signed number would be
    // -1 and would pass a range that starts below zero.
    if (fits && value->get<std::int64_t>() >= lowest && value->get<std::int64_t>() <= highest)
      return value->get<std::int64_t>();
  }
  std::string what = std::string(1, '"') + name;
  what += "\" must be a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
  return fail(problem, where, what);
}

// Reads the values of one entry; the first value that does not fit stops it,
// with the place it was found in.
class EntryReader {
 public:
  // Both arguments are kept by reference, so they must outlive the reader.
  EntryReader(std::string& problem, const std::function<void(const std::string&)>& warn)
      : problem_(problem), warn_(warn) {}

  std::optional<ManifestEntry> read(const Json& entry) {
    ManifestEntry read;
    if (!entry.is_object()) return fail(problem_, "", "every entry must be a JSON object");
    // The number is read before anything else because the messages that follow name the entry by
    // it.
    const auto index = number(entry, "entry", 0, kArchiveIndexCapacity - 1, "", problem_);
    if (!index) return std::nullopt;
    read.entry = static_cast<int>(*index);
    const std::string entryName = "entry " + std::to_string(read.entry);
    const std::string where = entryName + ": ";
    if (entry.contains("sameShapeAs")) {
      const auto shared = number(entry, "sameShapeAs", 0, kArchiveIndexCapacity - 1, where, problem_);
      if (!shared) return std::nullopt;
      if (*shared == read.entry) return fail(problem_, where, "an entry cannot share its own shape");
      if (entry.contains("frames"))
        return fail(problem_, where, "an entry has \"frames\" of its own or \"sameShapeAs\", not both");
      if (entry.contains("aseprite"))
        return fail(problem_, where, "an entry has an \"aseprite\" file of its own or \"sameShapeAs\", not both");
      // The other entry is passed on by number only; nothing here looks it up.
      read.sameShapeAs = static_cast<int>(*shared);
      return read;
    }
    if (entry.contains("aseprite")) {
      if (!entry["aseprite"].is_string() || entry["aseprite"].get<std::string>().empty())
        return fail(problem_, where, "\"aseprite\" must name an Aseprite file");
      read.aseprite = entry["aseprite"].get<std::string>();
      // The file gives the frames; a list beside it gives what else each has.
      if (!entry.contains("frames")) return read;
    }
    if (!entry.contains("frames") || !entry["frames"].is_array())
      return fail(problem_, where, "\"frames\" must be a list of frames");
    // Checked before the first frame is read, so an overlong list fails without a warning or a
    // message about one of its frames.
    if (entry["frames"].size() > static_cast<std::size_t>(kShapeFrameCapacity))
      return fail(problem_, where, "more than " + std::to_string(kShapeFrameCapacity) + " frames");
    // Frames are numbered by their position in the list. The "frame" key written by an export does
    // not move a frame; its presence only decides whether a missing offset is worth a warning.
    int frameIndex = 0;
    for (const Json& frame : entry["frames"]) {
      const auto readFrame = this->frame(frame, entryName + ", frame " + std::to_string(frameIndex++) + ": ");
      if (!readFrame) return std::nullopt;
      read.frames.push_back(*readFrame);
    }
    return read;
  }

 private:
  std::optional<ManifestFrame> frame(const Json& object, const std::string& where) {
    ManifestFrame frame;
    if (!object.is_object()) return fail(problem_, where, "every frame must be a JSON object");
    if (object.contains("file") && !object["file"].is_null()) {
      if (!object["file"].is_string() || object["file"].get<std::string>().empty())
        return fail(problem_, where, "\"file\" must name a PNG file or be null");
      frame.file = object["file"].get<std::string>();
    }
    // A frame with a picture is as large as it; one without keeps the sizes it had.
    const int lowestSize = frame.file ? 1 : kInt16Lowest;
    for (auto [name, size] :
         {std::pair{"width", &frame.width}, std::pair{"height", &frame.height},
          std::pair{"pictureWidth", &frame.pictureWidth}, std::pair{"pictureHeight", &frame.pictureHeight}}) {
      if (!object.contains(name)) continue;
      // Comparing the pointers tells the frame's sizes from the picture's. With a picture, width
      // and height run from 1 to 32767; without one they may be anything 16 bits hold, even 0 or
      // negative. The picture's sizes start at 1 and end at the largest PNG side. A missing key
      // leaves its size empty.
      const bool frameSize = size == &frame.width || size == &frame.height;
      const auto value = number(object, name, frameSize ? lowestSize : 1, frameSize ? kInt16Highest : kLargestPngSide,
                                where, problem_);
      if (!value) return std::nullopt;
      *size = static_cast<int>(*value);
    }
    if (object.contains("pictureLeft")) {
      const auto value = number(object, "pictureLeft", kInt16Lowest, kInt16Highest, where, problem_);
      if (!value) return std::nullopt;
      frame.pictureLeft = static_cast<int>(*value);
    }
    for (auto [name, offset] : {std::pair{"xOffset", &frame.xOffset}, std::pair{"yOffset", &frame.yOffset}}) {
      if (!object.contains(name)) {
        // An exported frame carries its number and every offset; a frame
        // added by hand may leave them out.
        if (object.contains("frame")) warn_(where + "no \"" + name + "\"; it is taken as 0");
        continue;
      }
      const auto value = number(object, name, kInt16Lowest, kInt16Highest, where, problem_);
      if (!value) return std::nullopt;
      *offset = static_cast<std::int16_t>(*value);
    }
    if (object.contains("compression")) {
      // A name is accepted for every frame, a number only for one without a picture. Without the
      // key, the frame keeps the default of its type.
      const Json& compression = object["compression"];
      if (compression == "Normal") {
        frame.compression = kNormal;
      } else if (compression == "RLE") {
        frame.compression = kRle;
      } else if (compression.is_number_integer() && !frame.file) {
        const auto value = number(object, "compression", kInt16Lowest, kInt16Highest, where, problem_);
        if (!value) return std::nullopt;
        frame.compression = static_cast<std::int16_t>(*value);
      } else {
        return fail(problem_, where, "\"compression\" must be \"Normal\" or \"RLE\"");
      }
    }
    return frame;
  }

  std::string& problem_;
  const std::function<void(const std::string&)>& warn_;
};

}  // namespace

std::string compressionName(std::int16_t compression) {
  if (compression == kNormal) return "Normal";
  if (compression == kRle) return "RLE";
  return std::to_string(compression);
}

// A range of one entry is given as a single number, "5", and a longer one as "5-9", both ends
// included.
std::string EntryRange::text() const {
  std::string said = std::to_string(first);
  if (last == first) return said;
  said += '-';
  said += std::to_string(last);
  return said;
}

std::string manifestOpening(const ManifestSummary& summary) {
  OrderedJson document;
  document["archive"] = summary.archive;
  document["entryCount"] = summary.entryCount;
  if (summary.entriesExported)
    document["entriesExported"] = {{"first", summary.entriesExported->first}, {"last", summary.entriesExported->last}};
  document["emptyEntries"] = summary.emptyEntries;
  // With an indent of 2 the text ends in a newline and a closing brace. Those two characters are
  // cut off below, and a comma and the opened list take their place.
  std::string text = document.dump(2);
  // The object stays open for the entries that follow.
  text.resize(text.size() - 2);
  return text + ",\n  \"entries\": [";
}

// Each piece brings the separator that stands before it, so first must be true for the first entry
// written and false for those after it. The four spaces match the depth of an element in the list
// that the opening began.
std::string manifestEntry(const ManifestEntry& entry, bool first) {
  OrderedJson object;
  object["entry"] = entry.entry;
  if (entry.sameShapeAs) {
    object["sameShapeAs"] = *entry.sameShapeAs;
  } else {
    if (entry.aseprite) object["aseprite"] = *entry.aseprite;
    OrderedJson frames = OrderedJson::array();
    for (std::size_t frame = 0; frame < entry.frames.size(); ++frame)
      frames.push_back(frameJson(entry.frames[frame], static_cast<int>(frame)));
    object["frames"] = frames;
  }
  return (first ? "\n" : ",\n") + indented(object.dump(2), "    ");
}

// Ends the list and the object. anyEntries must tell whether an entry was written: without one,
// the bracket follows the opening directly and gives an empty list.
std::string manifestClosing(const ManifestSummary& summary, bool anyEntries) {
  return std::string(anyEntries ? "\n  ]" : "]") + ",\n  \"palette\": \"" + paletteHex(summary.palette) + "\"\n}\n";
}

std::optional<ManifestSummary> ManifestFile::open(const std::filesystem::path& path, std::string& problem) {
  problem.clear();
  // A file that cannot be opened leaves the problem empty, while the failures found after this
  // point fill it in, so a caller can tell the two apart.
  if (!file_.open(path)) return std::nullopt;
  Json topLevel = Json::object();
  bool entriesNotAList = false;
  // The "entry" of each entry, or nothing for an entry that is not an object.
  std::vector<std::optional<Json>> entryNumbers;
  // The values are only gathered during this pass and checked after it, because the keys may come
  // in any order: the palette is written last, and "entryCount" can be judged only once all
  // entries are known.
  ManifestEvents events(
      [&](const std::string& key, Json&& value) {
        // A list of entries comes a part at a time; anything else whole.
        entriesNotAList = entriesNotAList || key == "entries";
        topLevel[key] = std::move(value);
        return true;
      },
      [&](Json&& entry) {
        // Only the number is kept and the rest of the entry is dropped, so this pass stays small
        // however many frames there are. A missing "entry" is kept as null, which the range check
        // below refuses.
        entryNumbers.push_back(entry.is_object() ? std::optional(entry.value("entry", Json())) : std::nullopt);
        return true;
      });
  if (!readEvents(file_, events, problem)) return std::nullopt;

  ManifestSummary summary;
  if (!topLevel.contains("palette") || !topLevel["palette"].is_string()) return fail(problem, "", kPaletteProblem);
  const auto palette = paletteFromHex(topLevel["palette"].get<std::string>());
  if (!palette) return fail(problem, "", kPaletteProblem);
  summary.palette = *palette;
  if (entriesNotAList || !events.entriesListed()) return fail(problem, "", "\"entries\" must be a list of entries");
  if (topLevel.contains("archive") && topLevel["archive"].is_string()) summary.archive = topLevel["archive"];

  std::set<int> listed;
  for (const std::optional<Json>& entryNumber : entryNumbers) {
    if (!entryNumber) return fail(problem, "", "every entry must be a JSON object");
    // The bare value is wrapped in an object again so that number can look it up by name and give
    // the same message as it does for a full entry.
    const Json holder = {{"entry", *entryNumber}};
    const auto index = number(holder, "entry", 0, kArchiveIndexCapacity - 1, "", problem);
    if (!index) return std::nullopt;
    if (!listed.insert(static_cast<int>(*index)).second)
      return fail(problem, "entry " + std::to_string(*index) + ": ", "the entry is listed twice");
  }
  // The set is ordered, so its last element is the highest: entries 0, 3 and 7 need a count of at
  // least 8. Without an "entryCount", this becomes the count.
  const int fewestEntries = listed.empty() ? 0 : *listed.rbegin() + 1;
  if (topLevel.contains("entryCount")) {
    const auto count = number(topLevel, "entryCount", 0, kArchiveIndexCapacity, "", problem);
    if (!count) return std::nullopt;
    summary.entryCount = static_cast<int>(*count);
    if (summary.entryCount < fewestEntries)
      return fail(problem, "",
                  "\"entryCount\" is " + std::to_string(summary.entryCount) + " but entry " +
                      std::to_string(fewestEntries - 1) + " is listed");
  } else {
    summary.entryCount = fewestEntries;
  }
  if (topLevel.contains("emptyEntries")) {
    if (!topLevel["emptyEntries"].is_array())
      return fail(problem, "", "\"emptyEntries\" must be a list of entry numbers");
    for (const Json& empty : topLevel["emptyEntries"]) {
      // The test below zero also catches numbers too large for 64 signed bits, which turn negative
      // when read as signed. The later conversion to int thus sees only values below the entry
      // count.
      if (!empty.is_number_integer() || empty.get<std::int64_t>() < 0 ||
          empty.get<std::int64_t>() >= summary.entryCount)
        return fail(problem, "", "\"emptyEntries\" must be a list of entry numbers below \"entryCount\"");
      const int entry = empty.get<int>();
      if (listed.contains(entry))
        return fail(problem, "entry " + std::to_string(entry) + ": ", "the entry is listed as empty and with frames");
      summary.emptyEntries.push_back(entry);
    }
  }
  if (topLevel.contains("entriesExported")) {
    const Json& range = topLevel["entriesExported"];
    const char* const kRangeProblem =
        "\"entriesExported\" must be an object of \"first\" and \"last\", entry numbers with first <= last";
    if (!range.is_object()) return fail(problem, "", kRangeProblem);
    const auto first = number(range, "first", 0, kArchiveIndexCapacity - 1, "", problem);
    // Taking first as the lowest value for last enforces their order, and the conditional keeps an
    // absent first from being read. The message that number leaves is then replaced by one that
    // describes the whole range.
    const auto last = first ? number(range, "last", *first, kArchiveIndexCapacity - 1, "", problem) : std::nullopt;
    if (!first || !last) return fail(problem, "", kRangeProblem);
    summary.entriesExported = EntryRange{static_cast<int>(*first), static_cast<int>(*last)};
  }
  summary.listedEntries = static_cast<int>(listed.size());
  return summary;
}

// Needs a successful open before it, as it reads the same file again and repeats none of the
// checks on the palette, the counts or entries listed twice. Entries reach take in file order, and
// those already taken are not called back when a later one fails, so only a result of true means
// that take accepted them all.
bool ManifestFile::readEntries(const std::function<bool(ManifestEntry&&)>& take,
                               const std::function<void(const std::string&)>& warn, std::string& problem) {
  problem.clear();
  bool stopped = false;
  // The top-level values are let go here, since open has already made the summary from them.
  ManifestEvents events([](const std::string&, Json&&) { return true; },
                        [&](Json&& entry) {
                          // A bad entry puts its message in problem. When take refuses an entry,
                          // problem stays empty unless take itself writes to it.
                          auto read = EntryReader(problem, warn).read(entry);
                          if (!read || !take(std::move(*read))) {
                            stopped = true;
                            return false;
                          }
                          return true;
                        });
  const bool read = readEvents(file_, events, problem);
  return read && !stopped;
}

}  // namespace qzgfx::sprites
