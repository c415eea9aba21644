#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The page around the viewer, as the web back end calls it: the only code
// of the back end that knows it runs in a browser. Each call goes to the
// page's script (tools/page/site/bridge.js); the waits give the browser back
// its thread until the page has something to say.
namespace qzgfx::web::page {

// The next key the page has queued, by its keydown name; nothing when none
// is waiting.
std::optional<std::string> takeKey();
// Whether the page wants the viewer to end (another game was dropped on it).
bool closeRequested();
// Wait for the next key (or close request), or for the next frame that the
// browser shows.
void awaitKey();
void awaitFrame();

// Puts the 320x200 screen, four bytes a pixel, on the canvas.
void showScreen(std::span<const std::uint8_t> rgba);
void playTone(int frequencyHz, double seconds);
// A file the viewer saved, by its path and by the name it is shown with.
void fileSaved(const std::filesystem::path& path, const std::string& name);
// The archive the screen shows, by its name in the game's folder ("QZSHAPES").
void archiveShown(std::string_view archiveName);
// The frame the screen shows, of that archive.
void frameShown(std::string_view archiveName, int entryIndex, int frameIndex);

}  // namespace qzgfx::web::page
