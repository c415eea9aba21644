#include "sprites/atlas_packing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace qzgfx::sprites {
namespace {

// The packer's own sort (qsort) may order boxes of one size differently on
// each system; a stable sort places them the same everywhere.
void stableSort(void* base, std::size_t count, std::size_t size, int (*compare)(const void*, const void*));

}  // namespace
}  // namespace qzgfx::sprites

#define STBRP_SORT qzgfx::sprites::stableSort
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace qzgfx::sprites {
namespace {

void stableSort(void* base, std::size_t count, std::size_t size, int (*compare)(const void*, const void*)) {
  (void)size;  // always that of a stbrp_rect
  auto* rects = static_cast<stbrp_rect*>(base);
  std::stable_sort(rects, rects + count,
                   [compare](const stbrp_rect& a, const stbrp_rect& b) { return compare(&a, &b) < 0; });
}

// A set of frames to try on one page: some groups, whole or in part.
struct Candidate {
  std::size_t group = 0;
  std::vector<std::size_t> frames;
};

class Packer {
 public:
  Packer(const std::vector<AtlasBox>& boxes, const std::vector<AtlasGroup>& groups, int side, int padding)
      : boxes_(boxes), groups_(groups), side_(side), padding_(padding), nodes_(side + padding) {}

  // The candidates' boxes placed on the smallest square page that holds
  // them, so that a viewer opens a page of about the shape of a screen;
  // nothing where they do not fit on the largest.
  std::optional<AtlasPage> smallestPage(const std::vector<Candidate>& candidates) {
    std::optional<AtlasPage> page = tryPage(candidates, side_);
    if (!page) return page;
    std::int64_t area = 0;
    int low = 1;
    for (const PlacedBox& placed : page->boxes) {
      const AtlasBox& box = boxes_[placed.box];
      area += std::int64_t{box.width + padding_} * (box.height + padding_);
      low = std::max({low, box.width, box.height});
    }
    while (std::int64_t{low} * low < area) ++low;
    int high = side_ - 1;
    while (low <= high) {
      const int side = low + (high - low) / 2;
      if (auto smaller = tryPage(candidates, side)) {
        page = std::move(smaller);
        high = side - 1;
      } else {
        low = side + 1;
      }
    }
    return page;
  }

  // As many of the candidates from the next on as fit on one page, in
  // their order, each group's boxes added to what the page holds already;
  // a page without a group where the next is larger than a page.
  AtlasPage fillPage(const std::vector<Candidate>& candidates, std::size_t next) {
    const int pageSide = side_ + padding_;
    stbrp_context context;
    stbrp_init_target(&context, pageSide, pageSide, nodes_.data(), pageSide);
    std::unordered_map<std::size_t, bool> onPage;
    std::vector<stbrp_node> savedNodes(nodes_.size());
    AtlasPage page;
    for (std::size_t at = next; at < candidates.size(); ++at) {
      std::vector<stbrp_rect> rects;
      std::vector<std::size_t> added;
      for (const std::size_t frame : candidates[at].frames) {
        const std::size_t box = groups_[candidates[at].group].frameBoxes[frame];
        if (!onPage.try_emplace(box, true).second) continue;
        added.push_back(box);
        rects.push_back({static_cast<int>(box), boxes_[box].width + padding_, boxes_[box].height + padding_, 0, 0, 0});
      }
      // The packer's nodes point into its own array and context: copied back
      // in place, they take it back to where it was before the group.
      const stbrp_context savedContext = context;
      std::copy(nodes_.begin(), nodes_.end(), savedNodes.begin());
      if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 0) {
        context = savedContext;
        std::copy(savedNodes.begin(), savedNodes.end(), nodes_.begin());
        break;
      }
      place(rects, page);
      page.groups.push_back({candidates[at].group, candidates[at].frames});
    }
    return page;
  }

  // The candidates' boxes placed on one page, or nothing where they do not all fit.
  std::optional<AtlasPage> tryPage(const std::vector<Candidate>& candidates, int pageSide) {
    const int side = pageSide + padding_;
    std::vector<stbrp_rect> rects;
    std::unordered_map<std::size_t, std::size_t> rectOfBox;
    for (const Candidate& candidate : candidates) {
      for (const std::size_t frame : candidate.frames) {
        const std::size_t box = groups_[candidate.group].frameBoxes[frame];
        if (!rectOfBox.try_emplace(box, rects.size()).second) continue;
        rects.push_back({static_cast<int>(box), boxes_[box].width + padding_, boxes_[box].height + padding_, 0, 0, 0});
      }
    }
    stbrp_context context;
    stbrp_init_target(&context, side, side, nodes_.data(), side);
    if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 0) return std::nullopt;
    AtlasPage page;
    place(rects, page);
    for (const Candidate& candidate : candidates) page.groups.push_back({candidate.group, candidate.frames});
    return page;
  }

 private:
  void place(const std::vector<stbrp_rect>& rects, AtlasPage& page) const {
    for (const stbrp_rect& rect : rects) {
      const auto box = static_cast<std::size_t>(rect.id);
      page.boxes.push_back({box, rect.x, rect.y});
      page.width = std::max(page.width, rect.x + boxes_[box].width);
      page.height = std::max(page.height, rect.y + boxes_[box].height);
    }
  }

  const std::vector<AtlasBox>& boxes_;
  const std::vector<AtlasGroup>& groups_;
  int side_;
  int padding_;
  std::vector<stbrp_node> nodes_;
};

