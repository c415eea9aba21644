/*
 * Runs an X server for tests, with a window manager if asked, and finds, focuses, captures and
 * closes windows on it. The constructor first looks for the tools, then starts the server, then
 * the window manager, which needs the server's display name; a failure on the way leaves its
 * reason in unavailable_. The free functions work on a display that is already up, either by
 * running a tool in its environment or over an Xlib connection of their own, closed on return.
 * They report failure by false, an empty optional or an empty list.
 */
#include "virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qzgfx::fixtures {
namespace {

constexpr auto kStep = std::chrono::milliseconds(20);
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kToolLimit = std::chrono::seconds(10);
constexpr unsigned kScreenSide = 10;

// Looks through PATH folder by folder for something executable. Empty entries, which a shell would
// take as the current folder, are skipped, and an unset PATH finds nothing.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

// A window manager shows it is there (and takes requests such as full
// screen) by naming its check window on the root window.
bool windowManagerRuns(const std::string& name) {
  const Connection connection(XOpenDisplay(name.c_str()));
  if (!connection) return false;
  Display* display = connection.get();
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // Reads a single 32-bit unit. The call also succeeds when the root window lacks the property,
  // with no items, so the count decides as well.
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &left, &data) == Success;
  if (data != nullptr) XFree(data);
  return read && items == 1;
}

// Polls until the condition holds, the process ends or kStartLimit has passed. The process is
// checked before the condition, so one that dies at once fails without the full wait, even if it
// had met the condition just before.
template <typename Condition>
bool waitFor(ChildProcess& process, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (process.running() && std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(kStep);
  }
  return false;
}

}  // namespace

// Missing tools are gathered into one message before anything starts, so a single run names them
// all.
VirtualDisplay::VirtualDisplay(const std::filesystem::path& folder, bool withWindowManager) : folder_(folder) {
  for (const std::string program : {"Xvfb", "xdotool", "import"}) {
    if (!onPath(program)) unavailable_ += program + " is not installed (scripts/install-deps installs it). ";
  }
  if (withWindowManager && !onPath("jwm")) unavailable_ += "jwm is not installed (scripts/install-deps installs it). ";
  if (!unavailable_.empty()) return;
  startServer();
  if (unavailable_.empty() && withWindowManager) startWindowManager();
}

VirtualDisplay::~VirtualDisplay() {
  // The window manager goes first, so that it never outlives its server.
  windowManager_.reset();
  server_.reset();
}

void VirtualDisplay::startServer() {
  // Xvfb picks a free display number and writes it to descriptor 3 once
  // programs can connect.
  const std::filesystem::path number = folder_ / "display-number";
  const std::filesystem::path log = folder_ / "xvfb.log";
  server_ = std::make_unique<ChildProcess>(Command{
      "Xvfb",
      {"-displayfd", "3", "-screen", "0", std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) + "x24",
       "-nolisten", "tcp", "-noreset"},
      {},
      {},
      {{1, "/dev/null"}, {2, log}, {3, number}}});
  // The closing newline shows the number is complete; without that check, a display 12 caught half
  // written could be read as 1.
  const bool ready = server_->started() && waitFor(*server_, [&] { return readText(number).ends_with('\n'); });
  if (!ready) {
    unavailable_ = "no X server could be started: Xvfb said: " + readText(log);
    return;
  }
  // "12" and a newline become ":12", the form DISPLAY takes.
  const std::string written = readText(number);
  name_ = ':';
  name_.append(written, 0, written.find('\n'));
}

void VirtualDisplay::startWindowManager() {
  // An empty configuration: no panels or menus to take room on the screen.
  const std::filesystem::path configuration = folder_ / "jwmrc";
  // The unnamed stream closes at the end of this statement, so the text is on file before jwm
  // starts and reads it.
  std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n<JWM></JWM>\n";
  const std::filesystem::path log = folder_ / "jwm.log";
  windowManager_ = std::make_unique<ChildProcess>(
      Command{"jwm", {"-f", configuration.string()}, {}, environment(), {{1, log}, {2, log}}});
  // A running process isn't enough: the wait lasts until the window manager has announced itself
  // on the root window, as requests sent sooner could go unheeded.
  if (!windowManager_->started() || !waitFor(*windowManager_, [&] { return windowManagerRuns(name_); }))
    unavailable_ = "the window manager did not start: " + readText(log);
}

