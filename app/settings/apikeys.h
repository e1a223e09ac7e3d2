#pragma once
// Where the API keys of the AI back-ends live. With a Secret Service on the
// desktop (gnome-keyring, KWallet) the key is kept there and the settings
// file holds only a marker; without one the key is kept in memory for the
// run and the file holds an empty value. A key found in the clear in an older
// file is used as it is and moved (or dropped from the file) at the next write.
#include <map>
#include <string>
#include <string_view>

#include "runtime/IniDocument.h"

namespace celvane {

// What the settings file holds in place of a key kept in the store.
inline constexpr std::string_view KeyStoreMarker = "<kept in the desktop's secret store>";

class TApiKeyStore {
 public:
  virtual ~TApiKeyStore() = default;
  // Whether keys can be kept here at all.
  virtual bool Available() = 0;
  virtual bool Store(const std::string& AAccount, const std::string& AKey) = 0;
  // False when there is no key for the account or the store cannot be asked.
  virtual bool Lookup(const std::string& AAccount, std::string& AKey) = 0;
  virtual void Remove(const std::string& AAccount) = 0;
};

// Keys held by this object only; for tests, or Available false to act as a
// desktop without a store.
class TMemoryKeyStore : public TApiKeyStore {
 public:
  explicit TMemoryKeyStore(bool AAvailable = true) : FAvailable(AAvailable) {}
  bool Available() override { return FAvailable; }
  bool Store(const std::string& AAccount, const std::string& AKey) override;
  bool Lookup(const std::string& AAccount, std::string& AKey) override;
  void Remove(const std::string& AAccount) override { FKeys.erase(AAccount); }
  const std::map<std::string, std::string>& Keys() const { return FKeys; }

 private:
  bool FAvailable;
  std::map<std::string, std::string> FKeys;
};

// The Secret Service through libsecret, in the default collection.
class TSecretServiceKeyStore : public TApiKeyStore {
 public:
  bool Available() override;
  bool Store(const std::string& AAccount, const std::string& AKey) override;
  bool Lookup(const std::string& AAccount, std::string& AKey) override;
  void Remove(const std::string& AAccount) override;

 private:
  int FAvailable = -1;  // not asked yet
};

// The key of ASection's "API_KEY": from the store when the file holds the
// marker (empty when the store has none), else the text as it stands.
std::string ReadProtectedKey(const TIniDocument& AIni, std::string_view ASection, TApiKeyStore& AStore);
// Writes ASection's "API_KEY": the marker when the store took the key, else an
// empty value (never the key); an empty key is an empty value and leaves the store.
void WriteProtectedKey(TIniDocument& AIni, std::string_view ASection, const std::string& AKey,
                       TApiKeyStore& AStore);

}  // namespace celvane
