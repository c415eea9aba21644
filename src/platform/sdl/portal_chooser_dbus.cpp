#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include "common/utf8_paths.h"
#include "platform/sdl/portal_chooser.h"

namespace qzgfx {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// How long the portal may take to take the request (not the user to answer it).
constexpr int kCallLimitMs = 25000;

struct ConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Only a session that has a bus is asked: libdbus would otherwise start one
// of its own for the question.
bool sessionHasBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime != nullptr && runtime[0] == '/' &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

void appendOption(DBusMessageIter& options, const char* name, int type, const char* signature, const void* value) {
  DBusMessageIter entry;
  DBusMessageIter variant;
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
}

// The folder the portal starts in, as it takes it: the path's bytes ending in a 0.
void appendCurrentFolder(DBusMessageIter& options, const std::string& folder) {
  const char* name = "current_folder";
  DBusMessageIter entry;
  DBusMessageIter variant;
  DBusMessageIter bytes;
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
  const char* data = folder.c_str();
  dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(folder.size() + 1));
  dbus_message_iter_close_container(&variant, &bytes);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
}

Message openFolderRequest(std::string_view title, const std::filesystem::path& offered, const std::string& token) {
  Message request(dbus_message_new_method_call(kPortal, kPortalPath, kFileChooser, "OpenFile"));
  if (!request) return request;
  DBusMessageIter arguments;
  DBusMessageIter options;
  dbus_message_iter_init_append(request.get(), &arguments);
  const char* parentWindow = "";
  const std::string titleText(title);
  const char* titleData = titleText.c_str();
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &parentWindow);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &titleData);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
  const char* tokenData = token.c_str();
  appendOption(options, "handle_token", DBUS_TYPE_STRING, "s", &tokenData);
  const dbus_bool_t folders = TRUE;
  appendOption(options, "directory", DBUS_TYPE_BOOLEAN, "b", &folders);
  if (!offered.empty()) appendCurrentFolder(options, utf8Name(offered));
  dbus_message_iter_close_container(&arguments, &options);
  return request;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path a file:// URI names on this machine; empty for any other.
std::filesystem::path localPath(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme) || uri.size() == kScheme.size() || uri[kScheme.size()] != '/') return {};
  std::string path;
  for (std::size_t at = kScheme.size(); at < uri.size(); ++at) {
    if (uri[at] != '%') {
      path += uri[at];
      continue;
    }
    if (at + 2 >= uri.size() || hexDigit(uri[at + 1]) < 0 || hexDigit(uri[at + 2]) < 0) return {};
    path += static_cast<char>(hexDigit(uri[at + 1]) * 16 + hexDigit(uri[at + 2]));
    at += 2;
  }
  if (path.find('\0') != std::string::npos) return {};
  return pathFromUtf8(path);
}

// The first of the "uris" among a Response's results.
std::string firstUri(DBusMessageIter& results) {
  if (dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) return {};
  DBusMessageIter entries;
  for (dbus_message_iter_recurse(&results, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&entries, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    if (std::string_view(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
    DBusMessageIter variant;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return {};
    DBusMessageIter uris;
    dbus_message_iter_recurse(&variant, &uris);
    if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return {};
    const char* uri = nullptr;
    dbus_message_iter_get_basic(&uris, &uri);
    return uri;
  }
  return {};
}

// What the portal's Response says: 0 a choice, 1 Cancel, anything else a
// chooser that could not work.
DesktopChooser answerOf(DBusMessage* response) {
  DBusMessageIter arguments;
  if (!dbus_message_iter_init(response, &arguments) || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_UINT32)
    return {};
  dbus_uint32_t code = 0;
  dbus_message_iter_get_basic(&arguments, &code);
  if (code == 1) return {DesktopChoice::GaveUp, {}};
  if (code != 0 || !dbus_message_iter_next(&arguments)) return {};
  std::filesystem::path folder = localPath(firstUri(arguments));
  if (folder.empty()) return {};
  return {DesktopChoice::Chosen, std::move(folder)};
}

std::string responseRule(const std::string& requestPath) {
  return std::string("type='signal',sender='") + kPortal + "',interface='" + kRequest + "',member='Response',path='" +
         requestPath + "'";
}

}  // namespace

DesktopChooser chooseInPortal(std::string_view title, const std::filesystem::path& offered) {
  if (!sessionHasBus()) return {};
  DBusError error;
  dbus_error_init(&error);
  const Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
  dbus_error_free(&error);
  if (!bus) return {};
  dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);

  // The portal names the request after the bus's name for this connection
  // and a token of ours; listening before asking, its answer cannot be missed.
  std::string sender = dbus_bus_get_unique_name(bus.get());
  if (sender.starts_with(':')) sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string token = "qzgfx" + std::to_string(::getpid());
  std::string requestPath = std::string(kPortalPath) + "/request/" + sender + "/" + token;
  dbus_bus_add_match(bus.get(), responseRule(requestPath).c_str(), &error);
  if (dbus_error_is_set(&error)) {
    dbus_error_free(&error);
    return {};
  }

  const Message request = openFolderRequest(title, offered, token);
  if (!request) return {};
  const Message reply(dbus_connection_send_with_reply_and_block(bus.get(), request.get(), kCallLimitMs, &error));
  dbus_error_free(&error);
  if (!reply) return {};  // no portal, or none that chooses files
  const char* handle = nullptr;
  if (dbus_message_get_args(reply.get(), &error, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID) &&
      requestPath != handle) {
    // A portal older than the token names the request itself.
    requestPath = handle;
    dbus_bus_add_match(bus.get(), responseRule(requestPath).c_str(), nullptr);
  }
  dbus_error_free(&error);

  // The user takes as long as the user takes; a bus gone away ends the wait.
  // Messages that came with the reply are looked at before waiting for more.
  do {
    while (const Message message{dbus_connection_pop_message(bus.get())}) {
      if (dbus_message_is_signal(message.get(), kRequest, "Response") &&
          dbus_message_has_path(message.get(), requestPath.c_str()))
        return answerOf(message.get());
    }
  } while (dbus_connection_read_write(bus.get(), -1));
  return {};
}

}  // namespace qzgfx