// The display entries are set last, so they win over the caller's. WAYLAND_DISPLAY gets no value
// because a program that finds one may choose Wayland over this X server.
Environment VirtualDisplay::environment(Environment changes) const {
  changes["DISPLAY"] = name_;
  changes["WAYLAND_DISPLAY"] = std::nullopt;
  return changes;
}

// Polls, since a program shows its window some time after it starts. The limit is tested only
// between searches, so a search under way may run past it, and a limit of zero returns nothing
// without searching.
std::optional<WindowId> shownWindowOf(const VirtualDisplay& display, int pid, std::chrono::milliseconds limit) {
  const Command search{"xdotool", {"search", "--onlyvisible", "--pid", std::to_string(pid)}, {}, display.environment()};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // xdotool prints one window number to a line, and stoul stops at the first newline, so the
    // first of several matches is taken.
    if (const auto found = outputOf(search, kToolLimit); found && !found->empty()) return std::stoul(*found);
    std::this_thread::sleep_for(kStep);
  }
  return std::nullopt;
}

// With --sync, xdotool waits until the window really has the focus, so keys sent afterwards go to
// it.
bool focus(const VirtualDisplay& display, WindowId window) {
  return runXdotool(display, {"windowfocus", "--sync", std::to_string(window)});
}

bool runXdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments) {
  return outputOf(Command{"xdotool", arguments, {}, display.environment()}, kToolLimit).has_value();
}

namespace {

// The window is a number in decimal or "root", both of which import accepts. The picture passes
// through the given file, which stays there afterwards.
std::optional<Picture> captureWindowNamed(const VirtualDisplay& display, const std::string& window,
                                          const std::filesystem::path& file) {
  // The "ppm:" prefix sets the format whatever the file's extension, and a depth of 8 gives the
  // one byte per colour that the reading below expects.
  const Command import{"import", {"-window", window, "-depth", "8", "ppm:" + file.string()}, {}, display.environment()};
  if (!outputOf(import, kToolLimit)) return std::nullopt;
  // Binary PPM: "P6", width, height, 255, one blank, then RGB bytes.
  const std::string bytes = readText(file);
  std::istringstream header(bytes);
  std::string magic;
  int maximum = 0;
  Picture picture;
  header >> magic >> picture.width >> picture.height >> maximum;
  if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) return std::nullopt;
  // The position is just past 255, and exactly one blank follows. Skipping white space in general
  // could swallow first pixel bytes that happen to equal a blank.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  // Guards the loop below against a file cut short: a 10 by 10 picture needs 300 bytes after its
  // header.
  if (bytes.size() < start + 3 * count) return std::nullopt;
  picture.pixels.resize(count);
  const auto* rgb = reinterpret_cast<const std::uint8_t*>(bytes.data() + start);
  // Packs each pixel as 0xRRGGBB: red 18, green 52 and blue 86 become 0x123456.
  for (std::size_t pixel = 0; pixel < count; ++pixel)
    picture.pixels[pixel] =
        std::uint32_t{rgb[3 * pixel]} << 16 | std::uint32_t{rgb[3 * pixel + 1]} << 8 | rgb[3 * pixel + 2];
  return picture;
}

}  // namespace

std::optional<Picture> capture(const VirtualDisplay& display, WindowId window, const std::filesystem::path& file) {
  return captureWindowNamed(display, std::to_string(window), file);
}

std::optional<Picture> captureScreen(const VirtualDisplay& display, const std::filesystem::path& file) {
  return captureWindowNamed(display, "root", file);
}

