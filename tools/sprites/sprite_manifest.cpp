/*
 * Turns a Manifest into JSON text and JSON text back into a checked Manifest. readManifest parses
 * the text and hands the document to ManifestReader, which goes through the palette, the entries
 * with their frames, the entry count and the empty entries. That order matters, as the last two
 * are checked against the entries already listed. The first value that does not fit stops the
 * reading: its message goes into the caller's problem string and nullopt travels up. A manifest
 * that is returned has its entries in ascending order, none of them twice and all below
 * entryCount.
 */
#include "sprite_manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"

namespace qzgfx {
namespace {

using Json = nlohmann::ordered_json;

// The enum's values as the 16-bit type that ManifestFrame stores, so that they compare directly
// with a compression that may be any number.
constexpr std::int16_t kNormal = static_cast<std::int16_t>(Compression::Normal);
constexpr std::int16_t kRle = static_cast<std::int16_t>(Compression::Rle);
constexpr int kInt16Lowest = -32768;
constexpr int kInt16Highest = 32767;
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Writes two digits for each component, the high one first: 42 is 0x2A and becomes "2a".
std::string paletteHex(const Palette& palette) {
  std::string hex;
  for (const std::uint8_t component : palette) {
    hex += kHexDigits[component >> 4];
    hex += kHexDigits[component & 0xF];
  }
  return hex;
}

std::optional<Palette> paletteFromHex(std::string_view hex) {
  // With the length settled here, 2 * at + 1 below cannot run past the end of the text.
  if (hex.size() != 2 * kPaletteBytes) return std::nullopt;
  Palette palette{};
  for (int at = 0; at < kPaletteBytes; ++at) {
    const auto high = kHexDigits.find(static_cast<char>(std::tolower(hex[2 * at])));
    const auto low = kHexDigits.find(static_cast<char>(std::tolower(hex[2 * at + 1])));
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    // A digit's position in kHexDigits is its value: "3f" gives 16 * 3 + 15 = 63, the highest
    // component accepted, while "40" gives 64 and fails the whole palette.
    palette[at] = static_cast<std::uint8_t>(16 * high + low);
    if (palette[at] > 0x3F) return std::nullopt;
  }
  return palette;
}

// Sizes that are not set are written as 0. The reader takes that back only for a frame without a
// file, so a frame with one needs its sizes set before it is written.
Json frameJson(const ManifestFrame& frame, int frameIndex) {
  Json object;
  object["frame"] = frameIndex;
  // Both arms are made Json because the conditional needs one common type. The reader takes null,
  // like a missing "file", as a frame without a picture.
  object["file"] = frame.file ? Json(*frame.file) : Json(nullptr);
  object["width"] = frame.width.value_or(0);
  object["height"] = frame.height.value_or(0);
  object["xOffset"] = frame.xOffset;
  object["yOffset"] = frame.yOffset;
  // Any other compression is written as its bare number, which the reader accepts only for a frame
  // without a file.
  if (frame.compression == kNormal || frame.compression == kRle) {
    object["compression"] = compressionName(frame.compression);
  } else {
    object["compression"] = frame.compression;
  }
  if (frame.file) object["format"] = frame.format == PictureFormat::Rgba ? "rgba" : "indexed";
  return object;
}

// Reads the manifest's values one by one; the first value that does not fit
// stops it, with the place it was found in.
class ManifestReader {
 public:
  // Keeps a reference to the caller's string, which must outlive the reader.
  explicit ManifestReader(std::string& problem) : problem_(problem) {}

