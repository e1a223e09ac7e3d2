#pragma once
// The TZ variable set for a test's scope, restored afterwards.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace celvane {

class TTimeZoneScope {
 public:
  explicit TTimeZoneScope(const char* AZone) {
    if (const char* Old = getenv("TZ")) FOld = Old;
    setenv("TZ", AZone, 1);
    tzset();
  }
  ~TTimeZoneScope() {
    if (FOld)
      setenv("TZ", FOld->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> FOld;
};

}  // namespace celvane