std::optional<WindowGeometry> geometryOf(const VirtualDisplay& display, WindowId window) {
  const Connection connection(XOpenDisplay(display.name().c_str()));
  if (!connection) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(connection.get(), window, &attributes) == 0) return std::nullopt;
  WindowGeometry geometry{0, 0, attributes.width, attributes.height};
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame. Translating the window's own corner 0, 0 gives its place on the screen instead.
  if (XTranslateCoordinates(connection.get(), window, DefaultRootWindow(connection.get()), 0, 0, &geometry.x,
                            &geometry.y, &child) == 0)
    return std::nullopt;
  return geometry;
}

std::vector<std::uint32_t> windowIcon(const VirtualDisplay& display, WindowId window) {
  const Connection connection(XOpenDisplay(display.name().c_str()));
  if (!connection) return {};
  const Atom icon = XInternAtom(connection.get(), "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<std::uint32_t> numbers;
  // Counted in 32-bit units, not bytes. Numbers beyond this many are left out of the result.
  constexpr long kLongestIcon = 1L << 20;
  if (XGetWindowProperty(connection.get(), window, icon, 0, kLongestIcon, False, XA_CARDINAL, &type, &format, &items,
                         &left, &data) == Success &&
      format == 32 && data != nullptr) {
    // Xlib hands the numbers of a 32-bit property over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // A long has 64 bits on 64-bit Linux, so the data must be stepped through as longs; the cast
    // then keeps the low 32 bits, which hold the number.
    for (unsigned long i = 0; i < items; ++i) numbers.push_back(static_cast<std::uint32_t>(values[i]));
  }
  if (data != nullptr) XFree(data);
  return numbers;
}

// True means the request was sent, not that the window has closed. A window that doesn't list
// WM_DELETE_WINDOW among its protocols is sent nothing.
bool askToClose(const VirtualDisplay& display, WindowId window) {
  const Connection connection(XOpenDisplay(display.name().c_str()));
  if (!connection) return false;
  Display* x = connection.get();
  const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
  Atom* taken = nullptr;
  int count = 0;
  bool takesIt = false;
  if (XGetWMProtocols(x, window, &taken, &count) != 0) {
    takesIt = std::find(taken, taken + count, deleteWindow) != taken + count;
    XFree(taken);
  }
  if (!takesIt) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  // The time of a WM_PROTOCOLS message; the window manager's branch puts other values in these
  // slots.
  event.xclient.data.l[1] = CurrentTime;
  if (display.hasWindowManager()) {
    // As a task bar does it: the window manager is asked, and it asks the window.
    event.xclient.message_type = XInternAtom(x, "_NET_CLOSE_WINDOW", False);
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // asked for by the user
    // Sent to the root window with the masks a window manager listens for there; the window to
    // close is named inside the event.
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  } else {
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    // With an empty mask the event goes to the client that created the window, whatever events it
    // has selected.
    XSendEvent(x, window, False, NoEventMask, &event);
  }
  XSync(x, False);
  return true;
}

// Provokes an X error on purpose by sending to a window number that no longer exists. Xlib hands
// the error to the process's error handler during the sender's XSync, so true is returned only if
// that handler returns.
bool sendToAClosedWindow(const VirtualDisplay& display) {
  const Connection owner(XOpenDisplay(display.name().c_str()));
  const Connection sender(XOpenDisplay(display.name().c_str()));
  if (!owner || !sender) return false;
  const Window window =
      XCreateSimpleWindow(owner.get(), DefaultRootWindow(owner.get()), 0, 0, kScreenSide, kScreenSide, 0, 0, 0);
  XDestroyWindow(owner.get(), window);
  // Requests on two connections have no fixed order between them, so the server must have
  // destroyed the window before the sender names it.
  XSync(owner.get(), False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 8;
  XSendEvent(sender.get(), window, False, NoEventMask, &event);
  XSync(sender.get(), False);
  return true;
}

}  // namespace qzgfx::fixtures