std::vector<std::size_t> firstFrames(const Candidate& candidate, std::size_t count) {
  return {candidate.frames.begin(), candidate.frames.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace

std::vector<AtlasPage> packAtlas(const std::vector<AtlasBox>& boxes, const std::vector<AtlasGroup>& groups, int side,
                                 int padding) {
  Packer packer(boxes, groups, side, padding);
  std::vector<Candidate> remaining;
  for (std::size_t group = 0; group < groups.size(); ++group) {
    Candidate candidate{group, {}};
    for (std::size_t frame = 0; frame < groups[group].frameBoxes.size(); ++frame) candidate.frames.push_back(frame);
    if (!candidate.frames.empty()) remaining.push_back(std::move(candidate));
  }
  std::vector<AtlasPage> pages;
  std::size_t next = 0;
  while (next < remaining.size()) {
    // The groups that follow, as many as fit; the last page packed once
    // more, on the smallest page that holds what is left.
    AtlasPage filled = packer.fillPage(remaining, next);
    std::size_t fitting = filled.groups.size();
    if (fitting > 0) {
      if (next + fitting == remaining.size()) {
        const std::vector<Candidate> held(remaining.begin() + static_cast<std::ptrdiff_t>(next), remaining.end());
        if (auto smallest = packer.smallestPage(held)) filled = std::move(*smallest);
      }
      pages.push_back(std::move(filled));
      next += fitting;
      continue;
    }
    std::optional<AtlasPage> page;
    std::size_t low = 1;
    std::size_t high = 0;
    // The next group alone is larger than a page: as many of its frames as fit, and the rest on the pages after.
    Candidate& group = remaining[next];
    high = group.frames.size();
    while (low <= high) {
      const std::size_t count = low + (high - low) / 2;
      if (auto packed = packer.tryPage({{group.group, firstFrames(group, count)}}, side)) {
        fitting = count;
        page = std::move(packed);
        low = count + 1;
      } else {
        high = count - 1;
      }
    }
    // Every box fits on a page alone, so at least one frame does.
    pages.push_back(std::move(*page));
    group.frames.erase(group.frames.begin(), group.frames.begin() + static_cast<std::ptrdiff_t>(fitting));
  }
  return pages;
}

}  // namespace qzgfx::sprites
