#pragma once

namespace orvel {

// The open vault held by the session. Filled by the vault layer.
struct CoffreOuvert {};

}  // namespace orvel
