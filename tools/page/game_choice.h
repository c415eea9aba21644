#pragma once

#include <filesystem>
#include <string>

// What the page's program asks of the page around the runs of the viewer.
// The page's side of these calls is in site/bridge.js.
namespace qzgfx::web {

// Waits until the user has chosen a game (a folder, files, the demo, or the
// same game again) and the page has laid out its files; returns the folder
// to run the viewer in.
std::filesystem::path awaitGameChosen();

// The viewer has ended with this status, leaving these lines to read.
void tellViewerEnded(int status, const std::string& lines);

}  // namespace qzgfx::web
