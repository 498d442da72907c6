// Mintor's sixteen options in the current user's registry, under their own key.
#pragma once

#include "generator/password_generator.h"
#include "settings/key_store.h"

namespace kvl::generator {

inline constexpr char kMintorKey[] = "Software\\Tessaron\\Mintor";

// The defaults, replaced by every value the key holds with the right type (a value of another
// type counts as missing). The key is only opened, never created.
GeneratorSettings LoadMintorSettings(KeyStore& store);

// Writes the key afresh: it is deleted first, so values Mintor does not know are gone. False when
// the key could not be created or a value not written.
bool SaveMintorSettings(const GeneratorSettings& settings, KeyStore& store);

}  // namespace kvl::generator
