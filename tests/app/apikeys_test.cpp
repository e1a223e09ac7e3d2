#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/apikeys.h"
#include "tests/support/ScratchDir.h"

extern char** environ;

namespace celvane {
namespace {

// Not a real key of any service.
const std::string FakeKey = "pplx-test-0000-key";

bool OnPath(const std::string& AProgram) {
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    if (::access((rest.substr(0, colon) + "/" + AProgram).c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

bool NameHasOwner(const char* AName) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_error_free(error);
    return false;
  }
  // Stopping the bus at the end must not stop the tests.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", AName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  } else {
    g_error_free(error);
  }
  g_object_unref(bus);
  return owned;
}

// A child process with its stdin and stdout on pipes, ended with SIGTERM to its process group.
class TChild {
 public:
  explicit TChild(std::vector<std::string> AArgs) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A process group of its own: what the daemons do to their group never reaches the tests.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (std::string& a : AArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&FPid, argv[0], &actions, &attributes, argv.data(), environ) != 0) FPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TChild() {
    if (FIn >= 0) ::close(FIn);
    if (FOut >= 0) ::close(FOut);
    if (FPid > 0) {
      // The child and whatever it started.
      ::kill(-FPid, SIGTERM);
      ::waitpid(FPid, nullptr, 0);
    }
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Running() const { return FPid > 0; }
  void WriteAndClose(const std::string& AText) {
    if (::write(FIn, AText.data(), AText.size()) < 0) {
    }
    ::close(FIn);
    FIn = -1;
  }
  // The first line of output, waiting at most ATimeoutMS.
  std::string ReadLine(int ATimeoutMS) {
    std::string line;
    char c;
    pollfd p{FOut, POLLIN, 0};
    while (::poll(&p, 1, ATimeoutMS) > 0 && ::read(FOut, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

 private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
};

// A D-Bus session of its own with gnome-keyring on it, its keyrings in a scratch folder.
class PrivateSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("dbus-daemon") || !OnPath("gnome-keyring-daemon"))
      GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not installed";
    ::mkdir(dir.File("run").c_str(), 0700);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
      if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    // No service folders: the bus must not start a keyring of its own when asked for one.
    std::ofstream(dir.File("bus.conf"))
        << "<busconfig><type>session</type><listen>unix:path=" << dir.File("bus")
        << "</listen><auth>EXTERNAL</auth>"
        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
           "eavesdrop=\"true\"/>"
        << "<allow own=\"*\"/></policy></busconfig>";
    bus = std::make_unique<TChild>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + dir.File("bus.conf"), "--nofork", "--print-address=1"});
    const std::string address = bus->ReadLine(5000);
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    keyring = std::make_unique<TChild>(
        std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"});
    keyring->WriteAndClose("test-password");
    // libsecret keeps the first answer about the service: ask it only once the keyring is on the bus.
    for (int i = 0; i < 100 && !NameHasOwner("org.freedesktop.secrets"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    keyring.reset();
    bus.reset();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }

  testing::ScratchDir dir;
  std::vector<std::pair<std::string, std::string>> saved;
  std::unique_ptr<TChild> bus;
  std::unique_ptr<TChild> keyring;
};

TEST_F(PrivateSecretService, KeysLiveInTheKeyringAndTheFileHoldsAMarker) {
  TSecretServiceKeyStore store;
  ASSERT_TRUE(store.Available());
  TIniDocument ini;
  WriteProtectedKey(ini, "PerplexityAPI", FakeKey, store);
  EXPECT_EQ(KeyStoreMarker, ini.ReadString("PerplexityAPI", "API_KEY", "")) << ini.Text();
  EXPECT_EQ(FakeKey, ReadProtectedKey(ini, "PerplexityAPI", store));
  EXPECT_EQ("", ReadProtectedKey(ini, "AskLocalAPI", store));
  WriteProtectedKey(ini, "PerplexityAPI", "", store);
  std::string key;
  EXPECT_FALSE(store.Lookup("PerplexityAPI", key));
  EXPECT_EQ("", ini.ReadString("PerplexityAPI", "API_KEY", "x"));
}

}  // namespace
}  // namespace celvane
