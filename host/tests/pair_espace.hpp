#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// WebRTC peers need an address other than loopback. A test that opens connections runs its body
// again in a network namespace of its own, made by the namespace script of the end-to-end tests.
inline bool dansEspaceReseau() {
  const char* v = std::getenv("ORVEL_ESPACE_RESEAU");
  return v && std::string(v) == "1";
}

// Runs the current test in a fresh namespace; its exit status tells whether it passed.
inline int relancerDansEspaceReseau() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto script = std::filesystem::path(ORVEL_TESTS_DIR) / "../../tests/e2e/pair/espace-reseau.sh";
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  const std::string commande = "'" + script.string() + "' '" + exe.string() + "' --gtest_filter=" +
                               info->test_suite_name() + "." + info->name();
  return std::system(commande.c_str());
}

#define EN_ESPACE_RESEAU()                                                 \
  do {                                                                     \
    if (!dansEspaceReseau()) {                                             \
      ASSERT_EQ(relancerDansEspaceReseau(), 0) << "échec dans l'espace réseau"; \
      return;                                                              \
    }                                                                      \
  } while (0)
