#pragma once

#include "PinStore.h"

#include <boost/filesystem/path.hpp>

namespace CorvanePinCode {
namespace Detail {

// Takes over the PIN, the retrieval address and the switch that the parental-control module kept in
// `ParentalControl.db` (row 1 of `parental_control_options`, encrypted with the legacy pair of
// Options/ModuleKeys.json, "pin_code_legacy"). Runs once per store: never when the store holds a PIN or was
// migrated already, and the migration marker is set only when the values were taken. The old database is only
// read, and only when it is a regular file (not a link) of root or the service's user. Logs and absorbs every
// failure.
void MigrateOldSecurityPin(PinStore& store, const boost::filesystem::path& optionsFolder);

}  // namespace Detail
}  // namespace CorvanePinCode
