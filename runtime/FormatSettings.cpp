/*
 * Keeps the one process-wide settings object, which DefaultFormatSettings hands out by reference,
 * so a later change shows through references already taken.
 */
#include "runtime/FormatSettings.h"

namespace celvane {

namespace {

TFormatSettings& DefaultSettingsStore() {
  // Built on first use, so static initialisers elsewhere can call this too.
  static TFormatSettings Settings;
  return Settings;
}

}  // namespace

const TFormatSettings& DefaultFormatSettings() {
  return DefaultSettingsStore();
}

void SetDefaultFormatSettings(const TFormatSettings& ASettings) {
  DefaultSettingsStore() = ASettings;
}

TDefaultFormatSettingsScope::TDefaultFormatSettingsScope(const TFormatSettings& ASettings)
    : FSaved(DefaultSettingsStore()) {
  SetDefaultFormatSettings(ASettings);
}

TDefaultFormatSettingsScope::~TDefaultFormatSettingsScope() {
  SetDefaultFormatSettings(FSaved);
}

}  // namespace celvane