  std::optional<Manifest> read(const Json& document) {
    Manifest manifest;
    if (!document.is_object()) return fail("", "the manifest must be a JSON object");
    // On a const document, operator[] requires the key to exist, so contains has to be asked
    // first. The same order is kept wherever a key may be absent.
    if (!document.contains("palette") || !document["palette"].is_string())
      return fail("", "\"palette\" must hold the game palette's 768 components in hexadecimal");
    const auto palette = paletteFromHex(document["palette"].get<std::string>());
    if (!palette) return fail("", "\"palette\" must hold the game palette's 768 components in hexadecimal");
    manifest.palette = *palette;
    if (!document.contains("entries") || !document["entries"].is_array())
      return fail("", "\"entries\" must be a list of entries");

    // Serves three checks: an insert that fails reveals a duplicate, the last element is the
    // highest entry number, and emptyEntries must not name any member.
    std::set<int> listed;
    for (const Json& entry : document["entries"]) {
      ManifestEntry read;
      if (!entry.is_object()) return fail("", "every entry must be a JSON object");
      const auto index = number(entry, "entry", 0, kArchiveIndexCapacity - 1, "");
      if (!index) return std::nullopt;
      read.entry = static_cast<int>(*index);
      const std::string entryName = "entry " + std::to_string(read.entry);
      const std::string where = entryName + ": ";
      if (!listed.insert(read.entry).second) return fail(where, "the entry is listed twice");
      if (!entry.contains("frames") || !entry["frames"].is_array())
        return fail(where, "\"frames\" must be a list of frames");
      // Exactly kShapeFrameCapacity frames are still accepted.
      if (entry["frames"].size() > static_cast<std::size_t>(kShapeFrameCapacity))
        return fail(where, "more than " + std::to_string(kShapeFrameCapacity) + " frames");
      int frameIndex = 0;
      for (const Json& frame : entry["frames"]) {
        // The this-> is needed because the loop variable hides the method of the same name. A
        // frame's number is its position in the list; the "frame" value that manifestText writes
        // is not read back.
        const auto readFrame = this->frame(frame, entryName + ", frame " + std::to_string(frameIndex++) + ": ");
        if (!readFrame) return std::nullopt;
        read.frames.push_back(*readFrame);
      }
      manifest.entries.push_back(std::move(read));
    }
    // The file may list entries in any order; from here on they run from the lowest number to the
    // highest.
    std::sort(manifest.entries.begin(), manifest.entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.entry < b.entry; });

    // Entries 0, 3 and 7 need a count of at least 8, the highest number plus one; no entries need
    // 0.
    const int fewestEntries = listed.empty() ? 0 : *listed.rbegin() + 1;
    // The count may exceed what the listed entries need, which is how empty entries at the end are
    // kept: with entry 7 the highest, 10 is accepted and 7 refused. Without the key, the archive
    // ends at the highest entry listed.
    if (document.contains("entryCount")) {
      const auto count = number(document, "entryCount", 0, kArchiveIndexCapacity, "");
      if (!count) return std::nullopt;
      manifest.entryCount = static_cast<int>(*count);
      if (manifest.entryCount < fewestEntries)
        return fail("", "\"entryCount\" is " + std::to_string(manifest.entryCount) + " but entry " +
                            std::to_string(fewestEntries - 1) + " is listed");
    } else {
      manifest.entryCount = fewestEntries;
    }
    if (document.contains("emptyEntries")) {
      if (!document["emptyEntries"].is_array()) return fail("", "\"emptyEntries\" must be a list of entry numbers");
      for (const Json& empty : document["emptyEntries"]) {
        // The type is tested first because get throws on a value that is no number, and the range
        // before the value is narrowed to int.
        if (!empty.is_number_integer() || empty.get<std::int64_t>() < 0 ||
            empty.get<std::int64_t>() >= manifest.entryCount)
          return fail("", "\"emptyEntries\" must be a list of entry numbers below \"entryCount\"");
        const int entry = empty.get<int>();
        // An entry may not be both listed and empty. One that is neither is accepted without
        // complaint.
        if (listed.contains(entry))
          return fail("entry " + std::to_string(entry) + ": ", "the entry is listed as empty and with frames");
        manifest.emptyEntries.push_back(entry);
      }
    }
    return manifest;
  }

