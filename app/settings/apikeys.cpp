/*
 * Keeps API keys out of the settings file. ReadProtectedKey and WriteProtectedKey are the way in:
 * the section name serves as the account, and a marker in the file says that the key is in the
 * store. The store is either a map in memory or the desktop's Secret Service, whose methods all
 * pass through Available first and treat a failed call as no key or not stored.
 */
#include "app/settings/apikeys.h"

#include <libsecret/secret.h>

namespace celvane {

namespace {

// The schema name and the "account" attribute are what stored keys are found by; changing either
// would leave earlier keys unfound. The null name ends the attribute list.
const SecretSchema* KeySchema() {
  static const SecretSchema schema = {
      "org.quorvelcelvane.ApiKey",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Frees the error of a libsecret call; true when there was none.
bool Succeeded(GError* AError) {
  if (!AError) return true;
  g_error_free(AError);
  return false;
}

}  // namespace

bool TMemoryKeyStore::Store(const std::string& AAccount, const std::string& AKey) {
  if (!FAvailable) return false;
  FKeys[AAccount] = AKey;
  return true;
}

bool TMemoryKeyStore::Lookup(const std::string& AAccount, std::string& AKey) {
  const auto it = FKeys.find(AAccount);
  if (!FAvailable || it == FKeys.end()) return false;
  AKey = it->second;
  return true;
}

bool TSecretServiceKeyStore::Available() {
  // Asked once per object: the answer, 0 or 1, replaces -1 and stays, so a service that starts
  // later goes unnoticed.
  if (FAvailable < 0) {
    GError* error = nullptr;
    // GLib ends a process whose session bus goes away; a spreadsheet with unsaved work must not end so.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      g_object_unref(bus);
    } else if (!Succeeded(error)) {
      FAvailable = 0;
      return false;
    }
    // Only a probe: the result is dropped, and finding nothing without an error still counts as
    // available.
    gchar* found = secret_password_lookup_sync(KeySchema(), nullptr, &error, "account", "", nullptr);
    secret_password_free(found);
    FAvailable = Succeeded(error) ? 1 : 0;
  }
  return FAvailable == 1;
}

bool TSecretServiceKeyStore::Store(const std::string& AAccount, const std::string& AKey) {
  if (!Available()) return false;
  GError* error = nullptr;
  const std::string label = "Quorvel Celvane API key (" + AAccount + ")";
  const gboolean ok =
      secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), AKey.c_str(), nullptr,
                                 &error, "account", AAccount.c_str(), nullptr);
  // Succeeded comes first so that an error is freed whatever ok says.
  return Succeeded(error) && ok;
}

bool TSecretServiceKeyStore::Lookup(const std::string& AAccount, std::string& AKey) {
  if (!Available()) return false;
  GError* error = nullptr;
  gchar* found =
      secret_password_lookup_sync(KeySchema(), nullptr, &error, "account", AAccount.c_str(), nullptr);
  // No error and a null result means that the account has no key.
  const bool ok = Succeeded(error) && found;
  if (found) AKey = found;
  secret_password_free(found);
  return ok;
}

void TSecretServiceKeyStore::Remove(const std::string& AAccount) {
  if (!Available()) return;
  GError* error = nullptr;
  secret_password_clear_sync(KeySchema(), nullptr, &error, "account", AAccount.c_str(), nullptr);
  // Called only to free a possible error; a failed removal is not reported.
  Succeeded(error);
}

std::string ReadProtectedKey(const TIniDocument& AIni, std::string_view ASection, TApiKeyStore& AStore) {
  const std::string value = AIni.ReadString(ASection, "API_KEY", "");
  if (value != KeyStoreMarker) return value;
  std::string key;
  return AStore.Lookup(std::string(ASection), key) ? key : std::string();
}

void WriteProtectedKey(TIniDocument& AIni, std::string_view ASection, const std::string& AKey,
                       TApiKeyStore& AStore) {
  const std::string account(ASection);
  if (AKey.empty()) {
    AStore.Remove(account);
    AIni.WriteString(ASection, "API_KEY", "");
  } else if (AStore.Store(account, AKey)) {
    // Written only after Store succeeded, so the marker never stands for a key that was refused.
    AIni.WriteString(ASection, "API_KEY", KeyStoreMarker);
  } else {
    // Without a store the key lives for this run only: the settings file never holds it in the clear.
    AIni.WriteString(ASection, "API_KEY", "");
  }
}

}  // namespace celvane
