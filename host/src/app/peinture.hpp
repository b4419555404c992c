#pragma once

#include <filesystem>

namespace orvel::app {

// The engine's switch, read by the web process, which inherits the environment.
inline constexpr const char* variablePeintureProcesseur = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Without a graphics processor the engine's GL is a software emulation, and tiles painted through
// it cost more, in time and memory, than tiles painted on the processor directly. Where `peripheriques`
// (normally /dev) holds no graphics processor, sets the engine's switch so it paints on the
// processor, unless the user has set it already. Called before any thread or web view exists.
// Returns whether the engine will paint on the processor, whoever chose it.
bool choisirPeinture(const std::filesystem::path& peripheriques = "/dev");

}  // namespace orvel::app