 private:
  // Keys that are missing leave the defaults of ManifestFrame in place. "file" must be read first,
  // since the sizes and compressions allowed depend on whether there is a picture.
  std::optional<ManifestFrame> frame(const Json& object, const std::string& where) {
    ManifestFrame frame;
    if (!object.is_object()) return fail(where, "every frame must be a JSON object");
    if (object.contains("file") && !object["file"].is_null()) {
      if (!object["file"].is_string() || object["file"].get<std::string>().empty())
        return fail(where, "\"file\" must name a PNG file or be null");
      frame.file = object["file"].get<std::string>();
    }
    // A frame with a picture is as large as it; one without keeps the sizes it had.
    const int lowestSize = frame.file ? 1 : kInt16Lowest;
    // Each pair ties a key to the address of its field, so one loop body fills both. A width of 0
    // is refused for a frame with a file and kept for one without.
    for (auto [name, size] : {std::pair{"width", &frame.width}, std::pair{"height", &frame.height}}) {
      if (!object.contains(name)) continue;
      const auto value = number(object, name, lowestSize, kInt16Highest, where);
      if (!value) return std::nullopt;
      *size = static_cast<int>(*value);
    }
    for (auto [name, offset] : {std::pair{"xOffset", &frame.xOffset}, std::pair{"yOffset", &frame.yOffset}}) {
      if (!object.contains(name)) continue;
      const auto value = number(object, name, kInt16Lowest, kInt16Highest, where);
      if (!value) return std::nullopt;
      *offset = static_cast<std::int16_t>(*value);
    }
    if (object.contains("compression")) {
      const Json& compression = object["compression"];
      // Comparing a Json value of another type with a string is simply false, so no type check is
      // needed before it.
      if (compression == "Normal") {
        frame.compression = kNormal;
      } else if (compression == "RLE") {
        // A bare number is taken only without a picture, because encoding a picture needs one of
        // the two named compressions.
        frame.compression = kRle;
      } else if (compression.is_number_integer() && !frame.file) {
        const auto value = number(object, "compression", kInt16Lowest, kInt16Highest, where);
        if (!value) return std::nullopt;
        frame.compression = static_cast<std::int16_t>(*value);
      } else {
        return fail(where, "\"compression\" must be \"Normal\" or \"RLE\"");
      }
    }
    return frame;
  }

  // Returns the whole number stored under name if it lies from lowest to highest, both included. A
  // missing key, a fraction, 1.0 and text all fail with the same message, so callers for whom the
  // key is optional ask contains first. highest must not be negative, as it is also compared as an
  // unsigned number.
  std::optional<std::int64_t> number(const Json& object, const char* name, std::int64_t lowest, std::int64_t highest,
                                     const std::string& where) {
    const auto value = object.find(name);
    if (value != object.end() && value->is_number_integer()) {
      // Numbers past what 64 bits hold come as unsigned ones.
      const bool fits =
          !value->is_number_unsigned() || value->get<std::uint64_t>() <= static_cast<std::uint64_t>(highest);
      // Without fits, 18446744073709551615 would turn into -1 as a signed number and pass as an
      // xOffset.
      if (fits && value->get<std::int64_t>() >= lowest && value->get<std::int64_t>() <= highest)
        return value->get<std::int64_t>();
    }
    std::string what = std::string(1, '"') + name;
    what += "\" must be a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    return fail(where, what);
  }

  // Its nullopt_t result converts to whichever optional the calling method returns.
  std::nullopt_t fail(const std::string& where, const std::string& what) {
    problem_ = where + what;
    return std::nullopt;
  }

  std::string& problem_;
};

}  // namespace

std::string compressionName(std::int16_t compression) {
  if (compression == kNormal) return "Normal";
  if (compression == kRle) return "RLE";
  return std::to_string(compression);
}

std::string manifestText(const Manifest& manifest) {
  // Json is the ordered kind, so keys appear in the text in the order they are assigned here.
  Json document;
  document["archive"] = manifest.archive;
  document["entryCount"] = manifest.entryCount;
  document["emptyEntries"] = manifest.emptyEntries;
  Json entries = Json::array();
  for (const ManifestEntry& entry : manifest.entries) {
    Json frames = Json::array();
    for (std::size_t frame = 0; frame < entry.frames.size(); ++frame)
      frames.push_back(frameJson(entry.frames[frame], static_cast<int>(frame)));
    // The library makes an object of a braced list whose elements are all pairs that begin with a
    // string, so this adds one object with two keys.
    entries.push_back({{"entry", entry.entry}, {"frames", frames}});
  }
  document["entries"] = entries;
  // Last, since a line of 1,536 digits is nothing to read.
  document["palette"] = paletteHex(manifest.palette);
  return document.dump(2) + "\n";
}

// A syntax error comes out of the parser as an exception and is turned into problem here, so
// callers deal with one kind of failure only.
std::optional<Manifest> readManifest(std::string_view text, std::string& problem) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& error) {
    // The library's own words carry the line and column; its tag in brackets says nothing more.
    const std::string what = error.what();
    const auto tagEnd = what.find("] ");
    problem = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
    return std::nullopt;
  }
  // Drops whatever the caller's string held, so that it stays empty when the reading succeeds.
  problem.clear();
  return ManifestReader(problem).read(document);
}

}  // namespace qzgfx
