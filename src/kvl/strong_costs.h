// The key derivation costs kvl gives strong documents, in one place: the costs of a new one
// (import, convert --to strong), the rule that re-keys a document whose costs are far below
// them at its next save, and the measure of what a derivation takes on this machine.
#pragma once

#include <cstdint>
#include <optional>

#include "core/crypto/argon2.h"
#include "core/pass_list.h"

namespace kvl::cli {

class Host;

// The costs of a strong document kvl makes or re-keys: the host's, fitted to this machine.
crypto::Argon2Costs NewStrongCosts(Host& host);

// The work of costs (memory x passes) in percent of the defaults' work, rounded down.
std::uint64_t PercentOfDefaultWork(const crypto::Argon2Costs& costs);

// The header a save writes for the header read: a strong one with weak costs (StrongCostsWeak)
// gets NewStrongCosts (the save draws a new salt anyway), any other stays as it is.
DocumentHeader HeaderToSave(const DocumentHeader& read, Host& host);

// Milliseconds one derivation with costs takes here, timed by the host's clock (the time does
// not depend on the password, so a dummy one is used); nullopt when the memory was not there.
std::optional<std::int64_t> DerivationMs(Host& host, const crypto::Argon2Costs& costs);

}  // namespace kvl::cli
